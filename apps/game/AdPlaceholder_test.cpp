// The placeholder advertisements drawn through the whole front end while the ad stand-in shows
// them, checked by what their pixels mean.
#include "apps/game/AdPlaceholder.h"

#include "apps/frontend/TestScene.h"
#include "apps/game/GameScenes.h"
#include "apps/game/GameServices.h"
#include "game/app/EventController.h"
#include "game/app/MenuLogic.h"
#include "game/level/LevelController.h"
#include "game/level/LevelTuning.h"
#include "game/services/ATTInit.h"
#include "game/services/BannerAd.h"
#include "platform/engine/World.h"
#include "platform/runtime/Dispatcher.h"
#include "platform/runtime/testing/WaitUntil.h"
#include "platform/sdk/AdMediation.h"
#include "platform/sdk/RecordingAdMediation.h"
#include "platform/sdk/RecordingRemoteConfig.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace Corvel;
using namespace Corvel::TestScene;
using Sdk::AdFormat;

constexpr int kWidth = 540, kHeight = 960;
// The curtain and card are the overlay's own colours in bytes: 0.05, 0.06 and 0.09 times 255 round
// to 13, 15 and 23. A change of colour there has to be repeated here.
const Rgba kScreen{200, 60, 60}, kCurtain{13, 15, 23}, kCard{148, 217, 255}, kHintBlue{61, 120, 217};

// Runs the overlay over a plain coloured screen, so each pixel region can be told apart as screen,
// curtain or card without any game scene loaded.
class AdPlaceholderTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineLog::SetEcho(false);
        Sdk::AdMediation::SetShared(ads);
        std::string error;
        front = OpenHeadless(world.engine(), kWidth, kHeight, error);
        ASSERT_NE(front, nullptr) << error;
        ColouredScreen(world.engine(), kScreen);  // the game under the overlay
        AdPlaceholder::Build(world.engine());
    }
    // The shared mediation outlives the fixture; left in place it would reach into the next test.
    void TearDown() override { Sdk::AdMediation::SetShared(nullptr); }

    // Steps before it captures, because a change in the ad's state reaches the picture through the
    // overlay's LateUpdate and a drawing after it.
    RgbaImage Shot(const std::string& name, int frames = 2) {
        for (int i = 0; i < frames; ++i) front->Step(1.0 / 60);
        auto image = front->Capture();
        KeepForViewing(image, "AdPlaceholder-" + name);
        return image;
    }
    bool Drawn(const std::string& text) const { return Drew(*front, text); }

    // Declared before the front end, which works on this world's engine: members are destroyed in
    // reverse order, so the front end goes first.
    World world;
    std::shared_ptr<Sdk::LocalAdMediation> ads = std::make_shared<Sdk::LocalAdMediation>();
    std::unique_ptr<FrontEnd> front;
};

TEST_F(AdPlaceholderTest, AFullScreenAdCoversTheScreenForItsSecondAndThenLeavesIt) {
    const struct {
        AdFormat format;
        const char* title;
    } cases[] = {{AdFormat::Rewarded, "Rewarded video"}, {AdFormat::Interstitial, "Interstitial"}};
    // Both formats run in one fixture, so the second round's "before" check also proves that the
    // first ad left nothing behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_GT(ShareNear(Shot("before"), 0, 0, kWidth, kHeight, kScreen, 12), 0.99);
        ads->Show(c.format, "unit");
        auto up = Shot(c.title);
        EXPECT_EQ(ShareNear(up, 0, 0, kWidth, kHeight, kScreen, 12), 0.0);  // nothing of the screen shows
        // The window is half the 1080 x 1920 reference, so the 860 x 1000 card covers x 55 to 485
        // and y 230 to 730. Rows 0 to 149 are therefore pure curtain, and the card sample at y 250
        // to 289 lies below the rounded corners and above the play glyph.
        EXPECT_GT(ShareNear(up, 0, 0, kWidth, 150, kCurtain, 12), 0.98);    // the curtain above the card
        EXPECT_GT(ShareNear(up, 80, 250, 380, 40, kCard, 12), 0.95);        // the card's top
        EXPECT_TRUE(Drawn("Advertisement"));
        EXPECT_TRUE(Drawn(c.title));
        world.Advance(1.05);  // the stand-in's second of real time
        auto after = Shot("after");
        EXPECT_GT(ShareNear(after, 0, 0, kWidth, kHeight, kScreen, 12), 0.99);
    }
}

// The strip begins at row 895. Its colour is sampled in the left 60 columns, because the caption's
// box, 380 pixels wide in the middle, starts at x 80.
TEST_F(AdPlaceholderTest, TheBannerIsAStripAlongTheBottomWhileItIsVisible) {
    ads->ShowBanner("banner");
    auto shown = Shot("banner");
    // 130 of the 1920 reference units: 65 pixels along the bottom.
    EXPECT_GT(ShareNear(shown, 0, kHeight - 60, 60, 55, kCard, 12), 0.95);
    // Rows 885 to 892 end just above the strip, so a banner that is too tall fails here.
    EXPECT_GT(ShareNear(shown, 0, kHeight - 75, kWidth, 8, kScreen, 12), 0.99);
    EXPECT_GT(ShareNear(shown, 0, 0, kWidth, kHeight - 70, kScreen, 12), 0.99);
    EXPECT_TRUE(Drawn("Advertisement"));
    ads->HideBanner("banner");
    EXPECT_GT(ShareNear(Shot("banner-hidden"), 0, 0, kWidth, kHeight, kScreen, 12), 0.99);
}

TEST_F(AdPlaceholderTest, WithAnotherAdSdkNothingIsDrawn) {
    ads->ShowBanner("banner");
    ads->Show(AdFormat::Rewarded, "unit");
    Sdk::AdMediation::SetShared(std::make_shared<Sdk::RecordingAdMediation>(std::make_shared<Sdk::Recorder>()));
    EXPECT_GT(ShareNear(Shot("other"), 0, 0, kWidth, kHeight, kScreen, 12), 0.99);
}

// The program's scenes with their advertisements, from the start button to a level that has
// both: the interstitial over the level's start, then the banner under the level.
class ProgramAdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineLog::SetEcho(false);
        EventController::ResetForTesting();
        Sdk::AdMediation::SetShared(ads);
        Sdk::RemoteConfig::SetShared(remote);
        // The answer is scripted before StartAt builds the scenes, so a fetch made by the loader
        // finds it ready to be given after 100 ms.
        remote->ScriptFetch(Sdk::RecordingRemoteConfig::FetchOutcome::Success, {{"brivo_config", ""}, {"is_live", "true"}},
                            std::chrono::milliseconds(100));
        std::string error;
        front = OpenHeadless(world.engine(), kWidth, kHeight, error);
        ASSERT_NE(front, nullptr) << error;
        // Written before StartAt builds the scenes, so they are there from the game's first frame.
        world.prefs().SetInt("tutorial", 1);
        world.prefs().SetInt("policy", 1);
    }
    // Undoes the process-wide state a run leaves behind: the shared SDKs, the tuning source and
    // the static flags. The dispatcher and the remote config are stopped first, before the shared
    // pointers are cleared.
    void TearDown() override {
        Dispatcher::Main().Shutdown();
        remote->Stop();
        Sdk::RemoteConfig::SetShared(nullptr);
        Sdk::AdMediation::SetShared(nullptr);
        LevelTuning::SetSource(nullptr);
        ATTInit::Ready = false;
        MenuLogic::InAd = false;
    }

    // The game from its loader to the menu at the level index given, built in.
    void StartAt(int level) {
        world.prefs().SetInt("currentLevel", level);
        world.prefs().SetInt("trueCurrentLevel", level);
        GameServices::BuildScenes(world.engine());
        // Gives the loader at most 600 frames, ten seconds of game time, and stops as soon as the
        // main scene is active. The assertion after it tells a timeout from an arrival.
        for (int i = 0; i < 600 && world.engine().ActiveScene().Name() != GameScenes::MAIN_SCENE; ++i) Frames(1);
        ASSERT_EQ(world.engine().ActiveScene().Name(), GameScenes::MAIN_SCENE);
        // Another half second of frames lets the menu get under way before a test presses
        // anything.
        Frames(30);
    }
    // After each drawn frame, waits for the remote config's outstanding answers. The wait runs
    // frames of zero length, so answers that take real time can arrive without game time moving
    // on; it gives up after 20 seconds.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            front->Step(1.0 / 60);
            ASSERT_TRUE(Corvel::Testing::WaitUntil([this] { return remote->AnswersDue() == 0; }, std::chrono::seconds(20),
                                                   [this] { world.RunFrame(Seconds(0)); }));
        }
    }
    // Drawn frames until the condition holds, at most `seconds` of game time.
    bool FramesUntil(const std::function<bool()>& condition, double seconds = 20) {
        // The condition is tested before each frame, so one that already holds costs no frame. The
        // default 20 seconds allow 1200 frames, and the return tests once more after the last.
        for (int i = 0; i < static_cast<int>(seconds * 60) && !condition(); ++i) Frames(1);
        return condition();
    }
    bool Press(const std::string& name) { return PressButton(world.engine(), name); }
    bool Playing() {
        auto* level = world.engine().FindFirstOfType<LevelController>();
        // A shutter that is still hiding counts as visible, so this turns true once it has gone;
        // before the level exists the null controller gives false.
        return !PopupVisible(world.engine(), "ShutterPopup") && level && level->InLevel();
    }
    // Captures without stepping, unlike the other fixture's Shot, so callers run Frames first when
    // something has just changed.
    RgbaImage Shot(const std::string& name) {
        auto image = front->Capture();
        KeepForViewing(image, "ProgramAds-" + name);
        return image;
    }
    bool Drawn(const std::string& text) const { return Drew(*front, text); }

    World world;
    std::shared_ptr<Sdk::LocalAdMediation> ads = std::make_shared<Sdk::LocalAdMediation>();
    std::shared_ptr<Sdk::RecordingRemoteConfig> remote =
        std::make_shared<Sdk::RecordingRemoteConfig>(std::make_shared<Sdk::Recorder>(), Clock::Default());
    std::unique_ptr<FrontEnd> front;
};

TEST_F(ProgramAdsTest, TheThirdLevelOpensBehindAnInterstitialAndPlaysAboveTheBanner) {
    // The index counts from zero: 2 is the third level.
    StartAt(2);
    EXPECT_FALSE(ads->BannerVisible()) << "no banner in the menu";
    EXPECT_LT(ShareNear(Shot("menu"), 0, kHeight - 60, kWidth, 55, kCard, 12), 0.5);

    ASSERT_TRUE(Press("Play"));
    ASSERT_TRUE(FramesUntil([&] { return ads->ShowingFormat() == AdFormat::Interstitial; })) << "no interstitial";
    Frames(2);
    auto up = Shot("interstitial");
    EXPECT_GT(ShareNear(up, 0, 0, kWidth, 150, kCurtain, 12), 0.98) << "the curtain over the level";
    EXPECT_GT(ShareNear(up, 80, 250, 380, 40, kCard, 12), 0.95);
    EXPECT_TRUE(Drawn("Interstitial"));
    EXPECT_EQ(world.engine().TimeScale(), 0.0f) << "the level's time stands still under it";

    // Both conditions are needed: the ad can end while the shutter still covers the level.
    ASSERT_TRUE(FramesUntil([&] { return !ads->ShowingFormat() && Playing(); })) << "the level never came";
    Frames(2);
    auto level = Shot("level-with-banner");
    EXPECT_EQ(world.engine().TimeScale(), 1.0f);
    EXPECT_LT(ShareNear(level, 0, 0, kWidth, 150, kCurtain, 12), 0.5) << "the curtain has gone";
    ASSERT_TRUE(ads->BannerVisible());
    EXPECT_TRUE(BannerAd::Instance()->bannerIsShowing);
    // Taken across the full width, caption included: of the 540 x 55 = 29700 pixels, fewer than
    // 1485 may be lettering.
    EXPECT_GT(ShareNear(level, 0, kHeight - 60, kWidth, 55, kCard, 12), 0.95) << "the banner strip along the bottom";
    // The level is drawn smaller about its centre: the hint button stands whole above the strip.
    EXPECT_GT(ShareNear(level, 355, 842, 30, 46, kHintBlue, 20), 0.9) << "the hint button";
    EXPECT_TRUE(Drawn("Hint"));
}

}  // namespace
