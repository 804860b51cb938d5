/*
 * Pins down what AnalyticCore's cast methods send, by comparing the recorded calls with exact
 * expected text, property order included. One table drives a single started core through its
 * casts. Three further tests vary the setup: analytics left off, a loader that keeps failing, and
 * a remote number that picks notification flags. The fixture supplies the fake world, the recorder
 * and the primary service, and a remote configuration is fetched before the core is made wherever
 * a test depends on one.
 */
#include "game/services/AnalyticCore.h"

#include "game/app/TestLogic.h"
#include "game/services/testing/AnalyticsTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace Corvel::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Closing properties that follow an event's own ones on an untouched profile. A test that stores a
// day, install date or level first cannot use this text.
constexpr const char* COMMON = R"(day: 0, installDate: "n/a", levelBest: 1)";

// One row of the table: a call to make and the event text it must leave behind.
struct CatalogueCase {
    const char* label;
    std::function<void(AnalyticCore&)> cast;
    // A null here differs from an empty properties text, which still expects an event, just one
    // without own properties.
    const char* event;       // nullptr: nothing is sent
    const char* properties;  // own properties, before the common ones
};

TEST_F(AnalyticsTest, EveryCastSendsItsEventWithItsPropertiesInOrder) {
    // Arguments and expected values are not always equal: the "iap fail" row passes level 34 and
    // expects level: 35, while "level start" passes 7 and expects 7.
    const CatalogueCase cases[] = {
        {"register", [](AnalyticCore& c) { c.CastServerRegister("success"); }, "Server register", R"(result: "success")"},
        {"achievement", [](AnalyticCore& c) { c.CastAchievement(); }, "Achievement", ""},
        {"connect", [](AnalyticCore& c) { c.CastServerConnect("success"); }, "Server connect", R"(result: "success")"},
        {"login", [](AnalyticCore& c) { c.CastServerLogin("success", "n/a"); }, "Server login",
         R"(result: "success", type: "n/a")"},
        {"disconnect", [](AnalyticCore& c) { c.CastServerDisconnect(); }, "Server disconnect", ""},
        {"load resources", [](AnalyticCore& c) { c.CastLoadResourses("img", "ok"); }, nullptr, ""},
        {"app started", [](AnalyticCore& c) { c.CastAppStarrted(); }, "App started", ""},
        {"tutorial", [](AnalyticCore& c) { c.CastTutorial("ZOOM"); }, "Tutorial", R"(type: "ZOOM")"},
        {"policy shown", [](AnalyticCore& c) { c.CastPolicyShown(); }, "Policy shown", ""},
        {"policy interact", [](AnalyticCore& c) { c.CastPolicyInteract("approve"); }, "Policy interact",
         R"(type: "approve")"},
        {"currency up", [](AnalyticCore& c) { c.CastCurrencyIncreased("DAILY", 50); }, "Currency increased",
         R"(location: "DAILY", value: 50)"},
        {"currency down", [](AnalyticCore& c) { c.CastCurrencyDecreased("SKIP", 30); }, "Currency decreased",
         R"(location: "SKIP", value: 30)"},
        {"level start", [](AnalyticCore& c) { c.CastLevelStart("BASIC", 7, 0, 5); }, "Level start",
         R"(imagesRootLink: null, type: "BASIC", level: 7, stage: 0, diffsAll: 5, imagesVersion: 0)"},
        {"level finish", [](AnalyticCore& c) {
             // The zone pairs are flattened by position in the list, not by id: the second pair
             // {0, 9} becomes zone1id: 0, zone1time: 9.
             c.CastLevelFinish("WIN", "BASIC", 7, 0, 3, 3, 100, 41, 1, 2, 0, 4, {{2, 5}, {0, 9}, {1, 30}});
         },
         "Level finish",
         R"(imagesRootLink: null, result: "WIN", type: "BASIC", level: 7, stage: 0, diffsAll: 3, diffsFound: 3, )"
         R"(progress: 100, time: 41, hints: 1, hintsFree: 2, boosters: 0, misclicks: 4, imagesVersion: 0, )"
         R"(zone0id: 2, zone0time: 5, zone1id: 0, zone1time: 9, zone2id: 1, zone2time: 30)"},
        {"window", [](AnalyticCore& c) { c.CastWindowShown("timeIsOverPopup"); }, "Window shown",
         R"(type: "timeIsOverPopup")"},
        {"ad shown", [](AnalyticCore& c) { c.CastAdShown("rewarded", "done", 3); }, nullptr, ""},
        {"iap fail", [](AnalyticCore& c) { c.CastIapFail("coins_1", "Shop", 34, 0, "UserCancelled"); }, "IAP failed",
         R"(product: "coins_1", location: "Shop", level: 35, stage: 0, reason: "UserCancelled")"},
        {"social", [](AnalyticCore& c) { c.CastSocialNetworklogin("facebook", "cancel"); }, "Social network login",
         R"(name: "facebook", result: "cancel")"},
        {"rate", [](AnalyticCore& c) { c.CastRateUs("shown"); }, "Rate us", R"(result: "shown")"},
        {"support", [](AnalyticCore& c) { c.CastSupport(); }, nullptr, ""},
        {"notification", [](AnalyticCore& c) { c.NotificationReceived("local", "7"); }, "Notify received",
         R"(type: "local", payload: "7", abNewPush: 0, test_newpush: false, test_newpush2: false)"},
        {"revenue", [](AnalyticCore& c) { c.CastAdRevenue(0.25, "net", "unit", "Banner", "RU"); }, "Ad revenue",
         R"(revenue: 0.25, networkName: "net", adUnitIdentifier: "unit", placement: "Banner", countryCode: "RU")"},
        {"championship", [](AnalyticCore& c) { c.CastChampionshipFinished(2, 500); }, "ChampionshipFinished",
         R"(ChampionshipPlace: 2, ChampionshipReward: 500)"},
        {"change user", [](AnalyticCore& c) { c.CastChangeUser("u2"); }, "Change profile", R"(toUser: "u2")"},
        {"attribution", [](AnalyticCore& c) { c.CastAttribution("1", "c", "2", "cr", "g", "r"); }, "Attribution",
         R"(campaignId: "1", campaign: "c", creativeId: "2", creative: "cr", group: "g", raw: "r")"},
        {"error", [](AnalyticCore& c) { c.CastError("ImageNotLoaded", ""); }, "Error",
         R"(type: "Exception", stackTrace: "", logh: "ImageNotLoaded")"},
    };
    // All rows share this core, so events pile up from row to row and a row may look only at what
    // it added itself.
    auto& core = MakeStartedCore();
    for (const auto& c : cases) {
        const auto before = PrimaryEvents().size();
        c.cast(core);
        const auto events = PrimaryEvents();
        if (!c.event) {
            // An unchanged count is the whole check for a silent cast; going on would build text
            // from a null event name.
            EXPECT_EQ(events.size(), before) << c.label;
            continue;
        }
        // Must stop the test on failure, since back() on an empty list is undefined. It also
        // catches a cast that sends two events.
        ASSERT_EQ(events.size(), before + 1) << c.label;
        const std::string own = c.properties;
        // The separator depends on own properties: "Achievement" has none and gives {day: 0, ...},
        // while "Tutorial" gives {type: "ZOOM", day: 0, ...}.
        EXPECT_EQ(events.back(), std::string(R"(productAnalytics.logEvent(")") + c.event + "\", {" + own +
                                     (own.empty() ? "" : ", ") + COMMON + "})")
            << c.label;
    }
}

// The core is made without being started, so the primary service stays silent while the two
// currency calls still arrive as spend and earn events with their amounts, 30 and 5.
TEST_F(AnalyticsTest, CurrencyMirrorsReachTheRemoteServiceEvenWithAnalyticsOff) {
    FetchRemoteConfig();
    auto& core = MakeCore();
    core.CastCurrencyDecreased("SKIP", 30);
    core.CastCurrencyIncreased("level", 5);
    EXPECT_THAT(PrimaryEvents(), IsEmpty());
    EXPECT_THAT(recorder_->Texts("remoteConfig", "logEvent"),
                ElementsAre("remoteConfig.logEvent(spend_virtual_currency, [spend coins=30])",
                            "remoteConfig.logEvent(earn_virtual_currency, [earn coins=5])"));
}

TEST_F(AnalyticsTest, LevelEventsTakeTheFallbackRootAfterThreeLoaderFailures) {
    FetchRemoteConfig({{"cdn_images_root_link", "http://main/"}, {"cdn_images_root_link_failback", "http://spare/"}});
    world_.engine().CreateObject("TestLogic").AddComponent<TestLogic>();
    auto& core = MakeStartedCore();
    // Two failures still give the main root and the third switches to the spare one, so the pair 2
    // and 3 marks the exact limit.
    int fails = 2;
    // The hook reads the local by reference, so raising it later changes what the core sees
    // without installing a new hook.
    AnalyticCore::Inputs().ContentLoadFailCount = [&fails] { return fails; };
    core.CastLevelStart("BASIC", 1, 0, 5);
    fails = 3;
    core.CastLevelStart("BASIC", 1, 0, 5);
    // Inputs() outlives this test, and the lambda would otherwise keep a reference to a local that
    // is gone.
    AnalyticCore::Inputs().ContentLoadFailCount = nullptr;

    const auto events = primary_->Events();
    ASSERT_EQ(events.size(), 2u);
    // Index 0 is the images root link, the first property of a level event.
    EXPECT_EQ(std::get<std::string>(events[0].properties[0].second), "http://main/");
    EXPECT_EQ(std::get<std::string>(events[1].properties[0].second), "http://spare/");
}

// The remote value 2 sets test_newpush2 and leaves test_newpush false; the catalogue row without a
// fetched value expects 0 and both flags false.
TEST_F(AnalyticsTest, NotificationFlagsFollowTheRemoteNumber) {
    FetchRemoteConfig({{"abNewPush", "2"}});
    auto& core = MakeStartedCore();
    core.NotificationReceived("local", "3");
    EXPECT_EQ(PrimaryEvents().back(),
              std::string(R"(productAnalytics.logEvent("Notify received", {type: "local", payload: "3", abNewPush: 2, test_newpush: false, test_newpush2: true, )") +
                  COMMON + "})");
}

}  // namespace
}  // namespace Corvel::Testing
