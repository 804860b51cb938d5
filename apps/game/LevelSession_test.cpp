// Levels played through the window's UI model as a player plays them: taps at picture
// coordinates, buttons pressed by name, on the built-in levels; the win popup and a level being
// played checked by their pixels.
#include "apps/game/LevelView.h"

#include "apps/game/GameServices.h"

#include "apps/frontend/TestScene.h"
#include "game/app/Currency.h"
#include "game/level/LevelTuning.h"
#include "game/level/WinPopup.h"
#include "platform/engine/World.h"
#include "platform/sdk/AdMediation.h"
#include "platform/ui/Popup.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace Corvel;
using namespace Corvel::TestScene;

// 540 x 960 pixels: a picture unit is 0.6 pixels unzoomed; picture 1's centre is at (270, 330),
// picture 2's at (270, 660) (window y down, as the picture file's y).
constexpr int kWidth = 540, kHeight = 960;
constexpr float kCentreX = 270, kPictureY[2] = {330, 660};
constexpr float kUnit = 0.5f * LevelView::VIEW_SCALE;

class LevelSessionScenario : public ::testing::Test {
protected:
    void SetUp() override {
        EngineLog::SetEcho(false);
        LevelTuning::SetSource([this](std::string_view key, bool d) {
            auto it = switches.find(std::string(key));
            return it == switches.end() ? d : it->second;
        });
        world.prefs().SetInt("tutorial", 1);
    }
    void TearDown() override {
        LevelTuning::SetSource(nullptr);
        LevelController::Services() = {};
    }
    void Open() {
        std::string error;
        front = OpenHeadless(world.engine(), kWidth, kHeight, error);
        ASSERT_NE(front, nullptr) << error;
        GameServices::Add(world.engine());
        view = LevelView::Build(world.engine());
        Frames(2);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) front->Step(1.0 / 60);
    }
    // Frames without drawing, for the long waits of the countdown.
    void Run(double seconds) { world.Advance(seconds); }
    bool RunUntil(const std::function<bool()>& condition, double limit = 10) { return world.RunUntil(condition, limit); }

    // The newest active button of that name on screen; pressed as a finger would.
    bool Press(const std::string& name) {
        Button* found = nullptr;
        for (auto* b : world.engine().FindAllOfType<Button>())
            if (b->gameObject().Name() == name && b->gameObject().ActiveInHierarchy()) found = b;
        return found && found->Press();
    }
    Popup* Shown(const std::string& templateName) {
        for (auto* p : world.engine().FindAllOfType<Popup>(true))
            if (p->TemplateName() == templateName && p->State() == PopupState::Shown) return p;
        return nullptr;
    }
    // A tap on picture `picture` at a point of the picture file (y down), at 100 % zoom, or at
    // `zoom` about the view's centre.
    void Tap(int picture, float fileX, float fileY, float zoom = 1) {
        const Vector2 at{kCentreX + (fileX - 400) * kUnit * zoom, kPictureY[picture] + (fileY - 250) * kUnit * zoom};
        front->Input().MouseDown(at);
        Frames(1);
        front->Input().MouseUp(at);
        Frames(1);
    }
    // The centre of zone k's box in the running level.
    Vector2 Zone(int k) const {
        const Shape& s = view.session->levelData->shapes[static_cast<std::size_t>(k)];
        return {static_cast<float>(s.x) + static_cast<float>(s.width) / 2, static_cast<float>(s.y) + static_cast<float>(s.height) / 2};
    }
    void TapZone(int picture, int k) { Tap(picture, Zone(k).x, Zone(k).y); }
    // The level runs and the shutter has gone (its hide animation too).
    bool Playing() {
        for (auto* p : world.engine().FindAllOfType<Popup>(true))
            if (p->TemplateName() == "ShutterPopup" && p->IsVisible()) return false;
        return view.session->InLevel();
    }
    void WaitForLevel() { ASSERT_TRUE(RunUntil([&] { return Playing(); })) << "no level started"; }
    void RunOutOfTime() {
        ASSERT_TRUE(RunUntil([&] { return Shown("TimeoutPopup") != nullptr; }, 400)) << "no time-out";
    }
    RgbaImage Shot(const char* name) {
        Frames(2);
        auto image = front->Capture();
        KeepForViewing(image, std::string("LevelSession-") + name);
        return image;
    }

    std::map<std::string, bool> switches{{"picture_zoom", true}};
    LogCapture log;
    World world;
    std::unique_ptr<FrontEnd> front;
    LevelView view;
};

TEST_F(LevelSessionScenario, TheFirstLevelPlayedToItsWinAndOnToTheNextLevel) {
    Open();
    ASSERT_TRUE(Press("Play"));
    WaitForLevel();
    LevelController& session = *view.session;
    ASSERT_EQ(session.ShapeCount(), 5);
    EXPECT_NEAR(session.timeRemaining, 120, 0.5) << "five zones: two minutes";
    EXPECT_EQ(view.title->GetText(), "Level 1");

    Tap(0, 20, 20);  // on no zone
    EXPECT_EQ(session.missClicks, 1);
    Frames(1);
    EXPECT_EQ(session.timeText->GetText(), "1:29");
    TapZone(1, 0);
    EXPECT_EQ(session.FoundDiffCount(), 1);

    // A hint: a coin goes, zone 1 is ringed, and only it can be found until it is.
    Currency::Instance()->Set(3);
    ASSERT_TRUE(Press("HintButton"));
    EXPECT_EQ(Currency::Instance()->Count(), 2);
    EXPECT_TRUE(session.levelData->shapes[1].hinted);
    EXPECT_EQ(view.marks->RingCount(), 4u);
    TapZone(0, 2);
    Tap(0, 20, 20);
    EXPECT_EQ(session.FoundDiffCount(), 1) << "locked to the hinted zone";
    EXPECT_EQ(session.missClicks, 1);
    TapZone(0, 1);
    EXPECT_EQ(session.FoundDiffCount(), 2);
    EXPECT_FALSE(view.checker->isLocked);

    const auto playing = Shot("playing");
    // Two found zones ringed green on both pictures; the second slot lit.
    for (int picture : {0, 1}) {
        const Vector2 z = Zone(0);
        const Shape& s = session.levelData->shapes[0];
        const int left = static_cast<int>(kCentreX + (static_cast<float>(s.x) - 8 - 400) * kUnit);
        EXPECT_GT(ShareNear(playing, left - 3, static_cast<int>(kPictureY[picture] + (z.y - 250) * kUnit) - 4, 6, 8,
                            {77, 242, 102}, 60),
                  0.3)
            << picture;
    }

    // Zoomed to 200 % about the centre, a tap still lands on its zone.
    front->Input().MouseMove({kCentreX, kPictureY[0]});
    front->Input().Wheel({kCentreX, kPictureY[0]}, 20);
    ASSERT_TRUE(RunUntil([&] {
        front->Step(1.0 / 60);
        return view.scaler->scale == 2;
    }));
    Frames(60);
    const Vector2 z4 = Zone(4);
    Tap(0, z4.x, z4.y, 2);
    EXPECT_EQ(session.FoundDiffCount(), 3);
    front->Input().Wheel({kCentreX, kPictureY[0]}, -20);
    ASSERT_TRUE(RunUntil([&] {
        front->Step(1.0 / 60);
        return view.scaler->scale == 1;
    }));
    Frames(60);

    TapZone(1, 2);
    TapZone(0, 3);
    EXPECT_EQ(session.FoundDiffCount(), 5);
    ASSERT_TRUE(RunUntil([&] { return Shown("WinPopup") != nullptr; }));
    EXPECT_EQ(view.loader->VisualLevel, 1);
    EXPECT_EQ(world.prefs().GetInt("currentLevel"), 1);
    EXPECT_EQ(Shown("WinPopup")->gameObject().GetComponent<WinPopup>()->levelText->GetText(), "Level 1 complete!");

    const auto win = Shot("win");
    // The dimmed screen, the panel in the middle, the green next button and the gold medal.
    EXPECT_GT(ShareNear(win, 60, 300, 140, 40, {237, 227, 199}, 30), 0.9) << "the panel";
    EXPECT_GT(ShareNear(win, 130, 575, 60, 20, {51, 179, 89}, 40), 0.8) << "the next button";
    EXPECT_GT(ShareNear(win, 250, 340, 40, 40, {250, 194, 56}, 40), 0.8) << "the medal";
    EXPECT_GT(ShareNear(win, 90, 440, 360, 40, {41, 46, 61}, 40), 0.08) << "the level's text";
    EXPECT_LT(ShareNear(win, 10, 400, 30, 30, {28, 38, 56}, 10), 0.2) << "the background is dimmed";

    ASSERT_TRUE(Press("Next"));
    // The second level: the terms popup holds it until accepted, once.
    ASSERT_TRUE(RunUntil([&] { return Shown("PolicyPopup") != nullptr; }));
    EXPECT_EQ(Shown("WinPopup"), nullptr);
    EXPECT_EQ(view.title->GetText(), "Level 2");
    EXPECT_FALSE(session.InLevel());
    ASSERT_TRUE(Press("Accept"));
    EXPECT_EQ(world.prefs().GetInt("policy"), 1);
    WaitForLevel();
    EXPECT_EQ(session.ShapeCount(), 7);
    EXPECT_NEAR(session.timeRemaining, 180, 0.5) << "seven zones: three minutes";
}

TEST_F(LevelSessionScenario, OutOfTimeThenExtraTimeThenASkip) {
    world.prefs().SetInt("policy", 1);
    Open();
    ASSERT_TRUE(Press("Play"));
    WaitForLevel();
    LevelController& session = *view.session;
    RunOutOfTime();
    EXPECT_EQ(session.timeText->GetText(), "0:00");
    ASSERT_TRUE(Press("ExtraTime"));  // an advertisement, then 60 s more
    ASSERT_TRUE(RunUntil([&] { return Shown("TimeoutPopup") == nullptr; }));
    EXPECT_EQ(session.boostersUsed, 1);
    Frames(1);
    EXPECT_EQ(session.timeText->GetText(), "0:59");

    RunOutOfTime();
    Currency::Instance()->Set(2);
    ASSERT_TRUE(Press("Skip"));
    EXPECT_EQ(Currency::Instance()->Count(), 0);
    EXPECT_EQ(view.loader->VisualLevel, 1);
    // A tap while the shutter closes counts nothing.
    const int misses = session.missClicks;
    Tap(0, 20, 20);
    EXPECT_EQ(session.missClicks, misses);
    WaitForLevel();
    EXPECT_EQ(view.title->GetText(), "Level 2");
    EXPECT_EQ(session.FoundDiffCount(), 0);
}

TEST_F(LevelSessionScenario, TheTermsPopupIsAcceptedOnceAndNeverShownAgain) {
    world.prefs().SetInt("currentLevel", 1);
    world.prefs().SetInt("trueCurrentLevel", 1);
    Open();
    ASSERT_TRUE(Press("Play"));
    ASSERT_TRUE(RunUntil([&] { return Shown("PolicyPopup") != nullptr; }));
    ASSERT_TRUE(Press("Read"));
    EXPECT_EQ(world.device().OpenedUrls().size(), 1u);
    ASSERT_TRUE(Press("Accept"));
    WaitForLevel();
    RunOutOfTime();
    ASSERT_TRUE(Press("Retry"));  // the same level again
    WaitForLevel();
    Run(1.0);
    EXPECT_EQ(Shown("PolicyPopup"), nullptr);
    int made = 0;
    for (auto* p : world.engine().FindAllOfType<Popup>(true)) made += p->TemplateName() == "PolicyPopup" ? 1 : 0;
    EXPECT_EQ(made, 1);
}

TEST_F(LevelSessionScenario, TheRemoveAdsOfferDeclinedStaysAwayUntilItsPeriodComesRound) {
    // In test mode the offer comes from the sixth level on, then every sixth once declined.
    switches["test_mode"] = true;
    world.prefs().SetInt("policy", 1);
    world.prefs().SetInt("currentLevel", 5);
    world.prefs().SetInt("trueCurrentLevel", 0);
    std::vector<std::string> bought;
    Open();
    LevelController::Services().BuyProduct = [&](const std::string& id, const std::string& where) {
        bought.push_back(id + " " + where);
    };
    ASSERT_TRUE(Press("Play"));
    ASSERT_TRUE(RunUntil([&] { return Shown("PurchasePopup") != nullptr; }));
    EXPECT_FALSE(view.session->InLevel());
    ASSERT_TRUE(Press("Decline"));
    EXPECT_EQ(world.prefs().GetInt("purchaseDeclined"), 1);
    EXPECT_TRUE(bought.empty());
    WaitForLevel();

    RunOutOfTime();
    Currency::Instance()->Set(2);
    ASSERT_TRUE(Press("Skip"));  // on to the seventh level: declined, so no offer
    WaitForLevel();
    Run(1.0);
    EXPECT_EQ(Shown("PurchasePopup"), nullptr);
    EXPECT_EQ(view.loader->VisualLevel, 6);
}

}  // namespace
