/*
 * Runs a TestLogic in a simulated world against a scripted remote fetch, and checks its getters,
 * start-up, value updates and the built-in defaults. StartTestLogic advances one frame, so Start
 * and the first UpdateValues are done when it returns; AdvanceTo then moves time past the scripted
 * arrival of the remote values. One table of getters serves both the getter test and the defaults
 * test. Analytics, built-in files and the Receivers table are shared state, which the fixture or
 * the test itself has to put back.
 */
#include "game/app/TestLogic.h"

#include "backend/api/testing/ApiTestSupport.h"
#include "backend/transport/BrivoConfig.h"
#include "backend/transport/TablesConfig.h"
#include "game/app/testing/RemoteConfigTestSupport.h"
#include "platform/engine/BuiltinFiles.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TempFolder.h"
#include "platform/sdk/ProductAnalytics.h"
#include "platform/sdk/RecordingProductAnalytics.h"
#include "platform/ui/TouchInput.h"

#include <gtest/gtest.h>

#include <functional>

namespace Corvel::Testing {
namespace {

using namespace std::chrono_literals;

// The overloads bring the getters' different return types to one text form, to compare with the
// table below. Pass no string literal: a pointer converts to bool before it converts to an
// optional string.
std::string Text(bool value) { return value ? "true" : "false"; }
std::string Text(int value) { return std::to_string(value); }
// "none" is what the table expects for a getter without a value.
std::string Text(const std::optional<std::string>& value) { return value.value_or("none"); }

class TestLogicTest : public RemoteConfigTest {
protected:
    // The member is declared further down but is already built here, since members are initialised
    // before the constructor's body.
    TestLogicTest() { Sdk::ProductAnalytics::SetShared(analytics_); }
    ~TestLogicTest() override {
        // Undone in the destructor, which also runs when an ASSERT ends a test early. Otherwise a
        // later test would read this one's files or record into its analytics.
        Sdk::ProductAnalytics::SetShared(nullptr);
        BuiltinFiles::SetCurrent(nullptr);
    }

    // Built-in files of the test's own: only the defaults file, with `defaults` as its text.
    void UseDefaultsFile(const std::string& defaults) {
        assets_.Put(TestLogic::DEFAULTS_FILE, defaults);
        BuiltinFiles::SetCurrent(std::make_shared<BuiltinFiles>(assets_.Path()));
    }
    // A loader-scene object with a TestLogic (and a log viewer); Start runs in the next frame.
    TestLogic& StartTestLogic() {
        auto& object = world_.engine().CreateObject("TestLogic");
        // The viewer has to exist before the frame runs, because Start looks for it once and only
        // logs a warning when there is none.
        object.AddComponent<LogViewer>();
        auto& logic = object.AddComponent<TestLogic>();
        // Start runs here up to its end, including the first value update; the play-time routine
        // is then waiting for its first second.
        world_.RunFrame();
        return logic;
    }

    TempFolder assets_;
    // recorder_ is inherited, so it exists before this initialiser uses it.
    std::shared_ptr<Sdk::RecordingProductAnalytics> analytics_ =
        std::make_shared<Sdk::RecordingProductAnalytics>(recorder_);
};

// ---- the getters

struct Getter {
    const char* name;
    const char* key;  // nullptr: no remote key
    // Takes the instance even for static getters, so both kinds fit one signature.
    std::function<std::string(const TestLogic&)> read;
    // The expected result in the form Text gives, not the raw default.
    const char* byDefault;
    const char* remote;  // the service's text
    // Differs from the remote text where the value is converted: "0" becomes "false", and "2" for
    // the return interstitial becomes "true".
    const char* withRemote;
};

const std::vector<Getter>& Getters() {
    // Every row with a key expects a remote result different from its default, so a getter that
    // ignores its key or reads a wrong one fails. Keep this when adding a row. The remote bools
    // come in several spellings: "true", "True", "1" and "0".
    static const std::vector<Getter> getters = {
        {"GetLeaderboardEnabled", "abLeaderboard", [](auto&) { return Text(TestLogic::GetLeaderboardEnabled()); }, "false", "true", "true"},
        {"GetChampionshipEnabled", "abChampTour", [](auto&) { return Text(TestLogic::GetChampionshipEnabled()); }, "true", "false", "false"},
        {"GetCDNImagesLink", "cdn_images_root_link", [](auto& t) { return Text(t.GetCDNImagesLink()); }, "none", "http://cdn/", "http://cdn/"},
        {"GetCDNFallbackImagesLink", "cdn_images_root_link_failback", [](auto& t) { return Text(t.GetCDNFallbackImagesLink()); }, "none", "http://back/", "http://back/"},
        {"GetBrivoConfig", "brivo_config", [](auto& t) { return Text(t.GetBrivoConfig()); }, "none", R"({"client_key":"k"})", R"({"client_key":"k"})"},
        {"GetTutorialState", "tutorial_state", [](auto& t) { return Text(t.GetTutorialState()); }, "true", "0", "false"},
        {"GetFbBtState", "fb_bt_active", [](auto& t) { return Text(t.GetFbBtState()); }, "false", "1", "true"},
        {"GetShowSkipBt", nullptr, [](auto& t) { return Text(t.GetShowSkipBt()); }, "true", "", "true"},
        {"GetShowSkipBt60", "show_skip_bt60", [](auto& t) { return Text(t.GetShowSkipBt60()); }, "false", "true", "true"},
        {"GetSkipBtParticipant", "skip_bt_participant", [](auto& t) { return Text(t.GetSkipBtParticipant()); }, "false", "True", "true"},
        {"GetTtimeIsUpPurchaseBt", "show_time_is_up_purchase_bt", [](auto& t) { return Text(t.GetTtimeIsUpPurchaseBt()); }, "false", "true", "true"},
        {"GetPictureZoom", "picture_zoom", [](auto& t) { return Text(t.GetPictureZoom()); }, "false", "true", "true"},
        {"GetFoundZoneMissclick", "found_zone_missclick", [](auto& t) { return Text(t.GetFoundZoneMissclick()); }, "false", "true", "true"},
        {"GetInstantShowAd", "instant_ad_show", [](auto& t) { return Text(t.GetInstantShowAd()); }, "false", "true", "true"},
        {"GetWinnerChestEnabled", "winner_chest_enabled", [](auto&) { return Text(TestLogic::GetWinnerChestEnabled()); }, "false", "true", "true"},
        {"GetOffersEnabled", "offers_enabled", [](auto&) { return Text(TestLogic::GetOffersEnabled()); }, "false", "true", "true"},
        {"GetWheelEnabled", "wheel_enabled", [](auto&) { return Text(TestLogic::GetWheelEnabled()); }, "false", "true", "true"},
        {"GetVipSubscriptionAvailable", "vip_subscription", [](auto& t) { return Text(t.GetVipSubscriptionAvailable()); }, "false", "true", "true"},
        {"GetAdTimeout", "ad_timeout", [](auto&) { return Text(TestLogic::GetAdTimeout()); }, "0", "45", "45"},
        {"GetAdOnAppUnpauseEnabled", "abReturnInterstitial", [](auto&) { return Text(TestLogic::GetAdOnAppUnpauseEnabled()); }, "false", "2", "true"},
        {"GetAmplitudeEnabled", "use_amplitude", [](auto&) { return Text(TestLogic::GetAmplitudeEnabled()); }, "false", "true", "true"},
        {"GetHintButtonWidth", "hint_width", [](auto&) { return Text(TestLogic::GetHintButtonWidth()); }, "0", "320", "320"},
        {"GetHintButtonColor", "hint_color", [](auto&) { return Text(TestLogic::GetHintButtonColor()); }, "0", "2", "2"},
        {"GetHintButtonGlowEnabled", "hint_light", [](auto&) { return Text(TestLogic::GetHintButtonGlowEnabled()); }, "false", "true", "true"},
        {"GetHintButtonArrowEnabled", "hint_arrow", [](auto&) { return Text(TestLogic::GetHintButtonArrowEnabled()); }, "false", "true", "true"},
        {"GetHintButtonTimeout", "hint_timeout", [](auto&) { return Text(TestLogic::GetHintButtonTimeout()); }, "0", "5", "5"},
        {"GetTutorialHintPriceIconEnabled", "ab_tutorial_icon", [](auto&) { return Text(TestLogic::GetTutorialHintPriceIconEnabled()); }, "true", "false", "false"},
        {"GetTutorialHintEnabled", "tutorial_usehint", [](auto&) { return Text(TestLogic::GetTutorialHintEnabled()); }, "true", "false", "false"},
        {"GetTutorialCoinEnabled", "ab_tutorial_v2", [](auto&) { return Text(TestLogic::GetTutorialCoinEnabled()); }, "false", "true", "true"},
        {"GetNotificationSortEnable", "notificationsSort", [](auto&) { return Text(TestLogic::GetNotificationSortEnable()); }, "false", "true", "true"},
        {"AbInterstitialAfterRewarded", "abInterstitialAfterRewarded", [](auto&) { return Text(TestLogic::AbInterstitialAfterRewarded()); }, "false", "true", "true"},
    };
    return getters;
}

TEST_F(TestLogicTest, EveryGetterGivesItsDefaultWithoutTheKeyAndTheRemoteValueOnceApplied) {
    Sdk::RemoteConfigValues::Values remote;
    for (const auto& g : Getters())
        if (g.key) remote[g.key] = g.remote;
    // The values arrive after half a second: the first round of reads still sees the defaults, the
    // second, at 1.0, sees the remote ones.
    remote_->ScriptFetch(Fetch::Success, remote, 500ms);
    UseDefaultsFile("{}");
    TestLogic& logic = StartTestLogic();

    // The defaults file is an empty object, so these results come from the defaults written in the
    // getters.
    for (const auto& g : Getters()) EXPECT_EQ(g.read(logic), g.byDefault) << g.name << " by default";
    AdvanceTo(1.0);
    // Stops here if the fetch did not count as in time, instead of failing once for each getter
    // below.
    ASSERT_TRUE(FirebaseHelper::Fetched());
    for (const auto& g : Getters()) EXPECT_EQ(g.read(logic), g.withRemote) << g.name << " with " << g.remote;
}

TEST_F(TestLogicTest, TheInterstitialOnReturnIsOnOnlyAboveZero) {
    // The scripted "-1" must not arrive; if it were applied, the "1" case would read as off.
    remote_->ScriptFetch(Fetch::Success, {{"abReturnInterstitial", "-1"}}, Sdk::RecordingRemoteConfig::NEVER);
    const std::pair<const char*, bool> cases[] = {{"-1", false}, {"0", false}, {"1", true}, {"x", false}};
    for (const auto& [text, on] : cases) {
        // Each pass hands its text in as a built-in default, with no TestLogic involved. "x" does
        // not convert, so the getter falls back to 0, which is off.
        FirebaseHelper::Init(*BrivoObject::Create({{"abReturnInterstitial", text}}), nullptr);
        EXPECT_EQ(TestLogic::GetAdOnAppUnpauseEnabled(), on) << text;
    }
}

TEST_F(TestLogicTest, InstanceIsTheFirstTestLogicOfTheScenesOrNone) {
    EXPECT_EQ(TestLogic::Instance(), nullptr);
    UseDefaultsFile("{}");
    TestLogic& logic = StartTestLogic();
    EXPECT_EQ(TestLogic::Instance(), &logic);
    world_.engine().Destroy(logic.gameObject());
    // The frame lets the destruction take place. OnDestroy then clears the cached instance, and
    // the new search finds none.
    world_.RunFrame();
    EXPECT_EQ(TestLogic::Instance(), nullptr);
}

// ---- start-up

struct StartCount {
    int stored;  // below 0: never stored
    // Expected count of earlier starts, as Start publishes it.
    int appStartedCount;
    // Expected value in the preferences afterwards, one more than the count.
    int written;
};

class TestLogicStarts : public TestLogicTest, public ::testing::WithParamInterface<StartCount> {};

TEST_P(TestLogicStarts, CountTheEarlierStartsAndStoreOneMore) {
    // Has to come before Start, which reads the count once. A row with -1 leaves the preference
    // absent, as at a first start.
    if (GetParam().stored >= 0) world_.prefs().SetInt("STARTS_COUNT", GetParam().stored);
    UseDefaultsFile("{}");
    StartTestLogic();
    EXPECT_EQ(TestLogic::AppStartedCount, GetParam().appStartedCount);
    // The fallback of -1 matches no expected count, so a write that never happened fails the test.
    EXPECT_EQ(world_.prefs().GetInt("STARTS_COUNT", -1), GetParam().written);
}

// The first start counts 0 earlier ones and stores 1; a stored 1 is reported as 1 and becomes 2.
INSTANTIATE_TEST_SUITE_P(TestLogic, TestLogicStarts, ::testing::Values(StartCount{-1, 0, 1}, StartCount{1, 1, 2}));

TEST_F(TestLogicTest, PlayTimeCountsRealSecondsWhateverTheTimeScaleAndAPauseCountsOnce) {
    // Stored before Start, which loads it as the base of the counter: 100 plus two steps gives
    // 102.
    world_.prefs().SetInt("InGameTime", 100);
    UseDefaultsFile("{}");
    StartTestLogic();
    // A scale of 0 stands still for scaled time, so the counter can only move if its wait uses
    // real time.
    world_.engine().SetTimeScale(0);
    // The extra tenth carries the clock safely past the second step without reaching a third.
    world_.Advance(2.1);
    EXPECT_EQ(TestLogic::InGameTime, 102);
    EXPECT_EQ(world_.prefs().GetInt("InGameTime"), 102);

    // The pause outlasts the pending one-second wait many times over, yet the routine wakes once
    // and adds one: 102 becomes 103, not 132.
    world_.engine().Background(Seconds(30));
    world_.Advance(0.1);
    EXPECT_EQ(TestLogic::InGameTime, 103);
}

TEST_F(TestLogicTest, StartSetsTheContentRootsAndTheLogViewerAndKeepsItsObject) {
    UseDefaultsFile("{}");
    TestLogic& logic = StartTestLogic();
    EXPECT_EQ(TestLogic::LoaderConfig.imagesUrl,
              (std::vector<std::string>{"http://127.0.0.1:47782/vlx/5-9c/", "http://localhost:47782/vlx/5-9c/"}));
    // FromJson gives an optional, so text that does not parse fails here as well as text that
    // gives other roots.
    EXPECT_EQ(LoaderConfig::FromJson(TestLogic::ImagesUrlsStr), TestLogic::LoaderConfig);
    // The next line goes through this reference, so the test must stop when it is empty.
    ASSERT_TRUE(logic.reporter);
    EXPECT_EQ(logic.reporter->numOfCircleToShow, 8);
    EXPECT_TRUE(logic.gameObject().IsKept());
}

TEST_F(TestLogicTest, ADamagedDefaultsFileIsLoggedAndTheGettersDefaultsApply) {
    // No remote value arrives, so the results below can come only from the file or from the
    // getters.
    remote_->ScriptFetch(Fetch::Success, {}, Sdk::RecordingRemoteConfig::NEVER);
    // The text breaks off inside the value, so parsing throws and Start goes on with an empty set
    // of defaults.
    UseDefaultsFile(R"({"abChampTour": fal)");
    TestLogic& logic = StartTestLogic();
    EXPECT_TRUE(world_.log().Contains("[TestLogic] remote_config_defaults.json unreadable: "));
    // The broken value was on its way to "false", so true shows that the getter's own default was
    // used.
    EXPECT_TRUE(TestLogic::GetChampionshipEnabled());
    EXPECT_TRUE(logic.InTestMode) << "without \"is_live\" the game runs in test mode";
}

// ---- the value updates

struct Update {
    const char* name;
    // True lets the values arrive after 0.5 seconds; false sets 5 seconds and stops the fetch
    // before that.
    bool inTime;
    const char* chestKeys;
    const char* chestCoins;
    std::vector<int> keysSet;   // empty: the chest tables stay
    // Expected coin values; empty, like the keys, when the receiver must not be called.
    std::vector<int> coinsSet;
};

// GoogleTest finds this by argument lookup and prints the row's name in messages instead of its
// raw bytes.
void PrintTo(const Update& u, std::ostream* os) { *os << u.name; }

class TestLogicUpdate : public TestLogicTest, public ::testing::WithParamInterface<Update> {};

TEST_P(TestLogicUpdate, PushesTheFetchedValuesOnlyAfterAnInTimeFetch) {
    const Update& u = GetParam();
    // Records what the API sends, so the attribute changes can be counted below.
    Brivo::Testing::RecordingSender sender;
    Brivo::BrivoApi::Initialize();
    std::vector<int> keysSet, coinsSet;
    int analyticsInits = 0, debugButtons = 0, wheelPrice = 2, wheelSpins = 5;
    std::vector<std::string> events;
    auto& targets = TestLogic::Targets();
    // These receivers capture locals by reference, so they must be removed from the shared table
    // before the test returns.
    targets.SetWinnerChestKeys = [&](const std::vector<int>& v) { keysSet = v; };
    targets.SetWinnerChestRewards = [&](const std::vector<int>& v) { coinsSet = v; };
    targets.InitAnalytics = [&] { ++analyticsInits; };
    targets.SetDebugButtons = [&] { ++debugButtons; };
    targets.TrackEvent = [&](const std::string& name, const BrivoObjectPtr& stats) {
        events.push_back(name + " " + stats->SafeGetString("status", ""));
    };
    // Only the second key is in the scripted values. The first shows that a field without a remote
    // value keeps its own.
    targets.FetchedInts = {{"wheel_price", &wheelPrice}, {"wheel_freespin_number", &wheelSpins}};

    remote_->ScriptFetch(Fetch::Success,
                         {{"winner_chest_keys", u.chestKeys},
                          {"winner_chest_coins", u.chestCoins},
                          {"wheel_freespin_number", "7"},
                          {"use_amplitude", "true"},
                          {"abLeaderboard", "1"},
                          {"picture_zoom", "true"},
                          {"test_group", "B"}},
                         u.inTime ? 500ms : 5000ms);
    // "is_live" is in the defaults but not in the scripted values, so leaving test mode right
    // after the first frame shows that the first update already sees the defaults.
    UseDefaultsFile(R"({"is_live": true})");
    TestLogic& logic = StartTestLogic();
    EXPECT_FALSE(logic.InTestMode);
    EXPECT_EQ(debugButtons, 1) << "the first update runs at start";
    // Ends the wait while the values are still on their way, so initialisation finishes as not
    // fetched.
    if (!u.inTime) FirebaseHelper::StopFetching(nullptr);
    // Later than both delays, so in the late case the values have had time to arrive and must
    // still have no effect.
    AdvanceTo(6.0);
    ASSERT_TRUE(FirebaseHelper::Initialized());
    // One call from the update at start and one from the update after initialisation.
    EXPECT_EQ(debugButtons, 2);
    EXPECT_TRUE(world_.log().Contains("FirebaseInitialized"));
    // The event is sent once in either case; only the status in its properties differs.
    EXPECT_EQ(events, std::vector<std::string>{std::string("RemoteConfig Fetch Finished ") +
                                               (u.inTime ? "FETCHED - IN TIME" : "CANCELLED - Fetching not finished")});

    // "x" is dropped from the keys, which leaves three. Against three coin values both lists are
    // set; against two, neither receiver is called and both vectors stay empty.
    EXPECT_EQ(keysSet, u.keysSet);
    EXPECT_EQ(coinsSet, u.coinsSet);
    EXPECT_EQ(wheelPrice, 2) << "a missing key keeps the current value";
    EXPECT_EQ(wheelSpins, u.inTime ? 7 : 5);
    // Checks that the key exists, not its value: without an in-time fetch not even a 0 may be
    // written, or an earlier choice would be lost.
    EXPECT_EQ(world_.prefs().HasKey("use_amplitude"), u.inTime);
    EXPECT_EQ(analyticsInits, u.inTime ? 1 : 0);
    // abLeaderboard on, and abChampTour on by default: each sent once.
    EXPECT_EQ(sender.Count("attr.set"), u.inTime ? 2u : 0u);
    // The property holds the service's JSON text, so the value B keeps its quotes.
    EXPECT_EQ(analytics_->Property("test_group"), u.inTime ? std::optional<std::string>(R"("B")") : std::nullopt);
    auto& gestures = TouchInput::Of(world_.engine()).settings;
    // "picture_zoom" is only in the scripted values, so the zoom gestures appear only when the
    // fetch was in time.
    EXPECT_EQ(gestures.swipeLength, u.inTime ? 20.0f : 200.0f);
    EXPECT_EQ(gestures.longTapDuration, u.inTime ? 0.5 : 1.0);

    // Drops the receivers and the pointers to this test's locals. The API and its communicator are
    // shared as well and are closed here, so the next row starts afresh.
    TestLogic::Targets() = {};
    Brivo::BrivoApi::Dispose();
    Brivo::BrivoCommunicator::DestroyInstance();
}

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    TestLogic, TestLogicUpdate,
    ::testing::Values(Update{"InTime", true, "3; 5;x;10", "50;100;200", {3, 5, 10}, {50, 100, 200}},
                      Update{"InTimeButChestListsDiffer", true, "3; 5;x;10", "50;100", {}, {}},
                      Update{"Late", false, "3;5;10", "50;100;200", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the built-in defaults

TEST_F(TestLogicTest, TheBuiltInDefaultsAreLiveHoldEveryKeyAndPointTheBackendAtTheLocalServer) {
    // UseDefaultsFile is not called and no remote value arrives, so this test reads the defaults
    // file that belongs to the game.
    remote_->ScriptFetch(Fetch::Success, {}, Sdk::RecordingRemoteConfig::NEVER);
    TestLogic& logic = StartTestLogic();
    EXPECT_FALSE(logic.InTestMode);

    // The file is parsed again on its own, because a getter cannot show whether a key is missing
    // or just holds the default.
    auto defaults = BrivoObject::FromJSONString(*BuiltinFiles::Current()->ReadText(TestLogic::DEFAULTS_FILE));
    // Keys to check besides those of the getter table, which are added below. "use_amplitude" is
    // in both, which only checks it twice.
    std::vector<std::string> keys = {"is_live", "test_name", "winner_chest_keys", "winner_chest_coins",
                                     "wheel_freespin_number", "wheel_freespin_cooldown", "wheel_show_frequency",
                                     "wheel_price", "use_amplitude", "ad_loadForce", "abNewPush", "updatable_values"};
    for (const auto& g : Getters())
        if (g.key) keys.push_back(g.key);
    for (const auto& key : keys) EXPECT_TRUE(defaults->ContainsKey(key)) << key;
    // The defaults file holds the getters' own defaults.
    for (const auto& g : Getters()) {
        // The backend config and the image links are left out: their getters default to none,
        // while the file gives them real values, checked below.
        if (g.key && std::string(g.key) != "brivo_config" && std::string(g.key).rfind("cdn_", 0) != 0) {
            EXPECT_EQ(g.read(logic), g.byDefault) << g.name;
        }
    }

    // Follows the path of the real value: the getter returns JSON as text, which is parsed and
    // then given to the backend's config.
    auto config = BrivoObject::FromJSONString(logic.GetBrivoConfig().value_or(""));
    Brivo::BrivoConfig::Init(config);
    EXPECT_EQ(Brivo::BrivoConfig::GetWebSocketUrl(), "ws://127.0.0.1:47780/");
    EXPECT_EQ(Brivo::BrivoConfig::GetUdpAddress(), (Brivo::BrivoConfig::UdpAddress{"127.0.0.1", 47781}));
    EXPECT_EQ(Brivo::TablesConfig::TablesUrls(), std::vector<std::string>{"http://127.0.0.1:47782/tables/"});
    EXPECT_EQ(Brivo::BrivoConfig::LogReporterUrl(), "http://127.0.0.1:47782/logs");
    // These links equal the two roots that SetDefaultUrls builds from its constants, so a change
    // of host or path has to be made in the defaults file too.
    EXPECT_EQ(logic.GetCDNImagesLink(), "http://127.0.0.1:47782/vlx/5-9c/");
    EXPECT_EQ(logic.GetCDNFallbackImagesLink(), "http://localhost:47782/vlx/5-9c/");
}

}  // namespace
}  // namespace Corvel::Testing
