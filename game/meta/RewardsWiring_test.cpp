// The wiring of the daily rewards, the wheel and the winner chest into the level session's hooks
// and the A/B settings.
#include "game/meta/RewardsWiring.h"

#include "backend/api/UserData.h"
#include "game/app/Currency.h"
#include "game/app/TestLogic.h"
#include "game/level/LevelController.h"
#include "game/meta/WheelPopup.h"
#include "game/meta/WinnerChestController.h"
#include "game/meta/WinnerChestProgressController.h"
#include "game/services/testing/AdTestSupport.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupTemplate.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace Corvel;

// Connects the wiring for each test, with the winner chest enabled and no coins, and clears it
// again afterwards.
class RewardsWiringTest : public Testing::AdTest {
protected:
    RewardsWiringTest() {
        UseRemoteValues({{"winner_chest_enabled", "true"}});
        RewardsWiring::Connect();
        Currency::Instance()->Set(0);
        world_.RunFrame();
    }
    ~RewardsWiringTest() override {
        // The hooks and targets are static and outlive the fixture, so they are emptied here to
        // keep one test's wiring out of the next.
        LevelController::Services() = {};
        TestLogic::Targets() = {};
    }
    // A key bar under `parent` (a new object when none).
    WinnerChestProgressController& Bar(GameObject* parent) {
        // The parent decides how the bar is treated: under a popup's object it belongs to that
        // popup, while a new object of its own stands for the start screen's.
        auto& o = parent ? GameObject::Create("Bar", parent) : world_.engine().CreateObject("Bar");
        auto& bar = o.AddComponent<WinnerChestProgressController>();
        bar.winnerChestProgressText = &o.AddComponent<Text>();
        bar.showPopupOnFull = true;
        return bar;
    }
};

TEST_F(RewardsWiringTest, TheWheelHooksAnswerFromItsRules) {
    auto& hooks = LevelController::Services();
    ASSERT_TRUE(hooks.WheelShowFrequency && hooks.WheelCanSpin);
    EXPECT_EQ(hooks.WheelShowFrequency(), 3);
    struct Case {
        int coins, adSpins;
        bool canSpin;
    };
    // With 5 ad spins counted none is left, so the coins decide: 0 or 1 is too few and 2 is
    // enough. With 4 counted one ad spin remains, and the wheel can spin without coins.
    for (const auto& c : {Case{0, 5, false}, Case{1, 5, false}, Case{2, 5, true}, Case{0, 4, true}}) {
        SCOPED_TRACE(c.coins * 10 + c.adSpins);
        Currency::Instance()->Set(c.coins);
        UserData::Instance()->wheelAdSpinsCount().SetValue(c.adSpins);
        EXPECT_EQ(hooks.WheelCanSpin(), c.canSpin);
    }
}

TEST_F(RewardsWiringTest, TheChestHooksFindTheWinPopupsBarAndTheStartScreensBar) {
    auto& hooks = LevelController::Services();
    ASSERT_TRUE(hooks.HasWinChestProgress && hooks.RefreshWinChestProgress && hooks.RefreshStartupChest);
    // Two win popups, one with a bar and one without, check that the hooks search only the popup
    // they are given and answer false when it has no bar.
    Popup* withBar = PopupTemplate("WinPopup", [this](Popup& p) { Bar(&p.gameObject()); }).Instantiate();
    Popup* without = PopupTemplate("WinPopup", [](Popup&) {}).Instantiate();
    withBar->Show(false);
    without->Show(false);
    // The frame runs while the key count is still unchanged, so the popup's bar shows 0/5 before
    // the count is raised.
    world_.RunFrame();
    EXPECT_TRUE(hooks.HasWinChestProgress(*withBar));
    EXPECT_FALSE(hooks.HasWinChestProgress(*without));
    EXPECT_FALSE(hooks.RefreshWinChestProgress(*without));

    auto& startBar = Bar(nullptr);
    world_.RunFrame();
    auto* inPopup = withBar->FindFirst<WinnerChestProgressController>();
    // Only the bar outside a popup may follow this change: it goes to 3/5, while the popup's bar
    // keeps its old 0/5, which shows that RefreshStartupChest passed it over.
    UserData::Instance()->chestWinKeysCount(3);
    hooks.RefreshStartupChest();
    EXPECT_EQ(startBar.winnerChestProgressText->GetText(), "3/5");
    EXPECT_EQ(inPopup->winnerChestProgressText->GetText(), "0/5");

    // Five keys of five fill the chest, so the hook not only updates the popup's bar but also
    // returns true.
    UserData::Instance()->chestWinKeysCount(5);
    EXPECT_TRUE(hooks.RefreshWinChestProgress(*withBar));
    EXPECT_EQ(inPopup->winnerChestProgressText->GetText(), "5/5");
}

TEST_F(RewardsWiringTest, TheSettingsReachTheChestTablesAndTheWheelsTuningOnce) {
    auto& targets = TestLogic::Targets();
    ASSERT_TRUE(targets.SetWinnerChestKeys && targets.SetWinnerChestRewards);
    // The lists are read back by position from 0: chest 1 needs the second key count, 2, and chest
    // 0 gives the first reward, 6.
    targets.SetWinnerChestKeys({1, 2});
    targets.SetWinnerChestRewards({6, 7});
    EXPECT_EQ(WinnerChestController::GetChestKeys(1), 2);
    EXPECT_EQ(WinnerChestController::GetChestReward(0), 6);

    // The constructor has connected once already, so this second call checks that the tuning
    // entries are not added again: the list must hold 4 entries, not 8.
    RewardsWiring::Connect();
    const std::pair<std::string, int*> expected[] = {{"wheel_show_frequency", &WheelPopup::SHOW_FREQUENCY},
                                                     {"wheel_price", &WheelPopup::SPIN_PRICE},
                                                     {"wheel_freespin_number", &WheelPopup::AD_SPINS_COUNT},
                                                     {"wheel_freespin_cooldown", &WheelPopup::AD_SPIN_COOLDOWN}};
    ASSERT_EQ(targets.FetchedInts.size(), 4u);
    // The size alone would not show a wrong or doubled entry, so each name is also checked to
    // occur exactly once with its own address.
    for (const auto& entry : expected)
        EXPECT_EQ(std::count(targets.FetchedInts.begin(), targets.FetchedInts.end(), entry), 1) << entry.first;
}

}  // namespace
