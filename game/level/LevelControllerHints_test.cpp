// The level controller: hints and their lock, the time-out popup, extra time, skip and exit.
#include "game/level/LevelController.h"

#include "game/level/testing/LevelSessionScene.h"

#include <gtest/gtest.h>

namespace {

using namespace Corvel;
using Corvel::Testing::LevelSessionTest;

struct Locks {
    int set = 0, allUsed = 0;
    std::vector<int> zones;
    void HandleSet(int zone) {
        ++set;
        zones.push_back(zone);
    }
    void HandleAllUsed() { ++allUsed; }
};

TEST_F(LevelSessionTest, HintsTakeACoinEachAndTheLockHoldsUntilEveryHintedZoneIsFound) {
    Locks locks;
    controller->OnHintSet += Event<int>::Bind<&Locks::HandleSet>(&locks);
    controller->OnAllHintUsed += Event<>::Bind<&Locks::HandleAllUsed>(&locks);
    Start(Squares(3));
    Wallet().Set(5);
    Send("OnHintBtClick");
    Send("OnHintBtClick");
    EXPECT_EQ(Wallet().Count(), 3);
    EXPECT_EQ(locks.zones, (std::vector<int>{0, 1}));
    EXPECT_EQ(trace, (Trace{"ShowHint 0", "ShowHint 1"}));
    EXPECT_EQ(controller->hintsUsed, 2);
    // Both hints go against the next find's record.
    EXPECT_EQ(controller->levelProcess.levelProcessInfo[0].zoneHint, 1);

    Find(0);
    controller->HintUsed(0);  // the zone's marks close its hint
    controller->HintUsed(0);
    EXPECT_EQ(locks.allUsed, 0) << "zone 1 is still hinted";
    EXPECT_EQ(controller->levelProcess.levelProcessInfo[0], ZoneItem(0, 0, 1));
    Find(1);
    controller->HintUsed(1);
    EXPECT_EQ(locks.allUsed, 1);

    Send("OnHintBtClick");
    EXPECT_TRUE(controller->isAllHinted);
    Send("OnHintBtClick");  // nothing left to hint: free and silent
    EXPECT_EQ(Wallet().Count(), 2);
    EXPECT_EQ(locks.set, 3);
    controller->OnHintSet.RemoveOwner(&locks);
    controller->OnAllHintUsed.RemoveOwner(&locks);
}

TEST_F(LevelSessionTest, HintsAreFreeWithoutAdsAndATutorialHintIsNotCounted) {
    world_.prefs().SetInt(LevelController::NO_ADS_KEY, 1);
    Start(Squares(3));
    Wallet().Set(0);
    Send("OnHintBtClick");
    EXPECT_EQ(controller->freeHintsUsed, 1);
    EXPECT_EQ(controller->levelProcess.levelProcessInfo[0].zoneHint, 2);
    controller->OnHintClick(true);
    EXPECT_EQ(controller->freeHintsUsed + controller->hintsUsed, 1);
    EXPECT_TRUE(controller->levelData->shapes[1].hinted);
}

TEST_F(LevelSessionTest, WithoutCoinsAHintOpensTheTipPopupWhichHoldsTheLevel) {
    Start(Squares(3));
    Wallet().Set(0);
    Send("OnHintBtClick");
    Popup* tip = PopupManager::Of(world_.engine()).Find("TipPopup");
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(controller->InLevel());
    EXPECT_TRUE(trace.empty());
    tip->Hide(false);
    EXPECT_TRUE(controller->InLevel());
}

TEST_F(LevelSessionTest, WithInstantAdsAHintIsPaidByTheAdsCoinOnlyWhileTheLevelRuns) {
    switches["instant_ad_show"] = true;
    Start(Squares(3));
    Wallet().Set(0);
    ads_->SetReady(Sdk::AdFormat::Rewarded, true);
    Send("OnHintBtClick");
    EXPECT_EQ(recorder_->Texts("ads", "show").size(), 1u);
    Wallet().Add(1, "EMPTY");
    EventController::Invoke(EventMessage::OnAdCurrencySuccess);
    EXPECT_EQ(Wallet().Count(), 0);
    EXPECT_EQ(trace, Trace{"ShowHint 0"});

    controller->PauseLevel();
    Wallet().Add(1, "EMPTY");
    EventController::Invoke(EventMessage::OnAdCurrencySuccess);
    EXPECT_EQ(Wallet().Count(), 1) << "the coin stays in the wallet";
}

TEST_F(LevelSessionTest, TheTimeOutPopupDisablesAdButtonsWithoutAnAdAndOffersExtraTime) {
    Start(Squares(5));
    controller->timeRemaining = 0;
    world_.RunFrame();
    Popup* popup = controller->timeoutPopUp.Get();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->GetButton(0)->IsInteractable());
    EXPECT_FALSE(popup->GetButton(1)->IsInteractable());
    EXPECT_TRUE(popup->GetButton(2)->IsInteractable());
    EXPECT_FALSE(popup->GetButton(3)->gameObject().ActiveSelf());

    // The advertisement's "time" reward gives 60 s from 0, and the time-out can fire again.
    ads_->SetReady(Sdk::AdFormat::Rewarded, true);
    popup->GetButton(0)->SetInteractable(true);
    popup->GetButton(0)->Press();
    EXPECT_EQ(recorder_->Texts("ads", "show").size(), 1u);
    RewardedAd::Targets().OnTimeHasAdded();
    EXPECT_EQ(controller->boostersUsed, 1);
    world_.RunFrame();
    EXPECT_EQ(TimeLabel(), "0:59");
    EXPECT_FALSE(controller->timeIsOver);
    EXPECT_FALSE(popup->IsVisible());
    world_.Advance(61.0);
    EXPECT_TRUE(controller->timeIsOver);
    EXPECT_NE(controller->timeoutPopUp.Get(), popup);
}

TEST_F(LevelSessionTest, SkipCostsTwoCoinsAndAdvancesTheLevel) {
    const struct {
        int coins;
        bool noAds, skipped;
        int left;
    } cases[] = {{2, false, true, 0}, {1, false, false, 1}, {0, true, true, 0}, {5, false, true, 3}};
    for (const auto& c : cases) {
        world_.prefs().SetInt(LevelController::NO_ADS_KEY, c.noAds ? 1 : 0);
        Start(Squares(5), 3);
        Wallet().Set(c.coins);
        controller->timeRemaining = 0;
        world_.RunFrame();
        Popup* popup = controller->timeoutPopUp.Get();
        ASSERT_NE(popup, nullptr);
        popup->GetButton(1)->SetInteractable(true);
        popup->GetButton(1)->Press();
        EXPECT_EQ(loader->VisualLevel, c.skipped ? 4 : 3) << c.coins;
        EXPECT_EQ(Wallet().Count(), c.left) << c.coins;
        EXPECT_EQ(popup->IsVisible(), !c.skipped) << c.coins;
        EXPECT_EQ(PopupManager::Of(world_.engine()).Find("TipPopup") != nullptr, !c.skipped) << c.coins;
        if (c.skipped) {
            EXPECT_NE(loader->shutterPopup.Get(), nullptr);
        }
        for (auto* p : world_.engine().FindAllOfType<Popup>(true)) p->Hide(false);
        world_.RunFrame();
    }
}

TEST_F(LevelSessionTest, TheSkipButtonShowsByTheMissCountSwitch) {
    switches["show_skip_bt60"] = true;
    for (int misses : {2, 3}) {
        Start(Squares(5));
        controller->missClicks = misses;
        controller->timeRemaining = 0;
        world_.RunFrame();
        EXPECT_TRUE(controller->timeoutPopUp->GetButton(1)->gameObject().ActiveSelf()) << misses;
    }
}

TEST_F(LevelSessionTest, RetryReportsALossAndReloadsTheLevel) {
    Start(Squares(5));
    Find(0);
    controller->timeRemaining = 0;
    world_.RunFrame();
    controller->timeoutPopUp->GetButton(2)->Press();
    EXPECT_TRUE(loader->inLoad) << "the sequencer restarts the same level";
    EXPECT_EQ(controller->FoundDiffCount(), 0);
    EXPECT_NE(Attribution().back().find("result=fail"), std::string::npos);
}

TEST_F(LevelSessionTest, ExitReportsABreakOnlyWithMoreThanOneSecondLeft) {
    const struct {
        float left;
        const char* result;
    } cases[] = {{1.0f, "result=fail"}, {1.01f, "result=exit"}, {90, "result=exit"}};
    for (const auto& c : cases) {
        Start(Squares(5));
        controller->timeRemaining = c.left;
        controller->ExitInMenu(false);
        EXPECT_NE(Attribution().back().find(c.result), std::string::npos) << c.left << " " << Attribution().back();
        EXPECT_TRUE(controller->InLevel() || loader->shutterPopup) << "on for 0.5 s of real time";
        world_.engine().SetTimeScale(0);
        world_.Advance(0.6);
        world_.engine().SetTimeScale(1);
        EXPECT_FALSE(controller->InLevel());
        for (auto* p : world_.engine().FindAllOfType<Popup>(true)) p->Hide(false);
        world_.RunFrame();
    }
}

TEST_F(LevelSessionTest, ExitToTheStartScreenThroughTheShutter) {
    Start(Squares(5));
    controller->ExitInMenu(false);
    ASSERT_NE(loader->shutterPopup.Get(), nullptr);
    Send("ShutterShowAnimEnd");
    EXPECT_TRUE(loader->InMenu);
    EXPECT_TRUE(controller->startupView->ActiveSelf());
    EXPECT_FALSE(controller->levelView->ActiveSelf());
    Send("ShutterHideAnimEnd");
    EXPECT_FALSE(controller->inExitInMenu);
}

TEST_F(LevelSessionTest, TheHintPromptComesAfterItsTimeoutAndUnderTwentySecondsButNotWithoutAds) {
    numbers["hint_timeout"] = 5;
    switches["hint_arrow"] = true;
    Start(Squares(5));
    world_.Advance(4.9);
    EXPECT_FALSE(controller->tipArrow->ActiveSelf());
    world_.Advance(0.2);
    EXPECT_TRUE(controller->tipArrow->ActiveSelf());
    Find(0);  // a find hides it and starts the wait again
    EXPECT_FALSE(controller->tipArrow->ActiveSelf());
    world_.Advance(4.9);
    EXPECT_FALSE(controller->tipArrow->ActiveSelf());

    numbers["hint_timeout"] = 0;
    Start(Squares(5));
    controller->timeRemaining = 20.5f;
    world_.Advance(0.4);
    EXPECT_FALSE(controller->tipArrow->ActiveSelf());
    world_.Advance(0.2);
    EXPECT_TRUE(controller->tipArrow->ActiveSelf()) << "under 20 s left";

    world_.prefs().SetInt(LevelController::NO_ADS_KEY, 1);
    Start(Squares(5));
    controller->timeRemaining = 10;
    world_.Advance(0.5);
    EXPECT_FALSE(controller->tipArrow->ActiveSelf());
}

TEST_F(LevelSessionTest, WithInstantAdsTheHintButtonFollowsTheAdAndTheWallet) {
    switches["instant_ad_show"] = true;
    Start(Squares(2));
    Wallet().Set(0);
    world_.Advance(1.1);
    EXPECT_FALSE(hint->IsInteractable()) << "no ad and no coin";
    ads_->SetReady(Sdk::AdFormat::Rewarded, true);
    world_.Advance(1.1);
    EXPECT_TRUE(hint->IsInteractable());
    ads_->SetReady(Sdk::AdFormat::Rewarded, false);
    Wallet().Set(1);
    world_.Advance(1.1);
    EXPECT_TRUE(hint->IsInteractable()) << "a coin is enough";
    Wallet().Set(5);
    Send("OnHintBtClick");
    Send("OnHintBtClick");
    world_.Advance(1.1);
    EXPECT_FALSE(hint->IsInteractable()) << "every zone is hinted";
}

}  // namespace
