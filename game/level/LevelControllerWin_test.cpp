// The level controller from the last find to the way out of the win popup.
#include "game/level/LevelController.h"

#include "backend/api/UserData.h"
#include "game/app/LocaleManager.h"
#include "game/level/testing/LevelSessionScene.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace Corvel;
using Corvel::Testing::LevelSessionTest;

// Records what the controller's events deliver. Tests bind a local instance by address, so they
// remove it from the event before it goes out of scope.
struct Ends {
    std::vector<bool> ended;
    int completed = 0;
    void HandleEnded(bool next) { ended.push_back(next); }
    void HandleComplete() { ++completed; }
};

class LevelWinTest : public LevelSessionTest {
protected:
    // Wins a level of two zones at `visual` and runs on until the win popup is up.
    void Win(int visual) {
        // `visual` is the zero-based index before the win; after it the loader stands at visual +
        // 1, the number the popup shows.
        Start(Squares(2), visual);
        Find(0);
        Find(1);
        // Long enough for the three real-time steps of 0.1 s and the game-time delay of the
        // animation. The animation's end is then sent by hand, and that opens the win popup.
        world_.Advance(1.5);
        Send("DoneAnimEnd");
    }
    // The names pile up over a test, so tests with several wins compare counts from before and
    // after.
    int Opened(const char* name) {
        const auto& names = PopupManager::Of(world_.engine()).OpenedNames();
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }
    int Reports(const char* result) const {
        int n = 0;
        for (const auto& t : Attribution()) n += t.find(result) != std::string::npos ? 1 : 0;
        return n;
    }
};

// Splits the completion by clock: its steps must run at time scale 0, while the animation must not
// start until game time moves again.
TEST_F(LevelWinTest, CompletionStepsGoOnInRealTimeWhileGameTimeStandsStill) {
    Ends ends;
    controller->OnLevelComplete += Corvel::Event<>::Bind<&Ends::HandleComplete>(&ends);
    Start(Squares(2), 4);
    Find(0);
    world_.engine().SetTimeScale(0);
    Find(1);
    EXPECT_TRUE(controller->completeProtection);
    EXPECT_TRUE(controller->isAllHinted);
    EXPECT_EQ(Reports("result=win"), 1);
    EXPECT_EQ(world_.log().Count("addUserProperty gamesWon += 1"), 1u);
    EXPECT_TRUE(controller->InLevel()) << "the second step comes 0.1 s later";

    // Just past the first 0.1 s wait, so the second step has run and the third has not.
    world_.Advance(0.12);
    EXPECT_FALSE(controller->InLevel());
    EXPECT_EQ(ends.completed, 1);
    EXPECT_FALSE(hint->IsInteractable()) << "the play screen's buttons are blocked";
    EXPECT_TRUE(world_.log().Contains("Победа на уровне 5"));
    // Now 0.22 s in all: the third step has moved the loader from index 4 to 5.
    world_.Advance(0.1);
    EXPECT_EQ(loader->VisualLevel, 5) << "the sequencer advanced";
    world_.Advance(3.0);
    EXPECT_FALSE(controller->marksDoneAnim->ActiveSelf()) << "the animation waits on game time";
    world_.engine().SetTimeScale(1);
    world_.Advance(0.9);
    EXPECT_TRUE(controller->marksDoneAnim->ActiveSelf());
    controller->OnLevelComplete.RemoveOwner(&ends);
}

// Index 2 is won, so the text reads 3. The next button must raise one ended event with true, and
// the win popup stays until the shutter's show animation has ended.
TEST_F(LevelWinTest, TheWinPopupNamesTheLevelAndItsNextButtonClosesTheShutterOnce) {
    Ends ends;
    controller->OnLevelEnded += Corvel::Event<bool>::Bind<&Ends::HandleEnded>(&ends);
    Utils::LocaleManager::SetLocaleData("WIN_WINDOW_LEVEL = Level XXX complete!\n");
    Win(2);
    Popup* popup = controller->winPopup.Get();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsVisible());
    auto* win = popup->gameObject().GetComponent<WinPopup>();
    EXPECT_EQ(win->levelText->GetText(), "Level 3 complete!");

    Send("OnNextLevelClick");
    EXPECT_FALSE(win->nextLevelButton->IsInteractable());
    EXPECT_EQ(ends.ended, std::vector<bool>{true});
    ASSERT_NE(loader->shutterPopup.Get(), nullptr);
    Send("ShutterShowAnimEnd");
    EXPECT_FALSE(popup->IsVisible());
    EXPECT_FALSE(loader->InMenu) << "the next level is being loaded";
    // The completion had blocked the play screen's buttons; the next level must release them.
    EXPECT_TRUE(hint->IsInteractable());
    controller->OnLevelEnded.RemoveOwner(&ends);
}

// The win has already sent its report, so leaving through the exit must keep the count at one and
// raise the ended event with false.
TEST_F(LevelWinTest, TheWinPopupsExitGoesToTheStartScreenWithoutASecondReport) {
    Ends ends;
    controller->OnLevelEnded += Corvel::Event<bool>::Bind<&Ends::HandleEnded>(&ends);
    int icons = 0;
    LevelController::Services().ShowIconsLines = [&] { ++icons; };
    Win(2);
    controller->winPopup->gameObject().GetComponent<WinPopup>()->exitButton->Press();
    EXPECT_EQ(icons, 1);
    EXPECT_EQ(ends.ended, std::vector<bool>{false});
    EXPECT_EQ(Reports("lvfn9y"), 1);
    Send("ShutterShowAnimEnd");
    EXPECT_TRUE(controller->startupView->ActiveSelf());
    EXPECT_FALSE(controller->winPopup->IsVisible());
    controller->OnLevelEnded.RemoveOwner(&ends);
}

TEST_F(LevelWinTest, AtMostOneOfChestWheelAndOfferFollowsAWin) {
    // Rows with the wheel on and no chest widget check the offer against the stored count: 4 gives
    // none, 5 gives one. With offers alone the win is added first, so 4 becomes 5 and is enough,
    // while 3 becomes 4 and is not.
    const struct {
        bool chest, chestCarried, chestFull, wheel, canSpin, offers;
        int offersBefore;
        const char* expected;  // the one that opens, or ""
    } cases[] = {
        {true, true, true, true, true, true, 9, ""},             // the full chest opens its own popup
        {true, true, false, true, true, true, 9, "WheelPopup"},  // then the wheel, 2.5 s later
        {true, true, false, true, false, true, 9, "OfferPopup"}, // no spin: the offer
        {true, false, false, true, true, true, 9, "WheelPopup"}, // no chest widget: the wheel at once
        {false, false, false, true, false, true, 4, ""},         // offer checked before its count
        {false, false, false, true, false, true, 5, "OfferPopup"},
        {false, false, false, false, false, true, 4, "OfferPopup"},  // only offers: counted first
        {false, false, false, false, false, true, 3, ""},
    };
    for (const auto& c : cases) {
        switches = {{"winner_chest_enabled", c.chest}, {"wheel_enabled", c.wheel}, {"offers_enabled", c.offers}};
        auto& hooks = LevelController::Services();
        // The hooks refer to the current row, so all four are set again for each case before the
        // win.
        hooks.HasWinChestProgress = [&](Popup&) { return c.chestCarried; };
        hooks.RefreshWinChestProgress = [&](Popup&) { return c.chestFull; };
        hooks.WheelCanSpin = [&] { return c.canSpin; };
        // With a frequency of 1 and a count starting at 0, one win is enough; whether a spin is
        // available then decides the wheel.
        hooks.WheelShowFrequency = [] { return 1; };
        auto* data = UserData::Instance();
        data->wheelLevelsPassed().SetValue(0);
        data->offersLevelsPassed().SetValue(c.offersBefore);
        const int wheels = Opened("WheelPopup"), offers = Opened("OfferPopup");
        Win(2);
        // Runs past the chest's delayed refresh, so a wheel or offer that follows it is counted
        // too.
        world_.Advance(3.0);
        const std::string opened = Opened("WheelPopup") > wheels ? "WheelPopup" : Opened("OfferPopup") > offers ? "OfferPopup" : "";
        EXPECT_EQ(opened, c.expected) << "chest " << c.chest << c.chestCarried << c.chestFull << " wheel " << c.wheel
                                      << c.canSpin << " offers " << c.offersBefore;
        EXPECT_LE(Opened("WheelPopup") - wheels + Opened("OfferPopup") - offers, 1);
        // The cases share one fixture, so popups left open are closed before the next win.
        for (auto* p : world_.engine().FindAllOfType<Popup>(true)) p->Hide(false);
        world_.Advance(0.1);
    }
}

TEST_F(LevelWinTest, TheChestCountsAKeyPerWin) {
    switches["winner_chest_enabled"] = true;
    const int before = UserData::Instance()->chestWinKeysCount();
    Win(2);
    EXPECT_EQ(UserData::Instance()->chestWinKeysCount(), before + 1);
}

TEST_F(LevelWinTest, TheVipOfferComesBeforeTheWinPopupEveryTwentiethLevel) {
    switches["vip_subscription"] = true;
    Win(9);  // level 10 won: never
    EXPECT_EQ(Opened("VIPPopup"), 0);
    EXPECT_NE(controller->winPopup.Get(), nullptr);
    controller->winPopup->Hide(false);
    // Cleared so that the null check after the second win cannot see the first win's popup.
    controller->winPopup.Reset();

    Win(19);  // level 20 won
    ASSERT_EQ(Opened("VIPPopup"), 1);
    EXPECT_EQ(controller->winPopup.Get(), nullptr) << "the win popup waits for the offer to close";
    // Closing the offer is what opens the win popup, with no frame run in between.
    PopupManager::Of(world_.engine()).Find("VIPPopup")->Hide(false);
    EXPECT_NE(controller->winPopup.Get(), nullptr);
}

// Winning index 14 makes the visual level 15 when the canvas is shown. The second win must add no
// log line, because `rated` is already set.
TEST_F(LevelWinTest, TheRateDialogIsOfferedAtLevelFifteenOncePerScreen) {
    Win(14);
    Send("WinCanvasShowned");
    EXPECT_TRUE(controller->rated);
    EXPECT_TRUE(world_.log().Contains("=============ANDROID RATE============="));
    Win(49);
    Send("WinCanvasShowned");
    EXPECT_EQ(world_.log().Count("=============ANDROID RATE============="), 1) << "once per play screen";
}

// Index 10 is compared before the loader advances, so the eleventh win sends the event, and once.
TEST_F(LevelWinTest, TheEleventhLevelsWinSendsLvl12) {
    Win(10);
    const auto calls = recorder_->Texts();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& t) { return t.find("LVL12") != std::string::npos; }), 1);
}

}  // namespace
