// The loader scene and the main menu drawn through the whole front end and checked by what their
// pixels mean; the scenes run on the engine's stepped time with the remote configuration's fake.
#include "apps/game/GameScenes.h"

#include "apps/frontend/TestScene.h"
#include "game/app/FirebaseHelper.h"
#include "game/app/MenuLogic.h"
#include "game/app/Network.h"
#include "game/app/EventController.h"
#include "game/level/LevelController.h"
#include "game/level/LevelLoader.h"
#include "platform/engine/World.h"
#include "platform/runtime/Dispatcher.h"
#include "platform/runtime/testing/WaitUntil.h"
#include "platform/sdk/RecordingRemoteConfig.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace Corvel;
using namespace Corvel::TestScene;

// 540 x 960: the 1080 x 1920 canvas at half scale, its centre at (270, 480).
constexpr int kWidth = 540, kHeight = 960;
// The background and the track differ by only 13, 18 and 23 per channel, so the checks of these
// two pass a tolerance of 12, below the smallest gap.
const Rgba kBackground{28, 38, 56}, kGreen{51, 179, 89}, kGold{250, 194, 56}, kSky{115, 179, 235};
const Rgba kTrack{15, 20, 33}, kDark{41, 46, 61}, kWhite{250, 250, 250}, kPanel{237, 227, 199};

// Runs the real scenes in a test world with a headless front end. A test sets preferences, scripts
// the fetch, builds the scenes, steps frames and then looks at pixels, drawn texts or game state.
class GameScenesTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineLog::SetEcho(false);
        EventController::ResetForTesting();
        // Installed before a test builds the scenes, because the loader scene starts the remote
        // configuration.
        Sdk::RemoteConfig::SetShared(remote);
        std::string error;
        front = OpenHeadless(world.engine(), kWidth, kHeight, error);
        // A fatal failure in SetUp skips the test body, so no test steps a null front end;
        // TearDown still runs and does not touch it.
        ASSERT_NE(front, nullptr) << error;
    }
    void TearDown() override {
        Dispatcher::Main().Shutdown();
        remote->Stop();
        // The shared slot is process-wide: clearing it keeps this test's stopped fake from
        // reaching the next test.
        Sdk::RemoteConfig::SetShared(nullptr);
    }

    // The fetch's answer after `ms`. No backend address: the game runs without a server, as it
    // must be able to.
    void Fetch(int ms = 100) {
        // Call it before GameScenes::Build, so that the answer is scripted when the loader starts
        // the configuration.
        remote->ScriptFetch(Sdk::RecordingRemoteConfig::FetchOutcome::Success, {{"brivo_config", ""}, {"is_live", "true"}},
                            std::chrono::milliseconds(ms));
    }
    // One frame of 1/60 s, then the fake's answers that the clock allowed.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            front->Step(1.0 / 60);
            // Waits up to 20 s of real time for answers that are due, pumping zero-length frames
            // so that the wait adds no game time. A failed ASSERT leaves only this helper; the
            // test goes on with the failure recorded.
            ASSERT_TRUE(Corvel::Testing::WaitUntil([this] { return remote->AnswersDue() == 0; }, std::chrono::seconds(20),
                                  [this] { world.RunFrame(Seconds(0)); }));
        }
    }
    void RunToMainScene() {
        // The loader activates the main scene by itself, so this only steps frames: at most 600,
        // which is 10 s of game time. The 30 after it give the new menu half a second to settle.
        for (int i = 0; i < 600 && world.engine().ActiveScene().Name() != GameScenes::MAIN_SCENE; ++i) Frames(1);
        ASSERT_EQ(world.engine().ActiveScene().Name(), GameScenes::MAIN_SCENE);
        Frames(30);
    }
    RgbaImage Shot(const std::string& name) {
        auto image = front->Capture();
        KeepForViewing(image, "GameScenes-" + name);
        return image;
    }
    std::vector<std::string> Texts() const { return DrawnTexts(*front); }
    bool Drawn(const std::string& text) const { return Drew(*front, text); }
    // The newest active button of that name; pressed as a finger would.
    bool Press(const std::string& name) { return PressButton(world.engine(), name); }
    // InLevel alone is not enough: the shutter popup must be gone too. Before a controller exists
    // the answer is false, so this can be polled from the start.
    bool Playing() {
        auto* level = world.engine().FindFirstOfType<LevelController>();
        return !PopupVisible(world.engine(), "ShutterPopup") && level && level->InLevel();
    }
    template <class T>
    T* Find(const char* name) {
        auto* o = world.engine().Find(name);
        return o ? o->GetComponent<T>() : nullptr;
    }

    // Members are destroyed in reverse order, so the front end goes first, while the engine it was
    // opened on still lives.
    World world;
    std::shared_ptr<Sdk::RecordingRemoteConfig> remote =
        std::make_shared<Sdk::RecordingRemoteConfig>(std::make_shared<Sdk::Recorder>(), Clock::Default());
    std::unique_ptr<FrontEnd> front;
};

TEST_F(GameScenesTest, TheLoaderShowsTheEmblemAndABarThatFollowsTheLoad) {
    Fetch(5000);  // the loader waits for the configuration's end, 2 s after the fetch began
    // With a load of 10 frames, the first shot after 3 catches the bar part way. The second comes
    // after 23, past the load's end but only about 0.38 s in, well before the configuration's 2 s
    // are over.
    world.engine().SetSceneLoadFrames(10);
    GameScenes::Build(world.engine());
    Frames(3);
    auto image = Shot("loader");
    EXPECT_GT(ShareNear(image, 10, 10, 40, 40, kBackground, 12), 0.95);
    // Pixels turn into canvas units by distance from the centre times two: x 349 is (349 - 270) *
    // 2 = 158 units right of it.
    EXPECT_GT(ShareNear(image, 349, 338, 4, 4, kGold), 0.8) << "the glass's gold ring";
    EXPECT_GT(ShareNear(image, 186, 305, 10, 8, kSky), 0.8) << "the left card's sky";
    EXPECT_TRUE(Drawn("Find the differences"));
    // Part way through: the bar's left end filled, its right end still the track.
    EXPECT_GT(ShareNear(image, 100, 736, 8, 8, kGreen), 0.9);
    EXPECT_GT(ShareNear(image, 432, 736, 8, 8, kTrack, 12), 0.9);

    Frames(20);  // the load now waits for its activation: the bar is full
    auto held = Shot("loader-held");
    EXPECT_NE(world.engine().ActiveScene().Name(), GameScenes::MAIN_SCENE);
    // Shows why the full bar has not led to the menu: activation is held until this turns true.
    EXPECT_FALSE(FirebaseHelper::Initialized());
    EXPECT_GT(ShareNear(held, 432, 736, 8, 8, kGreen), 0.9);
}

TEST_F(GameScenesTest, TheMenuShowsThePlayersLevelTheGearAndTheSettings) {
    // Levels are stored counting from zero, so 3 is drawn as "Level 4".
    world.prefs().SetInt("currentLevel", 3);
    world.prefs().SetInt("trueCurrentLevel", 3);
    Fetch();
    GameScenes::Build(world.engine());
    RunToMainScene();
    EXPECT_TRUE(FirebaseHelper::Initialized());
    auto menu = Shot("menu");
    EXPECT_GT(ShareNear(menu, 150, 495, 40, 15, kGreen), 0.9) << "the start button";
    EXPECT_TRUE(Drawn("Level 4"));
    EXPECT_GT(ShareNear(menu, 52, 52, 6, 6, kDark, 25), 0.9) << "the gear's hole";
    EXPECT_GT(ShareNear(menu, 65, 53, 3, 4, kWhite, 25), 0.9) << "the gear's body";
    EXPECT_GT(ShareNear(menu, 337, 149, 4, 4, kGold), 0.8) << "the emblem's glass";
    // Follows from the scripted answer, which sets is_live to true.
    EXPECT_FALSE(Drawn("Clear data")) << "no test-mode controls in the live game";
    EXPECT_FALSE(Drawn("Connect Facebook")) << "hidden until the server tells";

    Find<Button>("Settings")->Press();
    Frames(30);
    auto settings = Shot("settings");
    EXPECT_TRUE(Drawn("Settings"));
    EXPECT_TRUE(Drawn("Vibration"));
    EXPECT_GT(ShareNear(settings, 346, 321, 8, 16, kGreen), 0.9) << "the vibration switch, on by default";
    EXPECT_TRUE(Drawn("Close"));
    EXPECT_FALSE(Drawn("Play")) << "no play-on button in the menu";
    ASSERT_TRUE(Press("Terms"));
    // Compares the whole list, so opening the page twice would fail as well.
    EXPECT_EQ(world.device().OpenedUrls(), std::vector<std::string>{LevelController::DEFAULT_TERMS_URL});
    // This image was taken before Terms was pressed, so it shows the popup as it first opened.
    EXPECT_GT(ShareNear(settings, 70, 620, 40, 40, kPanel), 0.9) << "the panel";
    EXPECT_LT(ShareNear(settings, 10, 900, 20, 20, kBackground, 12), 0.1) << "the screen behind is dimmed";
}

TEST_F(GameScenesTest, AProgressQuestionWaitingIsAskedInTheMenuAndTheChoiceShows) {
    world.prefs().SetInt("currentLevel", 3);
    world.prefs().SetInt("trueCurrentLevel", 3);
    // A 1 here marks a question as waiting, and answering sets it back to 0. The stored 7 is
    // offered as level 8 against the current 3, offered as level 4.
    world.prefs().SetInt("dataResolve", 1);
    world.prefs().SetInt("resolveLevel", 7);
    world.prefs().SetInt("resolveTrueLevel", 7);
    Fetch();
    GameScenes::Build(world.engine());
    RunToMainScene();
    // Needs the main scene: its build gives Network the menu and level hooks, and gives the
    // resolver its two popups.
    Network::Instance()->TryResolve();
    Frames(30);
    auto question = Shot("question");
    EXPECT_TRUE(Drawn("Choose your progress"));
    EXPECT_TRUE(Drawn("Keep level 8"));
    EXPECT_TRUE(Drawn("Go back to level 4"));
    EXPECT_GT(ShareNear(question, 118, 462, 40, 12, kGreen), 0.9) << "the higher level's button";

    auto* popup = world.engine().FindFirstOfType<Popup>();
    ASSERT_NE(popup, nullptr);
    // The first button keeps the higher level, so currentLevel goes from 3 to 7.
    popup->Buttons().at(0)->Press();
    Frames(30);
    // The default of -1 makes a missing key fail instead of passing for a stored value.
    EXPECT_EQ(world.prefs().GetInt("currentLevel", -1), 7);
    EXPECT_EQ(world.prefs().GetInt("dataResolve", -1), 0);
    Shot("question-answered");
    // Connect gives Network the means for this: SetLevels writes the loader's level numbers, and
    // the ProgressResolved listener redraws the label.
    EXPECT_TRUE(Drawn("Level 8")) << "the start button shows the kept level";
    EXPECT_FALSE(Drawn("Choose your progress"));
}

TEST_F(GameScenesTest, ThePauseMenuOfALevelPlaysOnOrLeavesForTheMenuAfterAQuestion) {
    world.prefs().SetInt("currentLevel", 1);  // level 2, built in
    world.prefs().SetInt("trueCurrentLevel", 1);
    world.prefs().SetInt("tutorial", 1);
    world.prefs().SetInt("policy", 1);  // the terms were accepted earlier
    Fetch();
    GameScenes::Build(world.engine());
    RunToMainScene();
    ASSERT_TRUE(Press("Play"));
    ASSERT_TRUE(world.RunUntil([&] { return Playing(); }, 20)) << "no level started";
    // Kept for the whole test: leaving a level returns to the menu within the same main scene, so
    // the controller is still there at the end.
    auto* level = world.engine().FindFirstOfType<LevelController>();

    ASSERT_TRUE(Press("Pause"));
    Frames(30);
    auto pause = Shot("pause");
    EXPECT_FALSE(level->InLevel()) << "the countdown stops under the pause menu";
    EXPECT_TRUE(Drawn("Pause"));
    EXPECT_TRUE(Drawn("Play"));
    EXPECT_TRUE(Drawn("Leave level"));
    EXPECT_GT(ShareNear(pause, 70, 620, 40, 40, kPanel), 0.9);
    // The start button has the same name; Press takes the newest active one, here the popup's.
    ASSERT_TRUE(Press("Play"));
    Frames(30);
    EXPECT_TRUE(level->InLevel()) << "play on";

    ASSERT_TRUE(Press("Pause"));
    Frames(30);
    ASSERT_TRUE(Press("Leave"));
    Frames(30);
    Shot("exit-question");
    EXPECT_TRUE(Drawn("Leave the level?"));
    EXPECT_FALSE(level->InLevel()) << "still stopped while the question is asked";
    // The same name again, now on the question's own button: the first Leave only asked, this one
    // leaves.
    ASSERT_TRUE(Press("Leave"));
    // InLevel is false under the pause menu as well, so only InMenu tells that the level was
    // really left.
    ASSERT_TRUE(world.RunUntil([&] { return world.engine().FindFirstOfType<LevelLoader>()->InMenu; }, 20));
    Frames(60);
    auto menu = Shot("back-in-menu");
    EXPECT_FALSE(level->InLevel());
    // Leaving does not advance the player: the stored 1 is still shown as level 2.
    EXPECT_TRUE(Drawn("Level 2"));
    EXPECT_GT(ShareNear(menu, 150, 495, 40, 15, kGreen), 0.9) << "the start button again";
}

}  // namespace
