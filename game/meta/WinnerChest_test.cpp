// The winner chest: its tables, the key bar widget and the chest popup with its doubling and
// its single payout.
#include "game/meta/WinnerChestController.h"
#include "game/meta/WinnerChestPopup.h"
#include "game/meta/WinnerChestProgressController.h"

#include "backend/api/BrivoApi.h"
#include "backend/api/UserData.h"
#include "backend/api/testing/ApiTestSupport.h"
#include "backend/record/BrivoObject.h"
#include "backend/session/BrivoCommunicator.h"
#include "game/app/Currency.h"
#include "game/services/RewardedAd.h"
#include "game/services/testing/AdTestSupport.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Corvel;

TEST(WinnerChestTables, ChestsGetDearerUpToTheLastEntryAndANegativeCountIsTheFirstChest) {
    struct Case {
        int count;
        int index, keys, reward;
    };
    // Counts outside the table are clamped to its ends: -3 gives index 0 (5 keys, 2 coins) and 9
    // gives index 5 (30 keys, 5 coins).
    for (const auto& c : {Case{-3, 0, 5, 2}, Case{0, 0, 5, 2}, Case{1, 1, 7, 3}, Case{4, 4, 20, 4}, Case{5, 5, 30, 5},
                          Case{9, 5, 30, 5}}) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(WinnerChestController::GetChestIndex(c.count), c.index);
        EXPECT_EQ(WinnerChestController::GetChestKeys(WinnerChestController::GetChestIndex(c.count)), c.keys);
        EXPECT_EQ(WinnerChestController::GetChestReward(WinnerChestController::GetChestIndex(c.count)), c.reward);
    }
    // The clamping belongs to GetChestIndex alone: a raw index of -1 gives 0 keys and 0 coins, not
    // the first chest's values.
    EXPECT_EQ(WinnerChestController::GetChestKeys(-1), 0);
    EXPECT_EQ(WinnerChestController::GetChestReward(-1), 0);
}

TEST(WinnerChestTables, TablesThatCannotWorkAreIgnored) {
    // Copies, not references, so the comparison after the refused calls is with the values from
    // before them.
    const std::vector<int> keys = WinnerChestController::Keys, rewards = WinnerChestController::Rewards;
    WinnerChestController::SetKeys({});
    // One bad entry refuses the whole table: the 0 here discards the 3 and the 4 too, as the -2
    // below discards the 1.
    WinnerChestController::SetKeys({3, 0, 4});
    WinnerChestController::SetRewards({});
    WinnerChestController::SetRewards({1, -2});
    EXPECT_EQ(WinnerChestController::Keys, keys);
    EXPECT_EQ(WinnerChestController::Rewards, rewards);
    WinnerChestController::SetKeys({2, 3});
    // A reward of 0 is accepted although a key count of 0 is not.
    WinnerChestController::SetRewards({0, 9});
    EXPECT_EQ(WinnerChestController::Keys, (std::vector<int>{2, 3}));
    // Index 7 is past the end of the two-entry table, so the last reward, 9, is used.
    EXPECT_EQ(WinnerChestController::GetChestReward(7), 9);
}

// Fixture with the chest switched on, a rewarded ad service and a wallet of 10 coins, so an
// expected wallet is 10 plus the reward. Payouts are collected in paid as "location value", which
// shows both how many there were and how large.
class WinnerChestTest : public Testing::AdTest {
protected:
    WinnerChestTest() {
        UseRemoteValues({{"winner_chest_enabled", "true"}});
        rewarded = &world_.engine().CreateObject("Rewarded").AddComponent<RewardedAd>();
        rewarded->Init();
        Currency::Instance()->Set(10);
        Currency::Targets().CastCurrencyIncreased = [this](const std::string& location, int value) {
            paid.push_back(location + " " + std::to_string(value));
        };
        PopupManager::Of(world_.engine()).Register(WinnerChestProgressController::POPUP_NAME, [](Popup& p) {
            // With no show or hide time and destruction on hide, a closed popup is gone after a
            // frame. The tests rely on this when they read a null Chest() as "closed".
            p.showDuration = p.hideDuration = 0;
            p.destroyOnHide = true;
            auto& chest = p.gameObject().AddComponent<WinnerChestPopup>();
            chest.panelLocked = &GameObject::Create("Locked", &p.gameObject());
            chest.panelReady = &GameObject::Create("Ready", &p.gameObject());
            chest.panelUserCoins = &GameObject::Create("Coins", &p.gameObject());
            chest.rewardCoinsText = &GameObject::Create("Reward", &p.gameObject()).AddComponent<Text>();
            chest.userCoinsText = &GameObject::Create("Wallet", &p.gameObject()).AddComponent<Text>();
            chest.rewardCoinsParticles = &GameObject::Create("Particles", &p.gameObject());
            chest.buttonDouble = &GameObject::Create("Double", &p.gameObject()).AddComponent<Button>();
        });
        world_.RunFrame();
    }
    // The wallet target set in the constructor captures this fixture and is reached through a
    // static accessor, so it must be cleared before the fixture goes away.
    ~WinnerChestTest() override { Currency::Targets() = {}; }

    UserData& Data() { return *UserData::Instance(); }
    void Counters(int chests, int keys) {
        Data().chestWinCount(chests);
        Data().chestWinKeysCount(keys);
    }
    WinnerChestProgressController& Widget(bool showPopupOnFull) {
        auto& root = world_.engine().CreateObject("Bar");
        // The object stays inactive while the references are filled in, because Awake and OnEnable
        // already use them.
        root.SetActive(false);
        auto& widget = root.AddComponent<WinnerChestProgressController>();
        widget.winnerChestContainer = &GameObject::Create("Root", &root);
        widget.winnerChestProgressBar = &GameObject::Create("Slider", &root).AddComponent<Slider>();
        widget.winnerChestProgressText = &GameObject::Create("Label", &root).AddComponent<Text>();
        // The null entry covers an unset slot in the list, which Refresh has to skip.
        widget.additionalObjects = {&GameObject::Create("Extra", &root), nullptr};
        widget.showPopupOnFull = showPopupOnFull;
        // Activation runs the first Refresh, so with showPopupOnFull and enough keys the popup is
        // already queued when this returns.
        root.SetActive(true);
        return widget;
    }
    WinnerChestPopup* Chest() {
        auto* popup = PopupManager::Of(world_.engine()).Find(WinnerChestProgressController::POPUP_NAME);
        return popup ? popup->gameObject().GetComponent<WinnerChestPopup>() : nullptr;
    }
    // Opens the popup directly, without the widget, so a locked chest can be shown as well. The
    // frame lets the chest's Start fill its panels and texts before a test reads them.
    WinnerChestPopup& OpenChest() {
        PopupManager::Of(world_.engine()).Open(WinnerChestProgressController::POPUP_NAME, false);
        world_.RunFrame();
        return *Chest();
    }
    // Plays one ad from display to hiding. The reward is reported before the hide, and leaving it
    // out stands for an ad closed early.
    void WatchAd(bool rewardedToTheEnd) {
        ads_->FireDisplayed(Sdk::AdFormat::Rewarded, rewarded->RewardedAdUnitId);
        if (rewardedToTheEnd) ads_->FireReward(rewarded->RewardedAdUnitId);
        ads_->FireHidden(Sdk::AdFormat::Rewarded, rewarded->RewardedAdUnitId);
    }

    RewardedAd* rewarded = nullptr;
    std::vector<std::string> paid;
};

TEST_F(WinnerChestTest, TheBarCountsKeysAndTheFifthKeyOpensTheChestOnce) {
    Counters(0, 4);
    auto& widget = Widget(true);
    // Longer than the slider's 0.2 s tween, so the bar has settled on 4 when it is read.
    world_.Advance(0.3);
    EXPECT_EQ(widget.winnerChestProgressText->GetText(), "4/5");
    EXPECT_FLOAT_EQ(widget.winnerChestProgressBar->maxValue, 5);
    EXPECT_FLOAT_EQ(widget.winnerChestProgressBar->Value(), 4);
    EXPECT_EQ(Chest(), nullptr);

    Data().chestWinKeysCount(5);
    // The first call queues the popup and returns true; the next finds it open or waiting and
    // returns false, although the keys are still complete.
    EXPECT_TRUE(widget.Refresh());
    EXPECT_FALSE(widget.Refresh());  // already open
    world_.RunFrame();
    auto* chest = Chest();
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(widget.winnerChestProgressText->GetText(), "5/5");
    EXPECT_TRUE(chest->panelReady->ActiveSelf());
    EXPECT_FALSE(chest->panelLocked->ActiveSelf());
    EXPECT_EQ(chest->rewardCoinsText->GetText(), "2");
    EXPECT_EQ(chest->userCoinsText->GetText(), "10");

    chest->OnButtonCloseClick();
    // The second press falls into the running payout and must add no second entry to paid.
    chest->OnButtonCloseClick();
    EXPECT_EQ(paid, std::vector<std::string>{"WinnerChest 2"});
    EXPECT_EQ(Data().chestWinKeysCount(), 0);
    EXPECT_EQ(Data().chestWinCount(), 1);
    // The award refreshed the bar: the next chest needs 7.
    EXPECT_EQ(widget.winnerChestProgressText->GetText(), "0/7");
    // Half of the one-second payout has passed, so one of the two coins has moved on the labels:
    // 10 + 1 and 2 - 1.
    world_.Advance(0.5);
    EXPECT_EQ(chest->userCoinsText->GetText(), "11");
    EXPECT_EQ(chest->rewardCoinsText->GetText(), "1");
    // The count ends at 12 and the popup hides.
    world_.Advance(0.6);
    world_.RunFrame();
    EXPECT_EQ(Chest(), nullptr);
    EXPECT_EQ(Currency::Instance()->Count(), 12);
}

TEST_F(WinnerChestTest, TheBarHidesWithTheSwitchOffOrBelowItsLevelAndANegativeCountIsNoFullChest) {
    // A negative count must be clamped before the need is looked up. The raw index would need 0
    // keys, and 0 keys would then count as full and open the popup.
    Counters(-2, 0);
    auto& widget = Widget(true);
    EXPECT_EQ(widget.winnerChestProgressText->GetText(), "0/5");
    EXPECT_EQ(Chest(), nullptr);
    world_.prefs().SetInt("currentLevel", 3);
    // Level 3 is below 5, so the container hides, while the additional objects follow only the
    // switch and stay visible. Level 5 below is enough, since the comparison includes the limit.
    widget.minLevel = 5;
    widget.Refresh();
    EXPECT_FALSE(widget.winnerChestContainer->ActiveSelf());
    EXPECT_TRUE(widget.additionalObjects[0]->ActiveSelf());
    world_.prefs().SetInt("currentLevel", 5);
    widget.Refresh();
    EXPECT_TRUE(widget.winnerChestContainer->ActiveSelf());

    UseRemoteValues({{"winner_chest_enabled", "false"}});
    // Nine keys would fill the first chest, so the false result below comes from the switch and
    // not from missing keys.
    Counters(0, 9);
    world_.prefs().SetInt("chestWinKeysCount", 12);  // not read with the switch off
    EXPECT_FALSE(widget.Refresh());
    EXPECT_FALSE(widget.winnerChestContainer->ActiveSelf());
    EXPECT_FALSE(widget.additionalObjects[0]->ActiveSelf());
    EXPECT_EQ(Data().chestWinKeysCount(), 9);
    // Refresh returns before it touches the text, so the label keeps what the last enabled refresh
    // wrote.
    EXPECT_EQ(widget.winnerChestProgressText->GetText(), "0/5");
}

TEST_F(WinnerChestTest, ALockedChestPaysNothingAndItsButtonOnlyHidesIt) {
    // Two keys of the five needed. The widget would not queue this chest, hence the direct opening
    // below.
    Counters(0, 2);
    auto& chest = OpenChest();
    EXPECT_TRUE(chest.panelLocked->ActiveSelf());
    EXPECT_FALSE(chest.panelReady->ActiveSelf());
    EXPECT_FALSE(chest.panelUserCoins->ActiveSelf());
    EXPECT_EQ(chest.Reward(), 0);
    EXPECT_FALSE(chest.buttonDouble->IsInteractable());
    chest.OnButtonCloseClick();
    world_.RunFrame();
    EXPECT_EQ(Chest(), nullptr);
    EXPECT_TRUE(paid.empty());
    EXPECT_EQ(Data().chestWinKeysCount(), 2);
    EXPECT_EQ(Data().chestWinCount(), 0);
}

TEST_F(WinnerChestTest, AWatchedAdDoublesTheChestAndAFailedOneLetsTheButtonBeUsedAgain) {
    Counters(3, 15);  // the fourth chest: 15 keys, 4 coins
    auto& chest = OpenChest();
    EXPECT_EQ(chest.rewardCoinsText->GetText(), "4");
    EXPECT_FALSE(chest.buttonDouble->IsInteractable());
    ads_->SetReady(Sdk::AdFormat::Rewarded, true);
    // Just over one 0.5 s ad check, so the popup has had time to notice the ready ad and enable
    // the button.
    world_.Advance(0.55);
    ASSERT_TRUE(chest.buttonDouble->IsInteractable());

    chest.buttonDouble->Press();
    EXPECT_FALSE(chest.buttonDouble->IsInteractable());
    EXPECT_EQ(rewarded->reward, RewardedAd::REWARD_MONEYBOX);
    // The ad is hidden without a reward, so the chest keeps its 4 coins and the button can come
    // back at a later check.
    WatchAd(false);
    EXPECT_EQ(chest.Reward(), 4);
    ads_->SetReady(Sdk::AdFormat::Rewarded, true);
    world_.Advance(0.55);
    ASSERT_TRUE(chest.buttonDouble->IsInteractable());

    chest.buttonDouble->Press();
    WatchAd(true);
    // Just over the one-second doubling, so the count has reached 2 x 4 = 8.
    world_.Advance(1.05);
    EXPECT_EQ(chest.rewardCoinsText->GetText(), "8");
    EXPECT_FALSE(chest.buttonDouble->IsInteractable());
    chest.OnButtonCloseClick();
    EXPECT_EQ(paid, std::vector<std::string>{"WinnerChest 8"});
    // Halfway through the payout four of the eight coins have moved on the labels, 14 and 4. The
    // wallet itself already holds 10 + 8 = 18: only the labels count gradually.
    world_.Advance(0.5);
    EXPECT_EQ(chest.userCoinsText->GetText(), "14");
    EXPECT_EQ(chest.rewardCoinsText->GetText(), "4");
    EXPECT_EQ(Currency::Instance()->Count(), 18);
}

TEST_F(WinnerChestTest, CollectingWhileTheDoublingRunsPaysTheValueReachedOnce) {
    Counters(3, 15);
    // The ad is ready before the chest opens, so the button can be pressed without waiting for a
    // later check.
    ads_->SetReady(Sdk::AdFormat::Rewarded, true);
    auto& chest = OpenChest();
    chest.buttonDouble->Press();
    WatchAd(true);
    world_.Advance(0.5);
    // The reached value is taken from the popup rather than assumed; the test requires only that
    // it lies strictly between 4 and 8 and that this same value is paid.
    const int reached = chest.Reward();
    EXPECT_GT(reached, 4);
    EXPECT_LT(reached, 8);
    EXPECT_EQ(chest.rewardCoinsText->GetText(), std::to_string(reached));
    chest.OnButtonCloseClick();
    // The second press comes 0.3 s into the one-second payout, while the popup is still there.
    world_.Advance(0.3);
    chest.OnButtonCloseClick();
    world_.Advance(1.0);
    EXPECT_EQ(paid, std::vector<std::string>{"WinnerChest " + std::to_string(reached)});
    EXPECT_EQ(Currency::Instance()->Count(), 10 + reached);
}

// The award's "attr.set" is lost: a later fetch brings back the server's keys of the chest just
// paid. They are spent, so the chest is not full again; once the server has the award its keys
// count as usual.
TEST_F(WinnerChestTest, AnAwardTheServerDidNotHearDoesNotFillThePaidChestAgain) {
    Brivo::Testing::RecordingSender sender;
    Brivo::BrivoApi::Initialize();
    // Plays one fetch: requests the attributes and answers that request, the newest one sent, with
    // the given server counters. A failed ASSERT leaves only this lambda, not the test.
    auto arrive = [&sender](int chests, int keys) {
        ASSERT_TRUE(Brivo::BrivoApi::UserAttr()->GetAll(nullptr));
        auto list = std::make_shared<BrivoList>();
        list->push_back(BrivoObject::Create({{"key", "chestWinCount"}, {"val", BrivoValue(chests)}}));
        list->push_back(BrivoObject::Create({{"key", "chestWinKeysCount"}, {"val", BrivoValue(keys)}}));
        sender.Last().Answer("ok", BrivoObject::Create({{"data", list}}));
    };
    // Lists the key counts sent to the server, in sending order, so a repeated send shows up as a
    // further entry.
    auto keySets = [&sender] {
        std::vector<int> out;
        for (const auto& r : sender.sent)
            if (r.type == "attr.set" && r.data->SafeGetString("key") == "chestWinKeysCount")
                if (const auto* v = r.data->Find("val")->Get<std::int32_t>()) out.push_back(*v);
        return out;
    };
    arrive(5, 30);  // the last chest of the table, full
    auto& widget = Widget(true);
    world_.RunFrame();
    auto* chest = Chest();
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->rewardCoinsText->GetText(), "5");
    chest->OnButtonCloseClick();
    world_.Advance(1.2);
    ASSERT_EQ(Chest(), nullptr);
    EXPECT_EQ(keySets(), std::vector<int>{0});

    arrive(5, 30);  // reconnected: the award's sets never reached the server
    // The server still reports count 5 with 30 keys, but that chest was paid here and the local
    // count is 6. The 30 keys are therefore treated as spent and the bar shows 0. The need stays
    // 30 because count 6 is clamped to the last chest.
    EXPECT_FALSE(widget.Refresh());
    world_.RunFrame();
    EXPECT_EQ(Chest(), nullptr);
    EXPECT_EQ(widget.winnerChestProgressText->GetText(), "0/30");
    EXPECT_EQ(Data().chestWinCount(), 6);
    EXPECT_EQ(keySets(), (std::vector<int>{0, 0}));  // sent again
    EXPECT_EQ(paid, std::vector<std::string>{"WinnerChest 5"});

    // The server's count now matches the local 6, so its two keys belong to the current chest and
    // are shown.
    arrive(6, 2);  // the server has the award and two keys from another device
    widget.Refresh();
    EXPECT_EQ(widget.winnerChestProgressText->GetText(), "2/30");
    // The API is shut down while the sender, a local of this test, still exists.
    Brivo::BrivoApi::Dispose();
    Brivo::BrivoCommunicator::DestroyInstance();
}

}  // namespace
