/*
 * Checks the text form of recorded values, the shared ordering across services, and the recorder
 * under concurrent writers. It also covers the process-wide client reached through
 * ProductAnalytics::Shared and what its logging fallback prints. Most tests compare whole call
 * texts, so a change to a RecordedValue form shows up here. The fallback tests read the captured
 * log instead.
 */
#include "platform/sdk/RecordingProductAnalytics.h"

#include "platform/runtime/EngineLog.h"

#include <gtest/gtest.h>

#include <thread>

namespace Corvel::Sdk {
namespace {

// Covers the look-alike cases too: a missing text gives null, an empty text gives "", and an empty
// list gives [].
TEST(RecordingProductAnalytics, RecordsEachKindOfValueInItsTextForm) {
    auto recorder = std::make_shared<Recorder>();
    RecordingProductAnalytics analytics(recorder);
    analytics.SetUserPropertyInt("avatarID", -3);
    analytics.SetUserPropertyBool("payer", true);
    analytics.SetUserPropertyText("name", std::string("Bo \"B\" \\ x"));
    analytics.SetUserPropertyText("blob", std::nullopt);
    analytics.SetUserPropertyText("empty", std::string());
    analytics.SetUserPropertyIntList("list", {1, 22, 3});
    analytics.SetUserPropertyIntList("none", {});

    EXPECT_EQ(recorder->Texts(), (std::vector<std::string>{
                                     "productAnalytics.setUserProperty(avatarID, -3)",
                                     "productAnalytics.setUserProperty(payer, true)",
                                     R"(productAnalytics.setUserProperty(name, "Bo \"B\" \\ x"))",
                                     "productAnalytics.setUserProperty(blob, null)",
                                     R"(productAnalytics.setUserProperty(empty, ""))",
                                     "productAnalytics.setUserProperty(list, [1, 22, 3])",
                                     "productAnalytics.setUserProperty(none, [])",
                                 }));
}

// Two fakes and a direct Record call write to one recorder. The properties are kept per fake, so
// both can hold a "level" without clashing, while the record interleaves all four calls in the
// order they were made.
TEST(RecordingProductAnalytics, LastValueWinsAndServicesShareOneOrderedRecord) {
    auto recorder = std::make_shared<Recorder>();
    RecordingProductAnalytics first(recorder);
    RecordingProductAnalytics second(recorder, "secondAnalytics");
    first.SetUserPropertyInt("level", 1);
    second.SetUserPropertyInt("level", 5);
    recorder->Record("ads", "showRewarded");
    first.SetUserPropertyInt("level", 2);

    EXPECT_EQ(first.Property("level"), "2");
    EXPECT_EQ(second.Property("level"), "5");
    EXPECT_EQ(first.Property("other"), std::nullopt);
    EXPECT_EQ(recorder->Texts(), (std::vector<std::string>{
                                     "productAnalytics.setUserProperty(level, 1)",
                                     "secondAnalytics.setUserProperty(level, 5)",
                                     "ads.showRewarded()",
                                     "productAnalytics.setUserProperty(level, 2)",
                                 }));
    // PropertyCalls sees the two calls of the first fake, 1 and 2, and not the one made under
    // secondAnalytics.
    EXPECT_EQ(first.PropertyCalls().size(), 2u);
    EXPECT_EQ(recorder->Calls("ads").size(), 1u);
    // A method name that matches nothing gives an empty list, not an error.
    EXPECT_EQ(recorder->Calls("productAnalytics", "other").size(), 0u);
}

TEST(Recorder, KeepsEveryCallFromConcurrentThreads) {
    Recorder recorder;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&recorder, t] {
            // The thread number is captured by value because the loop changes t while the threads
            // run. The recorder is captured by reference, so it must outlive them.
            for (int i = 0; i < 250; ++i) recorder.Record("svc" + std::to_string(t), "call", {RecordedValue::Int(i)});
        });
    // Joining first makes the count final: 4 threads of 250 calls give 1000.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(recorder.Count(), 1000u);
    auto own = recorder.Calls("svc2");
    ASSERT_EQ(own.size(), 250u);
    // Threads may interleave in the record, but each one's calls stay in its own order, so the
    // filtered list must run from 0 to 249.
    for (int i = 0; i < 250; ++i) EXPECT_EQ(own[i].args, std::vector<std::string>{std::to_string(i)});
    recorder.Clear();
    EXPECT_EQ(recorder.Count(), 0u);
}

// Walks the shared client through three states: the fallback, a recording fake, and the fallback
// again.
TEST(ProductAnalytics, SharedClientIsReplaceableAndFallsBackToTheLoggingStandIn) {
    LogCapture log;
    // Relies on no earlier test having left a client installed, since the shared client outlives a
    // single test.
    ProductAnalytics::Shared()->SetUserPropertyInt("coins", 7);
    EXPECT_TRUE(log.Contains("[ProductAnalytics] setUserProperty coins = 7"));

    auto recorder = std::make_shared<Recorder>();
    ProductAnalytics::SetShared(std::make_shared<RecordingProductAnalytics>(recorder));
    ProductAnalytics::Shared()->SetUserPropertyBool("abTest", false);
    EXPECT_EQ(recorder->Texts(), std::vector<std::string>{"productAnalytics.setUserProperty(abTest, false)"});

    // Null brings the logging client back, which also keeps the fake from leaking into later
    // tests. The recorder count staying at 1 shows that the next call no longer reaches the fake.
    ProductAnalytics::SetShared(nullptr);
    ProductAnalytics::Shared()->SetUserPropertyIntList("ids", {4});
    EXPECT_EQ(recorder->Count(), 1u);
    EXPECT_TRUE(log.Contains("[ProductAnalytics] setUserProperty ids = [4]"));
}

// The receipt and its signature must be logged as lengths only, while the product id stays
// readable. The receipt text counts 17 characters once the C++ escapes are resolved, and the
// signature 12.
TEST(ProductAnalytics, TheLoggingStandInKeepsAReceiptAndItsSignatureOutOfTheLog) {
    LogCapture log;
    LoggingProductAnalytics().LogEvent("Revenue", {{"productId", std::string("tip10")},
                                                   {"receipt", std::string("{\"orderId\":\"T-1\"}")},
                                                   {"receiptSignature", std::string("c2lnbmF0dXJl")}});
    // The x delimiter is needed because the expected text contains a closing parenthesis followed
    // by a quote, which would end a plain raw string early.
    EXPECT_TRUE(log.Contains(R"x([ProductAnalytics] logEvent Revenue {productId: "tip10", receipt: "(17 characters)", )x"
                             R"x(receiptSignature: "(12 characters)"})x"))
        << log.All();
    // The length check alone would not notice the raw values being printed elsewhere, so their
    // absence from the whole log is checked as well.
    EXPECT_FALSE(log.Contains("c2lnbmF0dXJl"));
    EXPECT_FALSE(log.Contains("T-1"));
}

// Passes one value of each kind, null, text, integer, boolean and double, and expects them back in
// the order given, not sorted by key.
TEST(RecordingProductAnalytics, EventsKeepTheirPropertiesInOrderWithEachValueKindDistinct) {
    auto recorder = std::make_shared<Recorder>();
    RecordingProductAnalytics analytics(recorder);
    analytics.LogEvent("Level start", {{"imagesRootLink", nullptr},
                                       {"type", std::string("BASIC")},
                                       {"level", std::int64_t{-3}},
                                       {"test_newpush", true},
                                       {"revenue", 0.1}});
    analytics.SetUserPropertyDouble("adRevenue", 2.5);

    EXPECT_EQ(recorder->Texts(),
              (std::vector<std::string>{
                  R"(productAnalytics.logEvent("Level start", {imagesRootLink: null, type: "BASIC", level: -3, test_newpush: true, revenue: 0.1}))",
                  "productAnalytics.setUserProperty(adRevenue, 2.5)"}));
    ASSERT_EQ(analytics.Events().size(), 1u);
    // Index 2 is "level". Comparing with an int64 value checks the stored property itself, which
    // the recorded text -3 could not do.
    EXPECT_EQ(analytics.Events()[0].properties[2].second, AnalyticsValue(std::int64_t{-3}));
}

}  // namespace
}  // namespace Corvel::Sdk
