// The attribution SDK's consent-gated start and its callbacks, on the recording attribution fake.
#include "game/services/AdjustManager.h"

#include "game/services/ATTInit.h"
#include "game/services/AnalyticCore.h"
#include "game/services/testing/AnalyticsTestSupport.h"
#include "platform/sdk/Attribution.h"

#include <gtest/gtest.h>

namespace Corvel::Testing {
namespace {

// Consent flag and shared attribution service are globals, so both ends of the fixture set them:
// each test begins without consent and with its own recording SDK, and nothing of it stays behind
// for the next test.
class AdjustManagerTest : public AnalyticsTest {
protected:
    AdjustManagerTest() {
        ATTInit::Ready = false;
        Sdk::Attribution::SetShared(attribution_);
    }
    ~AdjustManagerTest() override {
        ATTInit::Ready = false;
        Sdk::Attribution::SetShared(nullptr);
    }

    // Runs one frame after adding the component, so the manager has had its first update before a
    // test goes on. Tests that need the SDK started set consent first and run one more frame
    // themselves.
    AdjustManager& MakeManager() {
        auto& manager = world_.engine().CreateObject("Adjust").AddComponent<AdjustManager>();
        world_.RunFrame();
        return manager;
    }
    static Sdk::AttributionRecord Record(const std::string& network) {
        Sdk::AttributionRecord record;
        record.network = network;
        record.campaign = "spring";
        record.trackerToken = "abc123";
        return record;
    }
    // Adds up the comparisons, each counting as 0 or 1, so only events named exactly "Attribution"
    // on the primary service count.
    std::size_t AttributionEvents() const {
        std::size_t n = 0;
        for (const auto& name : primary_->EventNames()) n += name == "Attribution";
        return n;
    }

    // Writes into the same recorder as the analytics fakes, under the channel "attribution". The
    // member is built before the constructor body runs, so SetShared gets a finished object.
    std::shared_ptr<Sdk::RecordingAttribution> attribution_ = std::make_shared<Sdk::RecordingAttribution>(recorder_);
};

TEST_F(AdjustManagerTest, TheSdkStartsOnlyOnceConsentIsReadyWithTheSettings) {
    MakeStartedCore();
    attribution_->SetAttribution(Record("organic"));
    auto& manager = MakeManager();
    // These settings are changed after the manager's first frame and still show up in the start
    // call below, so the manager must read them when it starts the SDK, not when it is created.
    manager.environment = Sdk::AttributionEnvironment::Production;
    manager.eventBuffering = true;
    for (int i = 0; i < 30; ++i) world_.RunFrame();
    EXPECT_TRUE(recorder_->Calls("attribution").empty());
    EXPECT_EQ(AttributionEvents(), 0u);

    ATTInit::Ready = true;
    world_.RunFrame();
    // The whole channel is compared, so an extra call fails the test as surely as a wrong argument
    // does.
    EXPECT_EQ(recorder_->Texts("attribution"),
              std::vector<std::string>{"attribution.start(\"k3v9q2m7x1pz\", \"production\", \"info\", false, false, true, true)"});
    // The attribution the SDK already knows reaches analytics at once, with its fields logged.
    EXPECT_EQ(primary_->Property("adjustnetwork"), "\"organic\"");
    EXPECT_EQ(AttributionEvents(), 1u);
    EXPECT_TRUE(world_.log().Contains("attribution.network = organic"));
    EXPECT_TRUE(world_.log().Contains("attribution.trackerToken = abc123"));
    EXPECT_TRUE(world_.engine().FindFirstOfType<AdjustManager>()->gameObject().IsKept());

    // No second start, however long the run goes on.
    for (int i = 0; i < 30; ++i) world_.RunFrame();
    EXPECT_EQ(recorder_->Calls("attribution", "start").size(), 1u);
}

TEST_F(AdjustManagerTest, TheSuppressLevelAlsoAllowsSuppressingTheLog) {
    // Consent is given before the component exists, so MakeManager is not used here: it runs a
    // frame before handing the manager back, and the log level has to be set before any frame.
    ATTInit::Ready = true;
    auto& object = world_.engine().CreateObject("Adjust");
    object.AddComponent<AdjustManager>().logLevel = Sdk::AttributionLogLevel::Suppress;
    world_.RunFrame();
    world_.RunFrame();
    // Next to the first test's expectation, the fourth argument is now true with the suppress
    // level, and the sixth is false because event buffering was left alone.
    EXPECT_EQ(recorder_->Texts("attribution"),
              std::vector<std::string>{"attribution.start(\"k3v9q2m7x1pz\", \"sandbox\", \"suppress\", true, false, false, true)"});
}

TEST_F(AdjustManagerTest, AnAttributionChangeReportsTheSdksCurrentRecordAndNoneReportsNothing) {
    MakeStartedCore();
    ATTInit::Ready = true;
    MakeManager();
    world_.RunFrame();
    ASSERT_TRUE(attribution_->Started());
    EXPECT_EQ(AttributionEvents(), 0u);  // nothing known at start: nothing sent

    const auto& config = *attribution_->Started();
    // The callback's own record is ignored: the manager asks the SDK for its current one, finds
    // none and sends nothing.
    config.attributionChanged(Record("carried"));  // the SDK still knows none
    EXPECT_EQ(AttributionEvents(), 0u);

    attribution_->SetAttribution(Record("current"));
    config.attributionChanged(Record("carried"));
    EXPECT_EQ(AttributionEvents(), 1u);
    // The two records carry different network names, so the value shows which one was used.
    EXPECT_EQ(primary_->Property("adjustnetwork"), "\"current\"");
}

TEST_F(AdjustManagerTest, ADeferredDeepLinkBecomesAPropertyAndTheResultCallbacksOnlyLog) {
    MakeStartedCore();
    ATTInit::Ready = true;
    MakeManager();
    world_.RunFrame();
    ASSERT_TRUE(attribution_->Started());
    const auto& config = *attribution_->Started();
    recorder_->Clear();
    config.deferredDeeplink("game://level/7");
    EXPECT_EQ(primary_->Property("adjust_deeplink"), "\"game://level/7\"");
    EXPECT_TRUE(world_.log().Contains("Deeplink URL: game://level/7"));

    // Drops the deep link's property call, so that the zero count below speaks for the five result
    // callbacks alone.
    recorder_->Clear();
    config.eventSuccess("event ok");
    config.eventFailure("event failed");
    config.sessionSuccess("session ok");
    config.sessionFailure("session failed");
    config.logDelegate("sdk line");
    EXPECT_EQ(recorder_->Count(), 0u);
    for (const char* text : {"event ok", "event failed", "session ok", "session failed", "sdk line"})
        EXPECT_TRUE(world_.log().Contains(text)) << text;
}

TEST_F(AdjustManagerTest, WithProductAnalyticsOffTheSdkRunsButNothingIsRecordedThere) {
    // The core exists but its start gate stays closed, so the attribution and the deep link reach
    // it and are dropped there.
    MakeCore();  // "use_amplitude" is 0
    attribution_->SetAttribution(Record("organic"));
    ATTInit::Ready = true;
    MakeManager();
    world_.RunFrame();
    ASSERT_TRUE(attribution_->Started());
    attribution_->Started()->deferredDeeplink("game://x");
    EXPECT_EQ(recorder_->Calls("productAnalytics").size(), 0u);
    EXPECT_EQ(recorder_->Calls("attribution", "start").size(), 1u);
}

TEST_F(AdjustManagerTest, ACallbackAfterTheManagerIsGoneDoesNothing) {
    MakeStartedCore();
    ATTInit::Ready = true;
    auto& manager = MakeManager();
    world_.RunFrame();
    ASSERT_TRUE(attribution_->Started());
    // A copy, where the other tests bind a reference, so the callbacks can still be called
    // whatever becomes of the stored configuration once the manager is destroyed.
    const auto config = *attribution_->Started();
    world_.engine().Destroy(manager.gameObject());
    world_.RunFrame();
    // The SDK is given a record on purpose. With none known, the silence would prove nothing,
    // since an empty SDK also sends no event.
    attribution_->SetAttribution(Record("late"));
    config.attributionChanged(Record("late"));
    config.deferredDeeplink("game://late");
    EXPECT_EQ(AttributionEvents(), 0u);
    EXPECT_FALSE(primary_->Property("adjust_deeplink"));
}

}  // namespace
}  // namespace Corvel::Testing
