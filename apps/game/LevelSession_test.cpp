// Levels played through the window's UI model as a player plays them: taps at picture
// coordinates, buttons pressed by name, on the built-in levels; the win popup and a level being
// played checked by their pixels.
#include "apps/game/LevelView.h"

#include "apps/game/GameServices.h"

#include "apps/frontend/TestScene.h"
#include "game/app/Currency.h"
#include "game/level/LevelTuning.h"
#include "game/level/WinPopup.h"
#include "game/services/ATTInit.h"
#include "platform/ui/LineRenderer.h"
#include "platform/engine/World.h"
#include "platform/sdk/AdMediation.h"
#include "platform/ui/Popup.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <cmath>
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
const Rgba kOutlinePx{77, 242, 102};  // the found outline's green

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
        ATTInit::Ready = false;
    }
    void Open() {
        std::string error;
        front = OpenHeadless(world.engine(), kWidth, kHeight, error);
        ASSERT_NE(front, nullptr) << error;
        // The loader scene's consent gate, which the advertisements wait for.
        world.engine().CreateObject("Consent").AddComponent<ATTInit>();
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
    bool Press(const std::string& name) { return PressButton(world.engine(), name); }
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
    bool Playing() { return !PopupVisible(world.engine(), "ShutterPopup") && view.session->InLevel(); }
    void WaitForLevel() { ASSERT_TRUE(RunUntil([&] { return Playing(); })) << "no level started"; }
    void RunOutOfTime() {
        ASSERT_TRUE(RunUntil([&] { return Shown("TimeoutPopup") != nullptr; }, 400)) << "no time-out";
    }
    // The share of zone k's outline on picture p drawn where its line runs: of the midpoints of the
    // outline's segments, those with outline colour around them (at `zoom` about the view's centre).
    double OutlineShare(const RgbaImage& image, int k, int p, float zoom = 1) {
        auto* mark = view.marks->marks.at(static_cast<std::size_t>(2 * k + p)).Get();
        if (!mark) return 0;
        const auto& points = mark->GetComponent<LineRenderer>()->Positions();
        if (points.size() < 2) return 0;
        int drawn = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Vector2 a = points[i], b = points[(i + 1) % points.size()];
            const int x = static_cast<int>(std::lround(kCentreX + (a.x + b.x) / 2 * kUnit * zoom));
            const int y = static_cast<int>(std::lround(kPictureY[p] - (a.y + b.y) / 2 * kUnit * zoom));
            drawn += ShareNear(image, x - 2, y - 2, 5, 5, kOutlinePx, 60) > 0.2 ? 1 : 0;
        }
        return static_cast<double>(drawn) / static_cast<double>(points.size());
    }
    // The flight particles of hints under way.
    int Flights() {
        int n = 0;
        for (auto* c : view.pictures[0]->gameObject().Parent()->Children()) n += c->Name() == "HintParticle" ? 1 : 0;
        return n;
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

    ASSERT_EQ(view.marks->marks.size(), 10u);
    const auto before = Shot("before");
    for (int p : {0, 1}) EXPECT_LT(OutlineShare(before, 0, p), 0.3) << p;

    Tap(0, 20, 20);  // on no zone
    EXPECT_EQ(session.missClicks, 1);
    Frames(1);
    EXPECT_EQ(session.timeText->GetText(), "1:29");
    TapZone(1, 0);
    EXPECT_EQ(session.FoundDiffCount(), 1);

    // A hint: a coin goes, a particle flies to zone 1 on each picture, and only it can be found
    // until it is.
    Currency::Instance()->Set(3);
    ASSERT_TRUE(Press("HintButton"));
    EXPECT_EQ(Currency::Instance()->Count(), 2);
    EXPECT_TRUE(session.levelData->shapes[1].hinted);
    EXPECT_EQ(Flights(), 4) << "flying and destination, for each picture";
    TapZone(0, 2);
    Tap(0, 20, 20);
    EXPECT_EQ(session.FoundDiffCount(), 1) << "locked to the hinted zone";
    EXPECT_EQ(session.missClicks, 1);
    TapZone(0, 1);
    EXPECT_EQ(session.FoundDiffCount(), 2);
    EXPECT_FALSE(view.checker->isLocked);

    const auto playing = Shot("playing");
    // The two found zones outlined on both pictures, in the filmed world; the others not.
    for (int p : {0, 1}) {
        SCOPED_TRACE(p);
        EXPECT_GT(OutlineShare(playing, 0, p), 0.8);
        EXPECT_GT(OutlineShare(playing, 1, p), 0.8);
        EXPECT_LT(OutlineShare(playing, 2, p), 0.3);
        EXPECT_TRUE(view.marks->marks[static_cast<std::size_t>(2 + p)]->IsClicked());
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
    // Its outline is filmed with the pictures: drawn zoomed on both.
    const auto zoomed = Shot("zoomed-found");
    for (int p : {0, 1}) EXPECT_GT(OutlineShare(zoomed, 4, p, 2), 0.8) << p;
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
    // The medal (100 pixels across about (270, 360)): a pale star in the middle of a round gold face.
    EXPECT_GT(ShareNear(win, 265, 355, 10, 10, {255, 245, 199}, 25), 0.9) << "the medal's star";
    EXPECT_GT(ShareNear(win, 229, 357, 6, 6, {250, 194, 56}, 30), 0.9) << "the medal's face";
    EXPECT_LT(ShareNear(win, 222, 312, 6, 6, {250, 194, 56}, 60), 0.1) << "the medal is round";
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

// The first level with the tutorial still to come, as the switches choose its steps: the tap
// step, the zoom step when "picture_zoom" is on, the hint step (its prompt as "tutorial_usehint"
// chooses), then the level played on to its win.
struct TutorialCase {
    const char* name;
    bool pictureZoom, useHint;
};

class TutorialScenario : public LevelSessionScenario, public ::testing::WithParamInterface<TutorialCase> {
protected:
    void SetUp() override {
        LevelSessionScenario::SetUp();
        world.prefs().SetInt("tutorial", 0);
        switches["picture_zoom"] = GetParam().pictureZoom;
        switches["tutorial_usehint"] = GetParam().useHint;
    }
    GameObject* Step(const char* name) {
        GameObject* found = nullptr;
        for (auto* o : world.engine().FindAllOfType<RectTransform>())
            if (o->gameObject().Name() == name) found = &o->gameObject();
        return found;
    }
    // The centre of an element on the window (y down).
    static Vector2 WindowCentre(GameObject& o) {
        const ScreenRect r = o.GetComponent<RectTransform>()->GetScreenRect();
        return {(r.xMin + r.xMax) / 2, kHeight - (r.yMin + r.yMax) / 2};
    }
    // The band of a tutorial ring (150 canvas units across, 75 pixels) just inside its top.
    static double RingAt(const RgbaImage& image, Vector2 centre) {
        const int x = static_cast<int>(std::lround(centre.x)), y = static_cast<int>(std::lround(centre.y));
        return ShareNear(image, x - 3, y - 36, 6, 4, {255, 214, 64}, 40);
    }
    void Click(Vector2 at) {
        front->Input().MouseMove(at);
        front->Input().MouseDown(at);
        Frames(1);
        front->Input().MouseUp(at);
        Frames(1);
    }
};

TEST_P(TutorialScenario, TheFirstLevelTeachesTheGameThenPlaysOnToItsWin) {
    const TutorialCase c = GetParam();
    Open();
    ASSERT_TRUE(Press("Play"));
    ASSERT_TRUE(RunUntil([&] { return view.tutorial->InTap(); })) << "no tap step";
    LevelController& session = *view.session;
    ASSERT_TRUE(RunUntil([&] { return Playing(); }));
    EXPECT_TRUE(view.tutorial->InTutorial());

    // ---- the tap step: a ring over zone 0 on each picture; the cover takes every other tap.
    GameObject* pointer = Step("TutorialTap");
    ASSERT_NE(pointer, nullptr);
    const auto tap = Shot("tutorial-tap");
    const Vector2 z0 = Zone(0);
    for (int p : {0, 1}) {
        SCOPED_TRACE(p);
        const Vector2 ring = WindowCentre(*pointer->Find(p == 0 ? "Picture1" : "Picture2"));
        EXPECT_NEAR(ring.x, kCentreX + (z0.x - 400) * kUnit, 1.5);
        EXPECT_NEAR(ring.y, kPictureY[p] + (z0.y - 250) * kUnit, 1.5);
        EXPECT_GT(RingAt(tap, ring), 0.8);
    }
    const float time = session.timeRemaining;
    Tap(0, 20, 20);
    EXPECT_EQ(session.missClicks, 0) << "the cover took the tap";
    Run(5);
    EXPECT_FLOAT_EQ(session.timeRemaining, time) << "the countdown stands";
    TapZone(1, 0);
    EXPECT_FALSE(view.tutorial->InTap());
    GameObject* effect = view.pictures[1]->gameObject().Find("FoundEffect");
    ASSERT_NE(effect, nullptr) << "the found effect shows on the tapped picture";
    EXPECT_NEAR(effect->transform().localPosition.x, z0.x - 400, 0.5);
    EXPECT_NEAR(effect->transform().localPosition.y, 250 - z0.y, 0.5);
    EXPECT_EQ(session.FoundDiffCount(), 1);
    EXPECT_TRUE(session.levelData->shapes[0].hasFinded);
    EXPECT_TRUE(view.marks->marks[0]->IsClicked());
    EXPECT_EQ(session.levelProcess.levelProcessInfo[0].zoneInd, -1) << "the tutorial's find writes no record";
    EXPECT_EQ(Step("TutorialTap"), nullptr);

    // ---- the zoom step: the hint button is held; a tap on the pictures ends it 1.5 s later.
    if (c.pictureZoom) {
        ASSERT_NE(Step("TutorialZoom"), nullptr);
        EXPECT_EQ(Step(c.useHint ? "TutorialHint" : "TutorialHintV2"), nullptr);
        Frames(1);
        EXPECT_FALSE(view.hintButton->interactable);
        Tap(0, 20, 20);
        EXPECT_EQ(session.missClicks, 0) << "no miss during the zoom step";
        ASSERT_TRUE(RunUntil([&] { return Step("TutorialZoom") == nullptr; }, 3));
        EXPECT_FALSE(view.tutorial->InZoom());
    } else {
        EXPECT_EQ(Step("TutorialZoom"), nullptr);
    }

    // ---- the hint step: a ring over the hint button; its press hints the next zone for free.
    GameObject* prompt = Step(c.useHint ? "TutorialHint" : "TutorialHintV2");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(Step(c.useHint ? "TutorialHintV2" : "TutorialHint"), nullptr);
    EXPECT_EQ(view.tutorial->InTutorial(), c.useHint);
    EXPECT_EQ(world.prefs().GetInt("tutorial"), c.useHint ? 0 : 1);
    const auto hintShot = Shot("tutorial-hint");
    const Vector2 ring = WindowCentre(*prompt->Find("Hint"));
    const Vector2 button = WindowCentre(view.hintButton->gameObject());
    EXPECT_NEAR(ring.x, button.x, 1.5);
    EXPECT_NEAR(ring.y, button.y, 1.5);
    EXPECT_GT(RingAt(hintShot, ring), 0.8);
    const int coins = Currency::Instance()->Count();
    Click(ring);
    EXPECT_EQ(Step(c.useHint ? "TutorialHint" : "TutorialHintV2"), nullptr);
    EXPECT_FALSE(view.tutorial->InTutorial());
    EXPECT_EQ(world.prefs().GetInt("tutorial"), 1);
    EXPECT_TRUE(session.levelData->shapes[1].hinted);
    EXPECT_EQ(session.hintsUsed, 0) << "the tutorial's hint is not counted";
    EXPECT_EQ(Currency::Instance()->Count(), coins) << "free unless the coin switch is on";
    EXPECT_EQ(Flights(), 4);

    // ---- the normal level: the countdown runs; the hinted zone, then the rest, win it.
    Run(2);
    EXPECT_LT(session.timeRemaining, time);
    EXPECT_TRUE(view.hintButton->interactable);
    TapZone(0, 2);
    EXPECT_EQ(session.FoundDiffCount(), 1) << "locked to the hinted zone";
    for (int k : {1, 2, 3, 4}) TapZone(k % 2, k);
    EXPECT_EQ(session.FoundDiffCount(), 5);
    ASSERT_TRUE(RunUntil([&] { return Shown("WinPopup") != nullptr; }));
    EXPECT_EQ(world.prefs().GetInt("currentLevel"), 1);
    EXPECT_EQ(Step("TutorialTap"), nullptr) << "no tutorial left behind";
}

INSTANTIATE_TEST_SUITE_P(Switches, TutorialScenario,
                         ::testing::Values(TutorialCase{"TapThenHint", false, true},
                                           TutorialCase{"TapZoomHint", true, true},
                                           TutorialCase{"TapZoomThenFreeHint", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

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

// Past the built-in levels with no content host: the disconnect popup; its close button goes
// back to the start screen at once, with no shutter left over the menu.
TEST_F(LevelSessionScenario, ClosingTheDisconnectPopupReturnsToTheStartScreen) {
    world.prefs().SetInt("policy", 1);
    world.prefs().SetInt("currentLevel", 3);
    world.prefs().SetInt("trueCurrentLevel", 3);
    Open();
    ASSERT_TRUE(Press("Play"));
    ASSERT_TRUE(RunUntil([&] { return Shown("DisconnectPopup") != nullptr; }, 60)) << "no disconnect popup";
    ASSERT_TRUE(Press("Second"));
    Run(1.0);
    EXPECT_EQ(Shown("DisconnectPopup"), nullptr);
    EXPECT_EQ(Shown("ShutterPopup"), nullptr);
    EXPECT_TRUE(view.playButton->gameObject().ActiveInHierarchy()) << "the start screen is back";
    EXPECT_TRUE(view.loader->InMenu);
    EXPECT_FALSE(view.session->InLevel());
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
