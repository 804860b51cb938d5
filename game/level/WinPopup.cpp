/*
 * Runs the win popup's coin text, rewarded-ad button and banner spacing. Awake sets the opening
 * state and, when no ad is ready, leaves a polling routine to enable the button. A press
 * subscribes to the reward event, notes the balance and requests the ad; the event then starts an
 * animation that shows the noted balance, later the current one, and ends by unsubscribing. Scene
 * references are tested before use, so a template may leave them unset.
 */
#include "game/level/WinPopup.h"

#include "game/app/Currency.h"
#include "game/app/EventController.h"
#include "game/services/BannerAd.h"
#include "game/services/RewardedAd.h"
#include "platform/engine/GameObject.h"

namespace {
bool AdReady() {
    auto* ad = RewardedAd::Instance();
    return ad && ad->CheckReady(true);
}
int Coins() {
    auto* wallet = Currency::Instance();
    return wallet ? wallet->Count() : 0;
}
}  // namespace

void WinPopup::Awake() {
    if (userCoinsText) ShowCoins(Coins());
    if (auto* particles = rewardCoinsParticles.Get()) particles->SetActive(false);
    if (auto* button = buyHintButton.Get()) {
        const bool ready = AdReady();
        button->SetInteractable(ready);
        // The listener captures a Ref instead of a bare this, so a press that comes after the
        // component is destroyed finds null and does nothing.
        Corvel::Ref<WinPopup> self = this;
        button->onClick.AddListener([self] {
            if (auto* p = self.Get()) p->OnBuyHintButtonPressed();
        });
        if (!ready) StartRoutine(WaitForAd());
    }
    // The banner may already be up when the popup opens, so its present state is read here; with
    // no banner component the content takes the full height.
    auto* banner = BannerAd::Instance();
    if (banner && banner->bannerIsShowing) OnBannerShown();
    else OnBannerHidden();
}

void WinPopup::OnDestroy() { StopListening(); }

void WinPopup::OnApplicationPause(bool paused) {
    StopAllRoutines();
    if (!paused) StartRoutine(WaitForAd());
}

void WinPopup::OnBannerShown() {
    if (auto* rect = container.Get()) {
        rect->bottom = BANNER_BOTTOM;
        rect->top = TOP;
    }
}

void WinPopup::OnBannerHidden() {
    StopListening();
    if (auto* rect = container.Get()) {
        rect->bottom = NO_BANNER_BOTTOM;
        rect->top = TOP;
    }
}

// Tests before the first wait, so an ad that is already there enables the button without a delay.
Corvel::Routine WinPopup::WaitForAd() {
    while (!AdReady()) co_await Corvel::WaitSeconds(AD_CHECK_SECONDS);
    if (auto* button = buyHintButton.Get()) button->SetInteractable(true);
}

void WinPopup::OnBuyHintButtonPressed() {
    // Subscribing comes before ShowAd, so a reward reported at any time after the request finds
    // its listener.
    EventController::AddListener(EventMessage::RewardedAdRewardReceived,
                                 EventListener<std::string>::Bind<&WinPopup::OnRewardReceived>(*this), false);
    if (auto* button = buyHintButton.Get()) button->SetInteractable(false);
    // Read before the ad runs, because the wallet already holds the new coin when the animation
    // starts: with 7 coins the text shows 7, then 8.
    coinsBeforeReward_ = Coins();
    if (auto* ad = RewardedAd::Instance()) ad->ShowAd(RewardedAd::REWARD_CURRENCY);
}

void WinPopup::OnRewardReceived(std::string) { StartRoutine(RewardAnimation()); }

Corvel::Routine WinPopup::RewardAnimation() {
    if (auto* counter = tipsCounter.Get()) {
        counter->SetActive(true);
        ShowCoins(coinsBeforeReward_);
    }
    if (auto* particles = rewardCoinsParticles.Get()) particles->SetActive(true);
    co_await Corvel::WaitSeconds(REWARD_STEP_SECONDS);
    ShowCoins(Coins());
    co_await Corvel::WaitSeconds(REWARD_STEP_SECONDS);
    if (auto* counter = tipsCounter.Get()) counter->SetActive(false);
    StopListening();
}

void WinPopup::ShowCoins(int count) {
    if (auto* text = userCoinsText.Get()) text->SetText(std::to_string(count));
}

void WinPopup::StopListening() {
    EventController::RemoveListener(EventMessage::RewardedAdRewardReceived,
                                    EventListener<std::string>::Bind<&WinPopup::OnRewardReceived>(*this));
}
