/*
 * Drives the level sequencer through a simulated world: HTTP replies are scripted, time moves only
 * through frames and advances, and popups are pressed through their buttons. SequencerTest covers
 * preloading, starting, completing, retrying and the controller's events; MenuTest adds a remote
 * configuration and a recording social SDK for the popups shown in the menu. Both fixtures seed
 * the preferences before the loader is created, because it takes its counters from there as it
 * wakes. Several collaborators are process-wide, so they are reset between tests, and cases
 * sharing one world destroy their loader and popups before the next case.
 */
#include "game/level/LevelLoader.h"

#include "game/app/EventController.h"
#include "game/app/PlayerPrefsHelper.h"
#include "game/app/TestLogic.h"
#include "game/app/testing/RemoteConfigTestSupport.h"
#include "game/level/testing/FakeNeighbours.h"
#include "game/level/testing/LevelContent.h"
#include "game/services/ATTInit.h"
#include "game/services/AnalyticCore.h"
#include "game/services/NotificationsManager.h"
#include "platform/engine/MemoryPreferences.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/World.h"
#include "platform/sdk/Attribution.h"
#include "platform/sdk/LocalNotifications.h"
#include "platform/sdk/ProductAnalytics.h"
#include "platform/sdk/RecordingProductAnalytics.h"
#include "platform/sdk/RecordingSocialSdk.h"
#include "platform/ui/Button.h"
#include "platform/ui/GameEvents.h"
#include "platform/ui/Image.h"
#include "platform/ui/PopupManager.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Corvel;

namespace {

// Each root ends in a slash because the file number is appended directly, as in kMain +
// "41_0.jpg".
const std::string kMain = "http://main.test/vlx/5-9c/";
const std::string kFallback = "http://fallback.test/vlx/5-9c/";

// Both numbers are 0-based indexes against a file count, so with 100 files index 99 is the last
// real file and 100 is the first looped level.
TEST(LoopRule, MapsLevelsPastTheLastFileIntoTheScrambledCycle) {
    struct Case {
        int level, count, index;
    };
    // With 100 files, 99 maps to itself while 100 and 101 give 28 and 27. With 12 files or fewer
    // every level past the end repeats the last file: 20 of 12 gives 11. A count of 0 or -1 leaves
    // the level unchanged, and INT32_MAX checks that the arithmetic does not overflow.
    const Case cases[] = {
        {99, 100, 99},  {100, 100, 28}, {101, 100, 27}, {102, 100, 30}, {115, 100, 41},
        {116, 100, 12}, {117, 100, 11}, {172, 100, 99}, {200, 100, 38}, {5, 100, 5},
        {12, 12, 11},   {13, 12, 11},   {20, 12, 11},   {11, 11, 10},   {50, 11, 10},
        {10, 10, 9},    {40, 10, 9},    {7, 3, 2},      {4, 0, 4},      {9, -1, 9},
        {INT32_MAX, 100, 21},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LevelLoader::GetImageByLevel(c.level, c.count), c.index) << c.level << " of " << c.count;
}

// The preferences as the verified writer sees them, noting each write of a level counter.
struct TracingPrefs : Preferences {
    // Keeps references only, so the wrapped preferences and the trace must outlive this object,
    // which is installed as the current preferences.
    TracingPrefs(MemoryPreferences& inner, std::vector<std::string>& trace) : inner(inner), trace(trace) {}
    MemoryPreferences& inner;
    std::vector<std::string>& trace;
    int GetInt(const std::string& k, int d) const override { return inner.GetInt(k, d); }
    void SetInt(const std::string& k, int v) override {
        inner.SetInt(k, v);
        // The match is case-sensitive: currentLevel and trueCurrentLevel are noted, levelCount is
        // not. The write goes through first, so a traced value is already stored.
        if (k.find("Level") != std::string::npos) trace.push_back("save " + k + " " + std::to_string(v));
    }
    float GetFloat(const std::string& k, float d) const override { return inner.GetFloat(k, d); }
    void SetFloat(const std::string& k, float v) override { inner.SetFloat(k, v); }
    std::string GetString(const std::string& k, const std::string& d) const override { return inner.GetString(k, d); }
    void SetString(const std::string& k, const std::string& v) override { inner.SetString(k, v); }
    bool HasKey(const std::string& k) const override { return inner.HasKey(k); }
    void DeleteKey(const std::string& k) override { inner.DeleteKey(k); }
    void DeleteAll() override { inner.DeleteAll(); }
    bool Save() override { return inner.Save(); }
};

// The notification service as the notifications manager sees it, noting each rebuild.
struct TracingNotifications : Sdk::LocalNotifications {
    explicit TracingNotifications(std::vector<std::string>& trace) : trace(trace) {}
    std::vector<std::string>& trace;
    bool IsInitialized() const override { return true; }
    void Initialize() override {}
    void Schedule(const Sdk::LocalNotification&) override {}
    // Only the cancellation is noted and Schedule stays silent, so the trace does not depend on
    // how many notifications are planned afterwards.
    void CancelAllPending() override { trace.push_back("notifs"); }
    void ClearDelivered() override {}
};

// Two buttons (first, second) on a popup.
void TwoButtons(Popup& p) {
    // Creation order decides the index: First becomes GetButton(0) and Second GetButton(1), which
    // is how the tests press them.
    GameObject::Create("First", &p.gameObject()).AddComponent<Button>();
    GameObject::Create("Second", &p.gameObject()).AddComponent<Button>();
}

// A sequencer with every popup template, set up by `configure` before it wakes.
LevelLoader& MakeLoader(Engine& engine, const std::function<void(LevelLoader&)>& configure = {}) {
    auto& obj = engine.CreateObject("LevelLoader");
    // The object is inactive while the component is added, so the loader wakes only at
    // SetActive(true), with its templates and scene references already in place.
    obj.SetActive(false);
    auto& loader = obj.AddComponent<LevelLoader>();
    loader.shutterPopupTemplate = PopupTemplate("ShutterPopup", [](Popup& p) {
        // Back exists only to take the first child position: the loader looks for the web-loading
        // indicator in the second child, so swapping these two would break it.
        GameObject::Create("Back", &p.gameObject());
        auto& indicator = GameObject::Create("Loading", &p.gameObject());
        indicator.AddComponent<Image>();
        indicator.SetActive(false);
    });
    loader.disconnectPopupTemplate = PopupTemplate("DisconnectPopup", TwoButtons);
    loader.facebookPopupTemplate = PopupTemplate("FacebookPopup", TwoButtons);
    loader.comingSoonPopupTemplate = PopupTemplate("ComingSoonPopup", TwoButtons);
    // Runs after the default templates are set, so a test can replace them as well as add canvases
    // and labels.
    if (configure) configure(loader);
    obj.SetActive(true);
    return loader;
}

std::vector<Popup*> ShownPopups(Engine& engine, const std::string& name) {
    std::vector<Popup*> out;
    for (auto* p : engine.FindAllOfType<Popup>(true))
        if (p->TemplateName() == name && p->IsVisible()) out.push_back(p);
    return out;
}

// The loader is not created in SetUp but by Make, so a test can script replies or add a level
// controller that must exist beforehand.
struct SequencerTest : ::testing::Test {
    World world;
    std::vector<std::string> trace;
    LevelLoader* loader = nullptr;

    void SetUp() override {
        EngineLog::SetEcho(false);
        EventController::ResetForTesting();
        TestLogic::LoaderConfig = LoaderConfig({kMain, kFallback});
        // Wraps the world's preferences. Values that tests write straight to world.prefs() bypass
        // the wrapper and so never appear in the trace.
        Preferences::SetCurrent(std::make_shared<TracingPrefs>(world.prefs(), trace));
        Sdk::LocalNotifications::SetShared(std::make_shared<TracingNotifications>(trace));
        // Pushes go into the same trace as saves and notifications, which lets one comparison
        // check their order across three services.
        LevelLoader::Services().PushData = [this](const std::string& k, int v) {
            trace.push_back("push " + k + " " + std::to_string(v));
        };
    }
    void TearDown() override {
        // The event controller and the notification service outlive the fixture; the latter also
        // holds a reference to this fixture's trace, so it must be dropped here.
        EventController::ResetForTesting();
        Sdk::LocalNotifications::SetShared(nullptr);
    }

    void Make(int visual, int internal, const std::function<void(LevelLoader&)>& configure = {}) {
        // Both counters are stored before the loader wakes and reads them. They are 0-based: 40 is
        // shown as level 41 and, below the file count, loads file 41.
        world.prefs().SetInt("currentLevel", visual);
        world.prefs().SetInt("trueCurrentLevel", internal);
        world.engine().CreateObject("PlayerPrefsHelper").AddComponent<PlayerPrefsHelper>();
        world.engine().CreateObject("NotificationsManager").AddComponent<NotificationsManager>();
        loader = &MakeLoader(world.engine(), configure);
        // Bound with the loader as owner. The counter lets Play tell a new load from an earlier
        // one.
        GameEvents::Of(world.engine()).Bind("OnLevelLoaded", *loader, [this] { ++levelsLoaded; });
    }
    int levelsLoaded = 0;
    // Scripts the three replies that make up one level: two pictures and a shapes file with five
    // shapes. The file number is 1-based.
    void Serve(const std::string& root, int file) {
        auto n = std::to_string(file);
        world.http().ScriptText(root + n + "_0.jpg", 200, Picture(0));
        world.http().ScriptText(root + n + "_1.jpg", 200, Picture(1));
        world.http().ScriptText(root + n + "_data.json", 200, ShapesText(5));
    }
    // Counts exact URL matches over the whole request history, retries included, so tests compare
    // it with an earlier count.
    std::size_t Asked(const std::string& url) {
        auto& r = world.http().Requests();
        return static_cast<std::size_t>(std::count(r.begin(), r.end(), url));
    }
    std::vector<Popup*> Shown(const std::string& name) { return ShownPopups(world.engine(), name); }
    // Starts the current level and waits until it is loaded.
    bool Play() {
        // The count is taken before the start, so a level loaded earlier cannot satisfy the wait.
        const int before = levelsLoaded;
        loader->OnStartLevelClick();
        // Called directly in place of the shutter's own signal, so the test does not wait for it
        // to close.
        loader->OnShutterShowed();
        return world.RunUntil([&] { return levelsLoaded > before; }, 5.0);
    }
};

TEST_F(SequencerTest, PreloadsTheCurrentLevelAndTheNextTwoAtZeroPointTwoAndPointSevenSeconds) {
    // A time scale of 0 stops scaled time, so the delays can only pass if the loader measures them
    // in real time.
    world.engine().SetTimeScale(0);  // real time
    Make(40, 40);
    EXPECT_EQ(Asked(kMain + "41_0.jpg"), 1u);
    // The steps add up to 0.19, 0.21, 0.68 and 0.70 seconds, bracketing both delays. The third
    // level is due 0.7 seconds after creation, not 0.7 after the second.
    world.Advance(0.19);
    EXPECT_EQ(Asked(kMain + "42_0.jpg"), 0u);
    world.Advance(0.02);
    EXPECT_EQ(Asked(kMain + "42_0.jpg"), 1u);
    world.Advance(0.47);
    EXPECT_EQ(Asked(kMain + "43_0.jpg"), 0u);
    world.Advance(0.02);
    EXPECT_EQ(Asked(kMain + "43_0.jpg"), 1u);
}

// Checks the visible start and then the exact order of side effects at completion.
TEST_F(SequencerTest, StartsBehindTheShutterWithTheWebIndicatorAndCompletesInOrder) {
    Serve(kMain, 41);
    Make(40, 40);
    world.Advance(0.1);
    loader->OnStartLevelClick();
    auto shutters = Shown("ShutterPopup");
    ASSERT_EQ(shutters.size(), 1u);
    loader->OnShutterShowed();
    world.RunFrame();
    bool loaded = false;
    GameEvents::Of(world.engine()).Bind("OnLevelLoaded", *loader, [&] { loaded = true; });
    ASSERT_TRUE(world.RunUntil([&] { return loaded; }, 5.0));
    ASSERT_NE(loader->CurrentLevelData(), nullptr);
    EXPECT_EQ(loader->CurrentLevelData()->shapes.size(), 5u);
    world.Advance(1.0);
    EXPECT_TRUE(Shown("ShutterPopup").empty());

    // Drops what start-up recorded, so the comparison below covers completion alone.
    trace.clear();
    loader->CompleteLevel();
    // Completing a level also removes its stored shapes file, named by the 1-based file number.
    EXPECT_FALSE(world.data().Exists("json5_41_data.json"));
    // Notifications are rebuilt first, then the content counter is saved before the shown one,
    // then both are pushed. Saved values are 0-based and pushed ones 1-based, so finishing index
    // 40 saves 41 and pushes 42.
    EXPECT_EQ(trace, (std::vector<std::string>{"notifs", "save trueCurrentLevel 41", "save currentLevel 41",
                                               "push currentLevel 42", "push trueLevel 42"}));
}

TEST_F(SequencerTest, AFailureRetriesAfterPointThreeSecondsUntilTheLastRootThenShowsOneDisconnectPopup) {
    Make(40, 40);
    world.Advance(12.0);  // the menu's preloads fail: three failures move the loader to the fallback
    // Index 1 is kFallback, the last root in the configured list, so the next failure has nowhere
    // left to go.
    EXPECT_EQ(LevelDataLoader::CurrentLinkInd(), 1);
    world.http().ScriptText(kFallback + "41_0.jpg", 500, "");
    loader->OnStartLevelClick();
    loader->OnShutterShowed();
    ASSERT_TRUE(world.RunUntil([&] { return !Shown("DisconnectPopup").empty(); }, 2.0));
    // The load must be marked as ended once the popup is up, or the retry could not be seen to
    // start it again.
    EXPECT_FALSE(loader->inLoad);
    // Two more seconds give any further failure time to arrive; it must not add a second popup.
    world.Advance(2.0);
    EXPECT_EQ(Shown("DisconnectPopup").size(), 1u);

    // Retry loads at once and hides the popup; content now served.
    Serve(kFallback, 41);
    // Read before the press, since the history may already hold requests for this picture from
    // earlier attempts.
    auto asked = Asked(kFallback + "41_1.jpg");
    Shown("DisconnectPopup")[0]->GetButton(0)->Press();
    EXPECT_TRUE(loader->inLoad);
    world.Advance(0.5);
    EXPECT_GT(Asked(kFallback + "41_1.jpg"), asked);
    ASSERT_TRUE(world.RunUntil([&] { return loader->CurrentLevelData() != nullptr; }, 3.0));
    EXPECT_TRUE(Shown("DisconnectPopup").empty());
}

// The fallback root is still untried here, so the failure must lead to a quiet retry and no popup.
TEST_F(SequencerTest, AFailureFromTheMainRootIsRetriedAfterPointThreeSeconds) {
    world.http().ScriptText(kMain + "41_0.jpg", 500, "");
    Make(40, 40);
    world.RunFrame();
    loader->OnStartLevelClick();
    loader->OnShutterShowed();
    // Lets the first request fail, which starts the 0.3 second wait.
    world.RunFrames(3);
    auto first = Asked(kMain + "41_0.jpg");
    // After 0.25 seconds nothing new may be asked; 0.1 more passes the 0.3 second delay and the
    // request must be repeated.
    world.Advance(0.25);
    EXPECT_EQ(Asked(kMain + "41_0.jpg"), first);
    world.Advance(0.1);
    EXPECT_GT(Asked(kMain + "41_0.jpg"), first);
    EXPECT_TRUE(Shown("DisconnectPopup").empty());
}

// Only a growing count moves the player. With 100 files and content level 130, an update to 150
// sets the level to 100, the index of the first new file. Updates to 120 from 150, to 0, or to the
// same count change nothing.
TEST_F(SequencerTest, ACountIncreaseBringsAPlayerPastTheLastFileToTheFirstNewFile) {
    struct Case {
        int count, update, internal, expectCount, expectInternal;
    };
    const Case cases[] = {
        {100, 150, 130, 150, 100}, {150, 120, 130, 120, 130}, {100, 0, 130, 100, 130}, {100, 100, 130, 100, 130},
    };
    for (const auto& c : cases) {
        // Each case needs its own world because the loader reads the stored count and content
        // level when it wakes.
        World w;
        w.prefs().SetInt("levelCount", c.count);
        w.prefs().SetInt("trueCurrentLevel", c.internal);
        auto& l = w.engine().CreateObject("LevelLoader").AddComponent<LevelLoader>();
        l.OnLevelCountUpdated(c.update);
        EXPECT_EQ(l.levelCount, c.expectCount) << c.update;
        EXPECT_EQ(l.InternalLevel, c.expectInternal) << c.update;
        // Clears the process-wide event controller, so nothing registered by this case's loader
        // reaches the next one.
        EventController::ResetForTesting();
    }
}

TEST_F(SequencerTest, TheControllersEndAndReloadEventsRestartTheLevelOrCloseTheShutter) {
    // Created before the loader, which looks for the controller when it is created and subscribes
    // to its events then.
    auto& controller = world.engine().CreateObject("LevelController").AddComponent<FakeLevelController>(&trace);
    Serve(kMain, 41);
    Make(40, 40);
    ASSERT_TRUE(Play());
    world.Advance(1.0);
    ASSERT_TRUE(Shown("ShutterPopup").empty());
    // Marks the end of the history so far; the check below starts from this offset.
    const auto requests = world.http().Requests().size();

    // A reload restarts the level from the loaded list, without asking the content server again.
    const auto first = loader->CurrentLevelData();
    controller.OnLevelReloaded.Raise();
    EXPECT_TRUE(loader->inLoad);
    world.RunFrames(2);
    EXPECT_EQ(levelsLoaded, 2);
    EXPECT_NE(loader->CurrentLevelData(), first) << "a fresh level record for the new run";
    // Only file 41 is counted, because preloads of the next levels are not served and may still
    // add requests of their own.
    EXPECT_EQ(std::count_if(world.http().Requests().begin() + static_cast<long>(requests), world.http().Requests().end(),
                            [](const std::string& u) { return u.find("/41_") != std::string::npos; }),
              0);

    // With false the level ends without the shutter; with true the next start casts it.
    controller.OnLevelEnded.Raise(false);
    EXPECT_TRUE(Shown("ShutterPopup").empty());
    controller.OnLevelEnded.Raise(true);
    EXPECT_EQ(Shown("ShutterPopup").size(), 1u);

    // Gone with the sequencer: the events reach nothing.
    world.engine().Destroy(loader->gameObject());
    world.RunFrame();
    EXPECT_TRUE(controller.OnLevelEnded.Empty());
    EXPECT_TRUE(controller.OnLevelReloaded.Empty());
}

// Follows one level through menu, play and completion, checking which canvases are on and which
// number the labels carry.
TEST_F(SequencerTest, TheScreensLevelTextsAndCanvasesFollowTheLevel) {
    auto& canvasObject = world.engine().CreateObject("Canvases");
    auto& left = GameObject::Create("Left", &canvasObject).AddComponent<Canvas>();
    auto& right = GameObject::Create("Right", &canvasObject).AddComponent<Canvas>();
    auto& menu = GameObject::Create("Menu", &canvasObject).AddComponent<Canvas>();
    auto& pic1 = GameObject::Create("Pic1", &canvasObject).AddComponent<RawImage>();
    auto label = [&](const char* name) -> LocalizableText& {
        auto& o = GameObject::Create(name, &canvasObject);
        // Text is added before LocalizableText on the same object, so the label has its text
        // component when the second one is created.
        o.AddComponent<Text>();
        return o.AddComponent<LocalizableText>();
    };
    auto& levelText = label("LevelText");
    auto& startText = label("StartText");
    Serve(kMain, 41);
    // The scene parts are set before waking, because the loader already writes the labels and
    // switches the picture canvases off at that point.
    Make(40, 40, [&](LevelLoader& l) {
        l.levelCanvases = {Ref<Canvas>(&left), Ref<Canvas>(&right)};
        l.startupView = &menu;
        l.pic1 = &pic1;
        l.levelText = &levelText;
        l.startLevelBtText = &startText;
    });
    EXPECT_FALSE(left.Enabled());
    EXPECT_FALSE(right.Enabled());
    EXPECT_EQ(levelText.value, "GAME_SCREEN_LEVEL");
    EXPECT_EQ(startText.value, "MAIN_SCREEN_BTN_START");
    // Labels show the 1-based number: VisualLevel 40 gives "41", and "42" after completion.
    EXPECT_EQ(startText.addDataX, "41");

    loader->OnStartLevelClick();
    loader->OnShutterShowed();
    EXPECT_FALSE(menu.Enabled());
    ASSERT_TRUE(world.RunUntil([&] { return loader->CurrentLevelData() != nullptr; }, 5.0));
    EXPECT_TRUE(left.Enabled());
    EXPECT_TRUE(right.Enabled());
    EXPECT_EQ(pic1.texture, loader->CurrentLevelData()->picture1);

    loader->CompleteLevel();
    EXPECT_EQ(levelText.addDataX, "42");
    EXPECT_EQ(startText.addDataX, "42");

    // The shutter opening on a level turns the pictures on only at the level count.
    struct Case {
        int visual;
        bool on;
    };
    for (const Case c : {Case{41, false}, Case{100, true}}) {
        // Switched off by hand, so only OnShutterHided can turn it on again. At level 41 it stays
        // off; at 100 it comes on.
        left.SetEnabled(false);
        loader->VisualLevel = c.visual;
        loader->OnShutterHided();
        EXPECT_EQ(left.Enabled(), c.on) << c.visual;
    }
}

TEST_F(SequencerTest, TheAppStartIsReportedAndTheEleventhLevelSendsTheAttributionEvent) {
    auto recorder = std::make_shared<Sdk::Recorder>();
    auto analytics = std::make_shared<Sdk::RecordingProductAnalytics>(recorder);
    Sdk::ProductAnalytics::SetShared(analytics);
    Sdk::Attribution::SetShared(std::make_shared<Sdk::RecordingAttribution>(recorder));
    // The switch is stored and the analytics core created before the loader, which finds the core
    // at creation and reports the app start through it.
    world.prefs().SetInt(AnalyticCore::USE_AMPLITUDE_KEY, 1);
    world.engine().CreateObject("AnalyticCore").AddComponent<AnalyticCore>();
    world.RunFrame();
    Make(10, 10);
    EXPECT_EQ(analytics->EventNames(), std::vector<std::string>{"App started"});

    // VisualLevel goes from 10 to 11, which equals ATTRIBUTION_LEVEL, so the event is sent once.
    // levelBest is 1-based and reads 12.
    loader->CompleteLevel();  // the level shown as 11
    EXPECT_EQ(recorder->Texts("attribution"), std::vector<std::string>{R"(attribution.trackEvent("lv12z0"))"});
    EXPECT_EQ(analytics->Property("levelBest"), R"("12")");
    // VisualLevel 12 no longer equals ATTRIBUTION_LEVEL: levelBest moves on to 13 while the event
    // count stays at 1.
    loader->CompleteLevel();
    EXPECT_EQ(recorder->Texts("attribution").size(), 1u);
    EXPECT_EQ(analytics->Property("levelBest"), R"("13")");
    Sdk::ProductAnalytics::SetShared(nullptr);
    Sdk::Attribution::SetShared(nullptr);
}

TEST_F(SequencerTest, TheComingSoonPopupClosesWithItsFirstButton) {
    Make(40, 40);
    loader->CastComigSoonPopup();
    auto shown = Shown("ComingSoonPopup");
    ASSERT_EQ(shown.size(), 1u);
    shown[0]->GetButton(0)->Press();
    // Allows time for the popup to finish hiding before it is looked up again.
    world.Advance(1.0);
    EXPECT_TRUE(Shown("ComingSoonPopup").empty());
}

// The menu's popups: remote switches come from the configuration's defaults, the social SDK is
// the recording fake.
class MenuTest : public Testing::RemoteConfigTest {
protected:
    // The body may use social_ although it is declared last in the class, since members are
    // initialised before the constructor body runs.
    MenuTest() {
        EventController::ResetForTesting();
        TestLogic::LoaderConfig = LoaderConfig({kMain, kFallback});
        Sdk::SocialSdk::SetShared(social_);
        ATTInit::Ready = false;
    }
    ~MenuTest() override {
        Sdk::SocialSdk::SetShared(nullptr);
        LevelLoader::Services().FacebookLogin = nullptr;
        // OnFirstStart is static, so a handler left by a test that stopped early would keep
        // references to that test's locals.
        LevelLoader::OnFirstStart.RemoveOwner(this);
        EventController::ResetForTesting();
    }
    // A TestLogic whose configuration holds `values`, the verified writer, and then the sequencer.
    LevelLoader& Start(int visual, Sdk::RemoteConfigValues::Values values, bool testMode = false) {
        world_.prefs().SetInt("currentLevel", visual);
        world_.prefs().SetInt("trueCurrentLevel", visual);
        // Built once and reused, so several cases in one test share the same TestLogic and
        // preferences writer.
        if (!logic_) {
            logic_ = &world_.engine().CreateObject("TestLogic").AddComponent<TestLogic>();
            world_.engine().CreateObject("PlayerPrefsHelper").AddComponent<PlayerPrefsHelper>();
            world_.RunFrame();
        }
        // The configuration holds exactly these values, fetched; an earlier run's initialisation is
        // ended and undone first.
        AdvanceTo(world_.engine().RealtimeSinceStartup() + 3.0);
        FirebaseHelper::Reset(true);
        // The reply arrives after 100 ms, well inside the 3 seconds that follow, so the values are
        // in place before the loader is made.
        remote_->ScriptFetch(Fetch::Success, std::move(values), std::chrono::milliseconds(100));
        FirebaseHelper::Init(*BrivoObject::Create(), nullptr);
        AdvanceTo(world_.engine().RealtimeSinceStartup() + 3.0);
        EXPECT_TRUE(FirebaseHelper::Fetched());
        // Set before the loader is created, because test mode lowers the level from which the
        // Facebook popup appears as the loader starts.
        logic_->InTestMode = testMode;
        return MakeLoader(world_.engine());
    }
    TestLogic* logic_ = nullptr;
    std::vector<Popup*> Shown(const std::string& name) { return ShownPopups(world_.engine(), name); }

    std::shared_ptr<Sdk::RecordingSocialSdk> social_ = std::make_shared<Sdk::RecordingSocialSdk>(recorder_);
};

// One row meets every condition and the others break one at a time. The limits are inclusive and
// 0-based: 25 shows the popup and 24 does not; in test mode the limit is 5.
TEST_F(MenuTest, TheFacebookPopupShowsOnlyToAnAdvancedPlayerWithoutALogin) {
    struct Case {
        const char* name;
        int visual;
        bool testMode, loggedIn, closedBefore, buttonOn, shown;
    };
    const Case cases[] = {
        {"level 25, all conditions", 25, false, false, false, true, true},
        {"level 24", 24, false, false, false, true, false},
        {"level 5 in test mode", 5, true, false, false, true, true},
        {"level 4 in test mode", 4, true, false, false, true, false},
        {"logged in", 30, false, true, false, true, false},
        {"closed before", 30, false, false, true, true, false},
        {"button off", 30, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        social_->SetLoggedIn(c.loggedIn ? std::optional<Sdk::SocialAccessToken>(Sdk::SocialAccessToken{"7", "t"}) : std::nullopt);
        world_.prefs().SetInt("FBPopup", c.closedBefore ? 1 : 0);
        auto& loader = Start(c.visual, {{"fb_bt_active", c.buttonOn ? "true" : "false"}}, c.testMode);
        EXPECT_EQ(Shown("FacebookPopup").size(), c.shown ? 1u : 0u);
        // Popups are removed separately from the loader, or the next case would count this one's
        // popup too.
        for (auto* p : Shown("FacebookPopup")) world_.engine().Destroy(p->gameObject());
        world_.engine().Destroy(loader.gameObject());
        world_.RunFrame();
    }
}

// Logging in hides the popup for now but stores nothing; closing it stores FBPopup = 1, which
// stops later calls.
TEST_F(MenuTest, OnlyTheFacebookPopupsCloseButtonKeepsItAway) {
    int logins = 0;
    LevelLoader::Services().FacebookLogin = [&] { ++logins; };
    auto& loader = Start(30, {{"fb_bt_active", "true"}});
    ASSERT_EQ(Shown("FacebookPopup").size(), 1u);
    Shown("FacebookPopup")[0]->GetButton(0)->Press();
    // The hook only counts, so the social SDK still has no login and the popup may be offered
    // again below.
    EXPECT_EQ(logins, 1);
    world_.Advance(1.0);
    EXPECT_TRUE(Shown("FacebookPopup").empty());
    EXPECT_EQ(world_.prefs().GetInt("FBPopup", 0), 0);

    loader.CastFacebookPopup();  // back in the menu, still without a login
    ASSERT_EQ(Shown("FacebookPopup").size(), 1u);
    Shown("FacebookPopup")[0]->GetButton(1)->Press();
    world_.Advance(1.0);
    EXPECT_TRUE(Shown("FacebookPopup").empty());
    EXPECT_EQ(world_.prefs().GetInt("FBPopup", 0), 1);
    loader.CastFacebookPopup();
    EXPECT_TRUE(Shown("FacebookPopup").empty());
}

// The start waits for consent, then opens the VIP popup if it is on, unshown and registered, and
// casts the shutter only once that popup is gone.
TEST_F(MenuTest, ANewPlayersFirstLevelStartsOnceTheConsentGateIsReadyAfterTheVipOffer) {
    struct Case {
        const char* name;
        bool vipOn, shownBefore, vipRegistered, vipOpens;
    };
    // The unregistered case must come first: the cases share one popup manager, and a registration
    // is not undone between them.
    const Case cases[] = {
        {"no VIP popup in this build", true, false, false, false},
        {"VIP offer on, never shown", true, false, true, true},
        {"VIP offer off", false, false, true, false},
        {"VIP popup shown before", true, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ATTInit::Ready = false;
        world_.prefs().DeleteKey("SubscribtionShown");
        if (c.shownBefore) world_.prefs().SetInt("SubscribtionShown", 1);
        auto& popups = PopupManager::Of(world_.engine());
        if (c.vipRegistered && !popups.IsRegistered("VIPPopup")) popups.Register("VIPPopup", TwoButtons);
        auto& loader = Start(0, {{"vip_subscription", c.vipOn ? "true" : "false"}});
        // The list of opened names grows across cases, so only the difference belongs to this one.
        const auto opened = popups.OpenedNames().size();
        loader.OnStartBtActivated();
        world_.RunFrames(3);
        EXPECT_TRUE(Shown("ShutterPopup").empty()) << "waits for the consent gate";
        ATTInit::Ready = true;
        world_.RunFrames(2);
        EXPECT_EQ(popups.OpenedNames().size() - opened, c.vipOpens ? 1u : 0u);
        // While the offer is on, the key ends up stored even when no popup is registered, so the
        // offer counts as used.
        EXPECT_TRUE(world_.prefs().HasKey("SubscribtionShown") || !c.vipOn);
        if (c.vipOpens) {
            EXPECT_TRUE(Shown("ShutterPopup").empty());
            auto* vip = popups.Find("VIPPopup");
            ASSERT_NE(vip, nullptr);
            // Hiding the offer is what lets the waiting start go on; until then the shutter must
            // stay away.
            vip->Hide(false);
            world_.RunFrames(2);
        }
        EXPECT_EQ(Shown("ShutterPopup").size(), 1u);
        for (auto* p : world_.engine().FindAllOfType<Popup>(true)) world_.engine().Destroy(p->gameObject());
        world_.engine().Destroy(loader.gameObject());
        world_.RunFrame();
    }
}

// Having begun means either a shown level above 0 or a stored tutorial flag; each alone is enough
// to suppress the event.
TEST_F(MenuTest, OnlyAPlayerWhoHasNotBegunRaisesTheFirstStart) {
    struct Case {
        int visual, tutorial;
        bool raised;
    };
    for (const Case c : {Case{0, 0, true}, Case{0, 1, false}, Case{3, 0, false}}) {
        int raised = 0;
        // Subscribed before Start, because the event is raised while the loader starts.
        LevelLoader::OnFirstStart += Event<>::Make(this, nullptr, [&] { ++raised; });
        world_.prefs().SetInt("tutorial", c.tutorial);
        auto& loader = Start(c.visual, {});
        EXPECT_EQ(raised, c.raised ? 1 : 0) << c.visual << " " << c.tutorial;
        // The handler captures raised by reference, so it must be removed before the loop
        // iteration ends.
        LevelLoader::OnFirstStart.RemoveOwner(this);
        world_.engine().Destroy(loader.gameObject());
        world_.RunFrame();
    }
}

}  // namespace
