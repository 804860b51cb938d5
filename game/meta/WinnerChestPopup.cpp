/*
 * Shows the winner chest as locked or ready, offers to double its reward for an ad, and pays it
 * once. Start chooses the panels and, for a ready chest, runs WaitForAd, which turns the double
 * button on. A press swaps that routine for a result listener; a rewarded ad counts _reward up to
 * twice its value, any other result starts the wait again. Award changes wallet and counters at
 * once, while a tween lets the texts follow and then hides the popup.
 */
#include "game/meta/WinnerChestPopup.h"

#include "backend/api/UserData.h"
#include "game/app/Currency.h"
#include "game/app/EventController.h"
#include "game/meta/WinnerChestController.h"
#include "game/services/RewardedAd.h"
#include "platform/ui/ParticleSystem.h"
#include "platform/ui/Popup.h"

using namespace Corvel;

namespace {

int Coins() {
    auto* wallet = Currency::Instance();
    return wallet ? wallet->Count() : 0;
}

void Show(const Ref<GameObject>& object, bool on) {
    if (auto* o = object.Get()) o->SetActive(on);
}

}  // namespace

void WinnerChestPopup::Start() {
    Show(rewardCoinsParticles, false);
    const int keys = UserData::Instance()->chestWinKeysCount();
    // Exactly the needed number of keys opens the chest.
    const bool locked = keys < WinnerChestController::GetCurrentChestKeys();
    Show(panelLocked, locked);
    Show(panelReady, !locked);
    Show(panelUserCoins, !locked);
    _reward = locked ? 0 : WinnerChestController::GetCurrentChestReward();
    if (!locked) ShowReward();
    _startUserCurrency = Coins();
    if (auto* text = userCoinsText.Get()) text->SetText(std::to_string(_startUserCurrency));
    // The callbacks hold a Ref and check it, since they may run after the popup is gone.
    Ref<WinnerChestPopup> self = this;
    if (auto* button = buttonDouble.Get()) {
        button->onClick.AddListener([self] {
            if (auto* p = self.Get()) p->OnButtonDoubleClick();
        });
        button->SetInteractable(false);
        // Nothing to double in a locked chest.
        if (!locked) StartRoutine(WaitForAd());
    }
}

// Covers a popup closed while its ad is still running.
void WinnerChestPopup::OnDestroy() {
    EventController::RemoveListener(EventMessage::RewardedAdResult,
                                    EventListener<std::string, bool>::Bind<&WinnerChestPopup::OnRewardedAdResult>(*this));
}

void WinnerChestPopup::ShowReward() {
    if (auto* text = rewardCoinsText.Get()) text->SetText(std::to_string(_reward));
}

// Looks every AD_CHECK_SECONDS and ends at the first ready ad, so it has to be started again after
// an ad that gave no reward.
Routine WinnerChestPopup::WaitForAd() {
    for (;;) {
        auto* ad = RewardedAd::Instance();
        const bool ready = ad && ad->CheckReady(true);
        if (auto* button = buttonDouble.Get()) button->SetInteractable(ready && !awarded_);
        if (ready) co_return;
        co_await WaitSeconds(AD_CHECK_SECONDS);
    }
}

void WinnerChestPopup::OnButtonDoubleClick() {
    // A locked chest has _reward 0 and stops here too.
    if (awarded_ || _reward <= 0) return;
    if (auto* button = buttonDouble.Get()) button->SetInteractable(false);
    // Ends a WaitForAd still running, which could turn the button on again during the ad.
    StopAllRoutines();
    // Added before ShowAd, so a result raised within that call is heard as well.
    EventController::AddListener(EventMessage::RewardedAdResult,
                                 EventListener<std::string, bool>::Bind<&WinnerChestPopup::OnRewardedAdResult>(*this), false);
    if (auto* ad = RewardedAd::Instance()) ad->ShowAd(RewardedAd::REWARD_MONEYBOX);
}

void WinnerChestPopup::OnRewardedAdResult(std::string tag, bool success) {
    // Each press adds the listener anew, so it goes after one result.
    EventController::RemoveListener(EventMessage::RewardedAdResult,
                                    EventListener<std::string, bool>::Bind<&WinnerChestPopup::OnRewardedAdResult>(*this));
    // The reward may have been taken while the ad ran; a late result must not change it.
    if (awarded_) return;
    if (tag == RewardedAd::REWARD_MONEYBOX && success) {
        auto* text = rewardCoinsText.Get();
        if (!text) return;
        Ref<WinnerChestPopup> self = this;
        // A reward of 3 counts up to 6. No new ad wait starts on this path, so the button stays
        // off and the reward doubles only once.
        doubleTween_ = Tween::Int(_reward, _reward * 2, TWEEN_SECONDS, [self](int v) {
            if (auto* p = self.Get()) {
                p->_reward = v;
                p->ShowReward();
            }
        });
        doubleTween_->SetLink(*this);
        return;
    }
    StartRoutine(WaitForAd());
}

void WinnerChestPopup::Award() {
    if (awarded_) return;
    // Nothing to pay: the popup closes without touching keys or chest count.
    if (_reward <= 0) {
        HidePopup();
        return;
    }
    awarded_ = true;
    StopAllRoutines();
    // Both tweens write _reward, so the count-up has to end before the countdown begins.
    if (doubleTween_) doubleTween_->Kill();
    if (auto* button = buttonDouble.Get()) button->SetInteractable(false);
    Show(rewardCoinsParticles, true);
    if (auto* o = rewardCoinsParticles.Get())
        if (auto* particles = o->GetComponent<ParticleSystem>()) particles->Play();
    // Kept apart because the tween runs _reward down to 0, while the wallet needs the full amount.
    const int startReward = _reward;
    Ref<WinnerChestPopup> self = this;
    const int startCoins = _startUserCurrency;
    payTween_ = Tween::Int(_reward, 0, TWEEN_SECONDS, [self, startReward, startCoins](int v) {
                    auto* p = self.Get();
                    if (!p) return;
                    p->_reward = v;
                    p->ShowReward();
                    // With a reward of 4 and 10 coins, v falls from 4 to 0 and the text climbs
                    // from 10 to 14.
                    if (auto* coins = p->userCoinsText.Get()) coins->SetText(std::to_string(startReward + startCoins - v));
                })
                    ->OnComplete([self] {
                        if (auto* p = self.Get()) p->HidePopup();
                    });
    payTween_->SetLink(*this);

    auto* data = UserData::Instance();
    // Saved now and not when the tween ends, so closing the popup early does not lose the award.
    data->chestWinKeysCount(0);
    // A saved count of -4 becomes 1, in line with GetChestIndex, which reads negative counts as 0.
    data->chestWinCount(std::max(0, data->chestWinCount()) + 1);
    // Has to follow the line above, because it records the raised count.
    WinnerChestController::NoteAward(data->chestWinCount());
    if (auto* wallet = Currency::Instance()) wallet->Add(startReward, CURRENCY_LOCATION);
    // Comes last, so listeners find the counters and wallet already updated.
    EventController::Invoke(EventMessage::WinChestAwarded);
}

// Climbs from this object through its parents and hides the nearest Popup; without one, nothing
// happens.
void WinnerChestPopup::HidePopup() {
    for (GameObject* o = &gameObject(); o; o = o->Parent())
        if (auto* popup = o->GetComponent<Popup>()) {
            popup->Hide(true);
            return;
        }
}
