// The headless program's script player against the level view of the sample level on a 540 x 960
// screen, without a window: taps reach the hit test through the touch input and the UI ray-cast,
// as a finger's would; a failing step names its line.
//
// The sample level's zone 0 is centred at (200, 150) of the file (y down), that is 200 units left
// of and 100 above picture 1's centre; picture 1's centre is 330 pixels below the screen's top,
// and a picture unit is 0.6 pixels unzoomed.

#include "apps/game/HeadlessRunner.h"
#include "apps/game/LevelView.h"
#include "apps/game/testing/SampleLevel.h"
#include "game/level/LevelTuning.h"
#include "game/level/TutorialLogic.h"
#include "platform/engine/World.h"
#include "platform/ui/TouchInput.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiScreen.h"

#include <gtest/gtest.h>

namespace {

using namespace Corvel;

constexpr float kWidth = 540, kHeight = 960;

class HeadlessRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineLog::SetEcho(false);
        if (!withTutorial_) world.prefs().SetInt(TutorialLogic::TUTORIAL_KEY, 1);
        // The window's level view zooms.
        LevelTuning::SetSource([](std::string_view key, bool d) { return key == "picture_zoom" ? true : d; });
        UiScreen::Of(world.engine()).SetSize({kWidth, kHeight});
        view = LevelView::Build(world.engine(), SampleLevel::Make());
        Step(1.0 / 60);
        Step(1.0 / 60);
    }
    void TearDown() override { LevelTuning::SetSource(nullptr); }
    void Step(double dt) {
        UiLayout::Apply(world.engine());
        world.RunFrame(Seconds(dt));
    }
    HeadlessRunner::Options NoWaiting() {
        HeadlessRunner::Options options;
        options.waitLimit = std::chrono::milliseconds(0);
        options.speed = 0;
        options.framePause = std::chrono::microseconds(0);
        return options;
    }
    int Play(const std::string& script, std::string* error = nullptr) {
        const auto parsed = HeadlessScript::Parse(script);
        EXPECT_TRUE(parsed.ok()) << parsed.error;
        HeadlessRunner runner(world.engine(), [this](double dt) { Step(dt); }, NoWaiting());
        const int code = runner.Run(parsed.steps);
        if (error) *error = runner.Error();
        return code;
    }

    World world;
    LevelView view;
    bool withTutorial_ = false;
};

// The level view on the first start: the tutorial's tap step covers the pictures but zone 0.
class HeadlessRunnerTutorialTest : public HeadlessRunnerTest {
protected:
    HeadlessRunnerTutorialTest() { withTutorial_ = true; }
};

TEST_F(HeadlessRunnerTest, AZoneTapLandsOnTheZoneCentreOfPictureOne) {
    HeadlessRunner runner(world.engine(), [this](double dt) { Step(dt); }, NoWaiting());
    std::string why;
    const auto point = runner.ZoneScreenPoint(0, why);
    ASSERT_TRUE(point) << why;
    EXPECT_NEAR(point->x, 270 - 200 * 0.6, 1.0);
    EXPECT_NEAR(point->y, (kHeight - 330) + 100 * 0.6, 1.0);

    std::string error;
    EXPECT_EQ(Play("tap-diff 0\ntap-diff 2\n", &error), 0) << error;
    EXPECT_EQ(view.session->FoundDiffCount(), 2);
    EXPECT_TRUE(view.checker->levelData->shapes[0].hasFinded);
    EXPECT_TRUE(view.checker->levelData->shapes[2].hasFinded);
    EXPECT_EQ(view.session->missClicks, 0);
}

TEST_F(HeadlessRunnerTest, AZoneTapFollowsThePicturesZoom) {
    auto& touches = TouchInput::Of(world.engine());
    const Vector2 centre{270, kHeight - 330};
    touches.BeginPinch(centre, 100);
    for (int i = 1; i <= 20; ++i) {
        touches.MovePinch(centre, 100 + 20.0f * i);
        Step(1.0 / 60);
    }
    touches.EndPinch();
    for (int i = 0; i < 30; ++i) Step(1.0 / 60);
    ASSERT_LT(view.cameras[0]->orthographicSize, 25.0f) << "the pinch zoomed in";

    // Zone 3 is near the picture's edge: at this zoom it may be off screen, zone 0 is not.
    EXPECT_EQ(Play("tap-diff 0\n"), 0);
    EXPECT_EQ(view.session->FoundDiffCount(), 1);
    EXPECT_TRUE(view.checker->levelData->shapes[0].hasFinded);
    EXPECT_EQ(view.session->missClicks, 0);
}

TEST_F(HeadlessRunnerTutorialTest, TheTutorialsZoneIsFoundThroughItsPointer) {
    ASSERT_TRUE(view.checker->tutorialLogic.Get() && view.checker->tutorialLogic.Get()->InTap()) << "the tap step shows";
    std::string error;
    EXPECT_EQ(Play("tap-diff 0\n", &error), 0) << error;
    EXPECT_TRUE(view.checker->levelData->shapes[0].hasFinded);
    EXPECT_EQ(view.session->FoundDiffCount(), 1);
}

TEST_F(HeadlessRunnerTest, AFailingStepStopsTheScriptAndNamesItsLine) {
    const struct {
        std::string script;
        std::string error;
    } cases[] = {
        {"frames 1\ntap-diff 9", "line 2: the level has 5 zones, no zone 9 (tap-diff 9; open popups: none)"},
        {"wait-for object NoSuchThing", "line 1: no object \"NoSuchThing\": gave up after 0 s (wait-for object NoSuchThing; open popups: none)"},
        {"\npress NoSuchButton", "line 2: no button \"NoSuchButton\" to press: gave up after 0 s (press NoSuchButton; open popups: none)"},
        {"expect-label NoSuchLabel 3", "line 1: no label object \"NoSuchLabel\" (expect-label NoSuchLabel 3; open popups: none)"},
        {"wait-for log never logged", "line 1: no log line with \"never logged\": gave up after 0 s (wait-for log never logged; open popups: none)"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(Play(c.script, &error), 1) << c.script;
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(HeadlessRunnerTest, ALogWaitTakesEachLineOnce) {
    HeadlessRunner runner(world.engine(), [this](double dt) { Step(dt); }, NoWaiting());
    EngineLog::Log("[test] ready");
    const auto twice = HeadlessScript::Parse("wait-for log ready\nwait-for log ready\n");
    EXPECT_EQ(runner.Run(twice.steps), 1);
    EXPECT_EQ(runner.Error().substr(0, 7), "line 2:");

    EngineLog::Log("[test] ready again");
    const auto once = HeadlessScript::Parse("wait-for log ready\nquit\nwait-for log ready");
    EXPECT_EQ(runner.Run(once.steps), 0) << "quit ends the script";
}

TEST_F(HeadlessRunnerTest, LabelsAndSecondsFollowTheGame) {
    ASSERT_NE(view.title, nullptr);
    const std::string title = view.title->VisibleText();
    ASSERT_FALSE(title.empty());
    const double before = world.engine().Time();
    EXPECT_EQ(Play("seconds 2.5\nexpect-label " + view.title->gameObject().Name() + " " + title + "\n"), 0);
    EXPECT_GE(world.engine().Time() - before, 2.5 - 1e-9);
    std::string error;
    EXPECT_EQ(Play("expect-label " + view.title->gameObject().Name() + " not the title", &error), 1);
    EXPECT_NE(error.find("shows \"" + title + "\", not \"not the title\""), std::string::npos) << error;
}

}  // namespace
