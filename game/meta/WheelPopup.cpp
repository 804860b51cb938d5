/*
 * Runs a prize wheel whose spins are paid with coins or earned by watching an ad. Both buttons
 * lead to Spin, which takes the next sector from a fixed list, stores the advanced spin count and
 * turns the wheel; OnWheelStopped then pays the prize or opens the offer popup. mSpinning is true
 * from Spin until the stop and blocks further spins, and OnDestroy uses it to pay for a turn that
 * was cut short. RefreshButtons ends an expired ad window and sets both buttons from the coins,
 * the used ad spins and the ad's readiness.
 */
#include "game/meta/WheelPopup.h"

#include "backend/api/UserData.h"
#include "game/app/Currency.h"
#include "game/app/EventController.h"
#include "game/meta/WinnerChestController.h"
#include "game/services/RewardedAd.h"
#include "game/services/TimestampUtil.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RandomSource.h"
#include "platform/runtime/EngineLog.h"
#include "platform/ui/PopupManager.h"

#include <cmath>
#include <cstdint>

using namespace Corvel;

namespace {

UserData& Data() { return *UserData::Instance(); }

// Without a wallet the player counts as having 0 coins.
int Coins() {
    auto* wallet = Currency::Instance();
    return wallet ? wallet->Count() : 0;
}

}  // namespace

bool WheelPopup::CheckAdSpinAvailable() { return static_cast<int>(Data().wheelAdSpinsCount()) < AD_SPINS_COUNT; }

bool WheelPopup::CheckEnoughCoins() { return Coins() >= SPIN_PRICE; }

// Sector 0 gives -360, the same position as 0, and a sector halfway round gives -180. Whole turns
// apart, this is the angle at which Spin stops on that sector.
float WheelPopup::GetWheelAngle(int sector_index) {
    return (1.0f - static_cast<float>(sector_index) / static_cast<float>(SECTORS_COUNT)) * -360.0f;
}

float WheelPopup::NormalizedAngle(float angle) {
    // fmod keeps the sign: 725 becomes 5, but -90 stays -90 and needs the added turn to become
    // 270.
    float a = std::fmod(angle, 360.0f);
    if (a < 0) a += 360.0f;
    // Rounding may land a hair below 360.
    return a >= 360.0f ? 0.0f : a;
}

// Counts the start angle in, so that taking the result from a normalized start always leaves
// SECTOR_DEGREES * sector - FULL_TURNS_DEGREES. From 90 to sector 0 it is FULL_TURNS_DEGREES + 90,
// which ends at -FULL_TURNS_DEGREES.
float WheelPopup::TurnDegrees(float fromAngle, int sector) {
    return FULL_TURNS_DEGREES + NormalizedAngle(fromAngle) - SECTOR_DEGREES * static_cast<float>(sector);
}

bool WheelPopup::AdReady() {
    auto* ad = RewardedAd::Instance();
    return ad && ad->CheckReady(true);
}

void WheelPopup::Awake() {
    // The click handlers hold a Ref and check it, so a click after the popup has gone does
    // nothing.
    Ref<WheelPopup> self = this;
    if (auto* button = CommonSpinButton.Get())
        button->onClick.AddListener([self] {
            if (auto* p = self.Get()) p->OnCommonSpinButtonPressed();
        });
    if (auto* button = AdSpinButton.Get())
        button->onClick.AddListener([self] {
            if (auto* p = self.Get()) p->OnAdSpinButtonPressed();
        });
}

void WheelPopup::Start() {
    // The player's values, chest keys included (kept spent where an award was not heard).
    WinnerChestController::RefreshCounters();
    if (auto* text = UserCoinsText.Get()) text->SetText(std::to_string(Coins()));
    if (auto* text = SpinPriceText.Get()) text->SetText(std::to_string(SPIN_PRICE));
    const int r = engine().Random().Range(0, SECTORS_COUNT);
    if (auto* wheel = Wheel.Get()) wheel->gameObject().transform().localEulerAngles = {0, 0, GetWheelAngle(r)};
    RefreshButtons();
    isActive_ = true;
    EventController::AddListener(EventMessage::OnCurrencyCountChanged,
                                 EventListener<int>::Bind<&WheelPopup::OnCurrencyCountChanged>(*this), false);
}

void WheelPopup::OnDestroy() {
    isActive_ = false;
    // Closed mid-spin: the spin was paid for, so its prize is too.
    if (mSpinning) {
        // Cleared along with the payment, so the same spin can't be paid here twice. A prize of 0
        // pays nothing and opens no offer popup here.
        mSpinning = false;
        const int prize = SECTORS_REWARDS[static_cast<std::size_t>(mSectorIndex)];
        if (prize > 0)
            if (auto* wallet = Currency::Instance()) wallet->Add(prize, CURRENCY_LOCATION);
    }
    mWaitForAdIsLoadedCoroutine.Stop();
    mWaitForAdIsLoadedCoroutine = {};
    StopWaitingForAd();
    EventController::RemoveListener(EventMessage::OnCurrencyCountChanged,
                                    EventListener<int>::Bind<&WheelPopup::OnCurrencyCountChanged>(*this));
}

void WheelPopup::OnCurrencyCountChanged(int count) {
    if (auto* text = UserCoinsText.Get()) text->SetText(std::to_string(count));
}

// A stamp of 0 means that no ad window is open. The window starts with its first ad spin and ends
// AD_SPIN_COOLDOWN later, however many spins were used. With a stamp of 1000, the refresh at 1000
// + AD_SPIN_COOLDOWN is the earliest that sets count and stamp back to 0. This must happen before
// the count is read for the button below.
void WheelPopup::RefreshButtons() {
    auto& data = Data();
    const std::int64_t stamp = static_cast<int>(data.wheelAdSpinTS());
    if (stamp != 0) {
        const std::int64_t passed = static_cast<std::int64_t>(TimestampUtil::GetTimestamp()) - stamp;
        if (passed < 0) EngineLog::Error("[WheelPopup] the ad-spin window starts in the future; it is ended");
        if (passed < 0 || passed >= AD_SPIN_COOLDOWN) {
            data.wheelAdSpinsCount().SetValue(0);
            data.wheelAdSpinTS().SetValue(0);
        }
    }
    if (auto* button = CommonSpinButton.Get()) button->SetInteractable(CheckEnoughCoins());
    const bool available = CheckAdSpinAvailable();
    const bool ready = AdReady();
    if (auto* button = AdSpinButton.Get()) {
        // With the ad spins used up the button disappears; while only the ad is missing it stays
        // visible but disabled.
        button->gameObject().SetActive(available);
        button->SetInteractable(available && ready);
    }
    // The running check keeps it to one waiting routine, however often the buttons are refreshed.
    if (!ready && !mWaitForAdIsLoadedCoroutine.IsRunning()) mWaitForAdIsLoadedCoroutine = StartRoutine(WaitForAdIsLoaded());
}

Routine WheelPopup::WaitForAdIsLoaded() {
    while (!AdReady()) co_await WaitSeconds(AD_CHECK_SECONDS);
    // A running spin keeps its buttons off; the refresh after it stops decides.
    if (!mSpinning)
        if (auto* button = AdSpinButton.Get()) button->SetInteractable(CheckAdSpinAvailable());
    mWaitForAdIsLoadedCoroutine = {};
}

void WheelPopup::OnCommonSpinButtonPressed() {
    if (mSpinning || !CheckEnoughCoins()) return;
    // The price is taken before the wheel turns, so from here on the player is owed a result.
    if (auto* wallet = Currency::Instance()) wallet->Remove(SPIN_PRICE, CURRENCY_LOCATION);
    if (auto* text = UserCoinsText.Get()) text->SetText(std::to_string(Coins()));
    Spin();
}

void WheelPopup::OnAdSpinButtonPressed() {
    if (mSpinning || !AdReady()) return;
    if (static_cast<int>(Data().wheelAdSpinsCount()) >= AD_SPINS_COUNT) return;
    // One ad at a time: an ad that ends without its reward turns the button back on.
    if (auto* button = AdSpinButton.Get()) button->SetInteractable(false);
    // Subscribed before ShowAd, so that an outcome reported at once is not missed.
    EventController::AddListener(EventMessage::RewardedAdRewardReceived,
                                 EventListener<std::string>::Bind<&WheelPopup::OnRewardReceived>(*this), false);
    EventController::AddListener(EventMessage::RewardedAdResult,
                                 EventListener<std::string, bool>::Bind<&WheelPopup::OnAdResult>(*this), false);
    if (auto* ad = RewardedAd::Instance()) ad->ShowAd(RewardedAd::REWARD_WHEEL_SPIN);
}

// Also called from OnDestroy, when there may be no ad running and nothing to remove.
void WheelPopup::StopWaitingForAd() {
    EventController::RemoveListener(EventMessage::RewardedAdRewardReceived,
                                    EventListener<std::string>::Bind<&WheelPopup::OnRewardReceived>(*this));
    EventController::RemoveListener(EventMessage::RewardedAdResult,
                                    EventListener<std::string, bool>::Bind<&WheelPopup::OnAdResult>(*this));
}

void WheelPopup::OnAdResult(std::string tag, bool rewarded) {
    // A rewarded result is left to OnRewardReceived, and other tags belong to ads shown for
    // another purpose.
    if (tag != RewardedAd::REWARD_WHEEL_SPIN || rewarded) return;
    StopWaitingForAd();
    RefreshButtons();
}

void WheelPopup::OnRewardReceived(std::string tag) {
    if (tag != RewardedAd::REWARD_WHEEL_SPIN) return;
    StopWaitingForAd();
    auto& data = Data();
    // A negative stored count is read as 0. The first spin of a window (0 to 1) sets its stamp;
    // the second (1 to 2) leaves it, so later spins don't prolong the window.
    const int used = std::max(0, static_cast<int>(data.wheelAdSpinsCount())) + 1;
    data.wheelAdSpinsCount().SetValue(used);
    if (used == 1) data.wheelAdSpinTS().SetValue(TimestampUtil::GetTimestamp());
    Spin();
}

void WheelPopup::Spin() {
    if (mSpinning) return;
    mSpinning = true;
    if (auto* button = CommonSpinButton.Get()) button->SetInteractable(false);
    if (auto* button = AdSpinButton.Get()) button->SetInteractable(false);
    auto& spins = Data().wheelSpinsCount();
    int spin = spins;
    if (spin < 0) EngineLog::Error("[WheelPopup] negative spin count " + std::to_string(spin) + "; read as 0");
    // The list starts again after its last entry: a count equal to its size is read as 0 and
    // stored as 1 below.
    if (spin < 0 || spin >= static_cast<int>(SPIN_RESULTS.size())) spin = 0;
    // The entries number the sectors from 1, so an entry of 3 means index 2. The index is set
    // before the wheel moves, because OnDestroy may need it during the turn.
    mSectorIndex = SPIN_RESULTS[static_cast<std::size_t>(spin)] - 1;
    spins.SetValue(spin + 1);

    auto* wheel = Wheel.Get();
    // Without a wheel to turn the spin still counts: it goes straight to its result.
    if (!wheel) {
        OnWheelStopped();
        return;
    }
    auto& object = wheel->gameObject();
    const float from = NormalizedAngle(object.transform().localEulerAngles.z);
    // The turn is computed from the normalized angle, so the wheel has to stand at that same value
    // when the tween starts.
    object.transform().localEulerAngles = {0, 0, from};
    Ref<WheelPopup> self = this;
    Ref<GameObject> target(object);
    const float stop = SECTOR_DEGREES * static_cast<float>(mSectorIndex);
    turn_ = Tween::Rotate(object, {0, 0, from - TurnDegrees(from, mSectorIndex)}, SPIN_SECONDS)
                ->SetEase(Ease::OutCubic)
                ->OnComplete([self, target, stop] {
                    // The tween ends whole turns below zero; this writes the same position as the
                    // plain sector angle.
                    if (auto* o = target.Get()) o->transform().localEulerAngles = {0, 0, stop};
                    if (auto* p = self.Get()) p->OnWheelStopped();
                });
}

void WheelPopup::OnWheelStopped() {
    mSpinning = false;
    // The particle list may be shorter than the number of sectors; a sector without an entry just
    // has no effect.
    if (mSectorIndex >= 0 && static_cast<std::size_t>(mSectorIndex) < WheelSectorsParticles.size())
        if (auto* particles = WheelSectorsParticles[static_cast<std::size_t>(mSectorIndex)].Get()) particles->Play();
    const int prize = SECTORS_REWARDS[static_cast<std::size_t>(mSectorIndex)];
    if (prize != 0) {
        // Read before Add, because the label counts up from the old total: 100 coins and a prize
        // of 50 run from 100 to 150.
        const int before = Coins();
        if (auto* wallet = Currency::Instance()) wallet->Add(prize, CURRENCY_LOCATION);
        if (auto* text = UserCoinsText.Get()) {
            Ref<Text> label(*text);
            count_ = Tween::Int(before, Coins(), COUNT_SECONDS, [label](int v) {
                if (auto* t = label.Get()) t->SetText(std::to_string(v));
            });
            count_->SetLink(*text);
        }
    } else {
        PopupManager::Of(engine()).Open(OFFER_POPUP_NAME, true);
    }
    StartRoutine(RefreshLater());
}

// Spin turned both buttons off. After a pause this refresh turns on whichever the new coin total
// and the ad state allow.
Routine WheelPopup::RefreshLater() {
    co_await WaitSeconds(REFRESH_AFTER_STOP_SECONDS);
    RefreshButtons();
}
