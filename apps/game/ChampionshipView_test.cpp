// The championship's popups drawn through the whole front end: the finish popup from a finished
// tournament's reply, its collect button counting the credited prize into the coin label, the
// start popup queued by name at the level session's unlock level, and the place indicator.
#include "apps/game/ChampionshipView.h"

#include "apps/frontend/TestScene.h"
#include "game/app/Currency.h"
#include "game/meta/ChampionshipController.h"
#include "game/meta/LeaderboardController.h"
#include "game/meta/TournamentFinishPopup.h"
#include "game/meta/testing/MetaTestSupport.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace Corvel;
using namespace Corvel::TestScene;
using MetaTesting::Json;

// Half the 1080 x 1920 canvas, so canvas offsets are halved into pixels: 110 units left of the
// middle is 270 - 55 = 215.
constexpr int kWidth = 540, kHeight = 960;
const Rgba kPanel{237, 227, 199}, kCollect{51, 178, 89}, kGold{250, 194, 56}, kUp{51, 178, 89}, kDown{217, 69, 61};

class ChampionshipViewTest : public MetaTesting::MetaTest {
protected:
    // Opens the headless front end on the inherited world before Build adds the scene parts to it.
    // A failed open is reported with EXPECT, since gtest's ASSERT macros cannot be used in a
    // constructor.
    ChampionshipViewTest() {
        std::string error;
        front = OpenHeadless(world.engine(), kWidth, kHeight, error);
        EXPECT_NE(front, nullptr) << error;
        parts = ChampionshipView::Build(world.engine());
        Frames(2);
    }
    // Frame counts stand for stepped time: 30 frames are half a second, however long the test
    // really runs.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) front->Step(1.0 / 60);
    }
    // Steps before it captures, so a following Shows reads the texts of the same last frame as the
    // picture.
    RgbaImage Shot(const std::string& name, int frames = 3) {
        Frames(frames);
        auto image = front->Capture();
        KeepForViewing(image, "Championship-" + name);
        return image;
    }
    std::vector<std::string> Texts() const { return DrawnTexts(*front); }
    // Compares whole labels, so a drawn "120" does not satisfy a search for "2".
    bool Shows(const std::string& text) const {
        const auto texts = Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // Press and release each get a frame of their own, so the front end sees the button go down
    // before it comes up.
    void Click(Vector2 at) {
        front->Input().MouseMove(at);
        front->Input().MouseDown(at);
        Frames(1);
        front->Input().MouseUp(at);
        Frames(1);
    }

    std::unique_ptr<FrontEnd> front;
    ChampionshipView::Parts parts;
};

TEST_F(ChampionshipViewTest, TheFinishPopupShowsThePlaceAndPrizeAndCountsTheCreditedPrizeIn) {
    Currency::Instance()->Set(120);
    // The reply below names place 2 but no prize; the 500 expected on the popup comes from this
    // table.
    LoadPrizes({{1, 1000}, {2, 500}});
    Sent("action.run", "champ.get").back()->Answer(
        "ok", Json(R"({"state":2,"place":2,"timeLeft":3600,"players":[],"infos":[]})"));
    auto shown = Shot("finish", 30);
    EXPECT_TRUE(Shows("The tournament is over"));
    EXPECT_TRUE(Shows("2"));
    EXPECT_TRUE(Shows("500"));
    EXPECT_TRUE(Shows("120"));
    EXPECT_TRUE(Shows("Collect"));
    EXPECT_GT(ShareNear(shown, 200, 680, 140, 20, kCollect, 20), 0.8);  // the collect button
    EXPECT_GT(ShareNear(shown, 60, 300, 30, 30, kPanel, 20), 0.8);

    // Lies inside the strip sampled above for the button's green, x 200 to 340 and y 680 to 700.
    Click({270, 685});
    ASSERT_EQ(Sent("action.run", "champ.finish").size(), 1u);
    Shot("finish-asked", 30);
    EXPECT_TRUE(Shows("120"));  // nothing before the server's answer
    Sent("action.run", "champ.finish").back()->Answer("ok", Json(R"({"reward":500,"place":2})"));
    Frames(45);
    auto counting = Shot("finish-counting", 1);
    // The wallet holds 120 + 500 at once, while the label is still to count up to it.
    EXPECT_EQ(Currency::Instance()->Count(), 620);
    bool between = false;
    // The empty check matters: all_of is true for an empty string, and stoi would then throw.
    for (const auto& text : Texts())
        if (!text.empty() && std::all_of(text.begin(), text.end(), ::isdigit)) {
            const int v = std::stoi(text);
            between = between || (v > 120 && v < 620);
        }
    EXPECT_TRUE(between);
    Shot("finish-counted", 60);
    EXPECT_TRUE(Shows("620"));
    Shot("finish-closed", 90);
    EXPECT_FALSE(Shows("Collect"));
}

TEST_F(ChampionshipViewTest, TheStartPopupOpensByNameAndItsButtonClosesIt) {
    ASSERT_TRUE(PopupManager::Of(world.engine()).IsRegistered("TournamentStartPopup"));
    PopupManager::Of(world.engine()).Enqueue("TournamentStartPopup");
    auto image = Shot("start", 30);
    EXPECT_TRUE(Shows("A new tournament has begun!"));
    EXPECT_GT(ShareNear(image, 220, 470 - 120 - 20, 60, 40, kGold, 40), 0.3);  // the cup
    // The button is 120 pixels, or 240 canvas units, below the screen's middle at (270, 480).
    Click({270, 480 + 120});
    Shot("start-closed", 30);
    EXPECT_FALSE(Shows("A new tournament has begun!"));
    // Checks the manager's own list as well, since a vanished title alone would not show that the
    // popup was taken off.
    EXPECT_TRUE(PopupManager::Of(world.engine()).OnScreen().empty());
}

TEST_F(ChampionshipViewTest, ThePlaceIndicatorShowsTheNewPlaceWithItsArrowAndGoes) {
    // Gives the reply something to compare with: going from 10 to 12 is a worse place, hence the
    // red arrow pointing down.
    parts.leaderboard->UserPlace = 10;
    parts.leaderboard->GetUserPlace();
    Sent("leaderboard.place").back()->Answer("ok", Json(R"({"place":12})"));
    auto down = Shot("indicator-down", 20);
    EXPECT_TRUE(Shows("12"));
    // The arrow, 110 canvas units left of the pill's centre (215, 210): red and pointing down,
    // its wide head under its narrow shaft.
    EXPECT_GT(ShareNear(down, 205, 209, 20, 3, kDown, 40), 0.6);
    // The same 20-pixel strip 13 pixels higher crosses the shaft, so under half of it is red; the
    // 4-pixel strip around x = 215 then shows that the shaft is there.
    EXPECT_LT(ShareNear(down, 205, 196, 20, 3, kDown, 40), 0.5);
    EXPECT_GT(ShareNear(down, 213, 196, 4, 3, kDown, 40), 0.8);
    EXPECT_LT(ShareNear(down, 200, 190, 30, 40, kUp, 40), 0.02);
    // 200 frames are about 3.3 seconds, longer than the 2.5 of INDICATOR_SECONDS.
    Shot("indicator-gone", 200);
    EXPECT_FALSE(Shows("12"));
}

}  // namespace
