// The win popup: the coin text, the watch-an-ad-for-a-coin button and the banner's room.
#include "game/level/WinPopup.h"

#include "game/app/Currency.h"
#include "game/services/BannerAd.h"
#include "game/services/RewardedAd.h"
#include "game/services/testing/AdTestSupport.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupTemplate.h"

#include <gtest/gtest.h>

namespace {

using namespace Corvel;

// Puts a rewarded-ad component and a wallet of 7 coins into the advertisement test world. A test
// sets ad or banner state first and then calls Open, because the popup reads both when it wakes.
class WinPopupTest : public Testing::AdTest {
protected:
    WinPopupTest() {
        rewarded = &world_.engine().CreateObject("Rewarded").AddComponent<RewardedAd>();
        rewarded->Init();
        Currency::Instance()->Set(7);
        world_.RunFrame();
    }
    WinPopup& Open() {
        PopupTemplate t("WinPopup", [](Popup& p) {
            // With no show or hide time, the popup's own transitions add nothing to the times the
            // tests advance.
            p.showDuration = p.hideDuration = 0;
            auto& win = p.gameObject().AddComponent<WinPopup>();
            auto& content = GameObject::Create("Content", &p.gameObject());
            win.container = &content.AddComponent<RectTransform>();
            win.buyHintButton = &GameObject::Create("Coin", &content).AddComponent<Button>();
            win.userCoinsText = &GameObject::Create("Coins", &content).AddComponent<Text>();
            win.tipsCounter = &GameObject::Create("Counter", &content);
            win.tipsCounter->SetActive(false);
            // Unlike the counter, the particles are not switched off here, so the inactive state
            // the first test expects comes from Awake.
            win.rewardCoinsParticles = &GameObject::Create("Particles", &content);
        });
        popup = t.Instantiate();
        popup->Show();
        return *popup->gameObject().GetComponent<WinPopup>();
    }
    // The ad is watched to its reward: the rewarded component grants the coin and tells the bus.
    void WatchAd() {
        ads_->FireDisplayed(Sdk::AdFormat::Rewarded, rewarded->RewardedAdUnitId);
        ads_->FireReward(rewarded->RewardedAdUnitId);
        ads_->FireHidden(Sdk::AdFormat::Rewarded, rewarded->RewardedAdUnitId);
    }

    RewardedAd* rewarded = nullptr;
    Popup* popup = nullptr;
};

TEST_F(WinPopupTest, WithoutAnAdTheButtonWaitsAndTurnsUsableWithinHalfASecond) {
    auto& win = Open();
    EXPECT_EQ(win.userCoinsText->GetText(), "7");
    EXPECT_FALSE(win.rewardCoinsParticles->ActiveSelf());
    EXPECT_FALSE(win.buyHintButton->IsInteractable());
    // Two seconds cover several 0.5 s checks, which shows that polling alone does not enable the
    // button while no ad is ready.
    world_.Advance(2.0);
    EXPECT_FALSE(win.buyHintButton->IsInteractable());
    ads_->SetReady(Sdk::AdFormat::Rewarded, true);
    // Slightly longer than one check interval, so at least one check falls after the ad became
    // ready.
    world_.Advance(0.55);
    EXPECT_TRUE(win.buyHintButton->IsInteractable());
}

TEST_F(WinPopupTest, AWatchedAdStepsTheCoinTextFromTheOldToTheNewBalance) {
    ads_->SetReady(Sdk::AdFormat::Rewarded, true);
    auto& win = Open();
    ASSERT_TRUE(win.buyHintButton->IsInteractable());
    win.buyHintButton->Press();
    EXPECT_FALSE(win.buyHintButton->IsInteractable());
    WatchAd();
    EXPECT_EQ(Currency::Instance()->Count(), 8);
    EXPECT_TRUE(win.tipsCounter->ActiveSelf());
    // The wallet already holds 8, but the animation's first step still shows the balance noted at
    // the press.
    EXPECT_EQ(win.userCoinsText->GetText(), "7");
    // Each advance goes just past one 1 s step: the first brings the new balance, the second hides
    // the counter.
    world_.Advance(1.05);
    EXPECT_EQ(win.userCoinsText->GetText(), "8");
    world_.Advance(1.05);
    EXPECT_FALSE(win.tipsCounter->ActiveSelf());
    // The animation's last act is to unsubscribe, so a finished reward leaves no listener behind.
    EXPECT_EQ(EventController::ListenerCount(EventMessage::RewardedAdRewardReceived), 0u);
}

TEST_F(WinPopupTest, PauseAndResumeMakeAUsedButtonUsableAgainOnceAnAdIsReady) {
    ads_->SetReady(Sdk::AdFormat::Rewarded, true);
    auto& win = Open();
    win.buyHintButton->Press();
    WatchAd();
    // Longer than the animation's two 1 s steps, so it has finished before the pause, which stops
    // all routines.
    world_.Advance(3.0);
    EXPECT_FALSE(win.buyHintButton->IsInteractable());
    // Resuming restarts the wait for an ad, and that routine enables the button even though it was
    // used before.
    world_.engine().Background(Seconds(5));
    world_.RunFrame();
    EXPECT_TRUE(win.buyHintButton->IsInteractable());
}

TEST_F(WinPopupTest, TheContentSitsAboveTheBannerWhenOneShows) {
    auto& banner = world_.engine().CreateObject("Banner").AddComponent<BannerAd>();
    // Set before Open, since Awake picks the offsets from this flag; the change below likewise
    // counts only for the second popup.
    banner.bannerIsShowing = true;
    auto& with = Open();
    EXPECT_FLOAT_EQ(with.container->bottom, 130);
    EXPECT_FLOAT_EQ(with.container->top, 390);
    banner.bannerIsShowing = false;
    auto& without = Open();
    EXPECT_FLOAT_EQ(without.container->bottom, 0);
    EXPECT_FLOAT_EQ(without.container->top, 390);
}

}  // namespace
