// A won level through the wired hooks: the win popup's key bar gets the win's key and, when the
// chest is full, opens the chest; otherwise the wheel follows when it can spin.
#include "game/meta/RewardsWiring.h"

#include "backend/api/UserData.h"
#include "game/level/testing/LevelSessionScene.h"
#include "game/meta/WinnerChestProgressController.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace Corvel;

// Sets up a level session with the reward hooks connected and a win popup that carries a key bar,
// so that a test can win a level and see which popup follows.
class RewardsWinFlowTest : public Testing::LevelSessionTest {
protected:
    RewardsWinFlowTest() {
        UseRemoteValues({{"winner_chest_enabled", "true"}, {"wheel_enabled", "true"}});
        switches = {{"winner_chest_enabled", true}, {"wheel_enabled", true}};
        RewardsWiring::Connect();
        PopupManager::Of(world_.engine()).Register(WinnerChestProgressController::POPUP_NAME,
                                                   [](Popup& p) { p.showDuration = p.hideDuration = 0; });
        controller->winPopupTemplate = PopupTemplate("WinPopup", [](Popup& p) {
            // Zero durations keep the popups' animations out of the time that the test advances.
            p.showDuration = p.hideDuration = 0;
            auto& win = p.gameObject().AddComponent<WinPopup>();
            win.nextLevelButton = &GameObject::Create("Next", &p.gameObject()).AddComponent<Button>();
            win.exitButton = &GameObject::Create("Exit", &p.gameObject()).AddComponent<Button>();
            // The hooks find this bar by searching the win popup for its type; without it
            // HasWinChestProgress would answer false.
            auto& bar = GameObject::Create("KeyBar", &p.gameObject()).AddComponent<WinnerChestProgressController>();
            bar.winnerChestProgressText = &bar.gameObject().AddComponent<Text>();
            bar.showPopupOnFull = true;
        });
    }
    // Starts a level with two squares and finds both, then sends the end of the finishing
    // animation between two stretches of time, so that the win popup and whatever follows it can
    // open.
    void Win() {
        Start(Squares(2), 2);
        Find(0);
        Find(1);
        world_.Advance(1.5);
        Send("DoneAnimEnd");
        world_.Advance(3.0);
    }
    int Opened(const char* name) {
        const auto& names = PopupManager::Of(world_.engine()).OpenedNames();
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }
};

TEST_F(RewardsWinFlowTest, TheWinsKeyFillsTheChestOrTheWheelFollows) {
    struct Case {
        int keys, coins;
        const char* opened;  // or ""
    };
    // With 4 keys the win brings the fifth and the chest opens, though 2 coins would also pay for
    // the wheel. With 0 keys the bar shows 1/5, so the wheel opens with 2 coins, and nothing opens
    // with 1.
    for (const auto& c : {Case{4, 2, WinnerChestProgressController::POPUP_NAME}, Case{0, 2, "WheelPopup"}, Case{0, 1, ""}}) {
        SCOPED_TRACE(c.keys * 10 + c.coins);
        auto* data = UserData::Instance();
        data->chestWinCount(0);
        data->chestWinKeysCount(c.keys);
        // Two levels count as passed before this win, just under the show frequency of 3 that the
        // wiring test expects.
        data->wheelLevelsPassed().SetValue(2);
        data->wheelAdSpinsCount().SetValue(5);  // no ad spins left: the coins decide
        Currency::Instance()->Set(c.coins);
        // The list of opened names can still hold those of earlier cases, so the counts before and
        // after the win are compared instead of looking for a name.
        const int chests = Opened(WinnerChestProgressController::POPUP_NAME), wheels = Opened("WheelPopup");
        Win();
        auto* bar = controller->winPopup->FindFirst<WinnerChestProgressController>();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->winnerChestProgressText->GetText(), std::to_string(c.keys + 1) + "/5");
        const std::string opened = Opened(WinnerChestProgressController::POPUP_NAME) > chests ? WinnerChestProgressController::POPUP_NAME
                                   : Opened("WheelPopup") > wheels                         ? "WheelPopup"
                                                                                           : "";
        EXPECT_EQ(opened, c.opened);
        // Popups left from this case are hidden, and given a moment to go, before the next one
        // starts.
        for (auto* p : world_.engine().FindAllOfType<Popup>(true)) p->Hide(false);
        world_.Advance(0.1);
    }
}

}  // namespace
