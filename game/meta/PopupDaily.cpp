/*
 * Runs the daily reward popup: day buttons, coin count, ad button and the layout around the
 * banner. Start subscribes, wires the buttons, applies the current state and starts a polling
 * routine. A coin change arrives as an event and animates tweenedValue, which the routine copies
 * to the text while updating is set. Claims go through TakeReward to DailyController, which
 * decides the current day and whether its reward is available. OnDisable stops the routine, the
 * listeners and the running count.
 */
#include "game/meta/PopupDaily.h"

#include "game/app/Currency.h"
#include "game/app/EventController.h"
#include "game/meta/DailyController.h"
#include "game/services/BannerAd.h"
#include "game/services/RewardedAd.h"
#include "platform/engine/GameObject.h"

#include <string>

using namespace Corvel;

// The bar shows value as a share of TAKEN, so TAKEN itself fills it to 1. The value is remembered
// even when there is no bar to show it.
void DailyButton::SetProgress(int value, bool animated) {
    progressValue_ = value;
    auto* bar = progressor.Get();
    if (!bar) return;
    const float shown = static_cast<float>(value) / TAKEN;
    // Stopped in both modes: a tween still running would write its own values over one set at
    // once.
    if (tween_) tween_->Kill();
    if (!animated) {
        bar->SetValue(shown);
        return;
    }
    Ref<ProgressIndicator> ref(*bar);
    // Starts from what the bar shows now, not from the previous target, so a tween cut off midway
    // continues without a jump.
    tween_ = Tween::Float(bar->Value(), shown, PROGRESS_SECONDS, [ref](float v) {
        if (auto* b = ref.Get()) b->SetValue(v);
    });
    tween_->SetLink(*bar);
}

void PopupDaily::Start() {
    Listen(true);
    auto* wallet = Currency::Instance();
    if (auto* text = coinText.Get()) text->SetText(std::to_string(wallet ? wallet->Count() : 0));
    // The callbacks hold a Ref instead of this and test it on each press, because they are stored
    // in the buttons and not in this object.
    Ref<PopupDaily> self = this;
    if (auto* button = adButton.Get())
        button->onClick.AddListener([self] {
            if (!self.Get()) return;
            if (auto* ad = RewardedAd::Instance()) ad->ShowAd(RewardedAd::REWARD_CURRENCY);
        });
    auto* daily = DailyController::Instance();
    for (std::size_t d = 0; d < dailyButtons.size(); ++d) {
        auto* day = dailyButtons[d].Get();
        if (!day) continue;
        // The seventh day's label is the scene's own.
        if (d + 1 < dailyButtons.size())
            if (auto* label = day->coinCount.Get()) label->SetText("+" + std::to_string(daily->RewardOf(static_cast<int>(d))));
        if (auto* take = day->takeButton.Get())
            take->onClick.AddListener([self, d] {
                if (auto* p = self.Get()) p->TakeReward(static_cast<int>(d));
            });
    }
    RefreshStates(false);
    auto* banner = BannerAd::Instance();
    // The banner events report changes only, so the present state is applied by hand here. No
    // banner object counts as hidden.
    if (banner && banner->bannerIsShowing) OnBannerShown();
    else OnBannerHidden();
    StartRoutine(RefreshRoutine());
}

void PopupDaily::RefreshStates(bool animated) {
    auto* daily = DailyController::Instance();
    const int current = daily->CurrentDay();
    for (std::size_t d = 0; d < dailyButtons.size(); ++d) {
        auto* day = dailyButtons[d].Get();
        if (!day) continue;
        const int index = static_cast<int>(d);
        // With current day 2, days 0 and 1 are full and day 2 is at TO_TAKE until its reward is
        // gone. Later days get no progress value and keep what they had, but their buttons are
        // still made unpressable below.
        if (index < current) day->SetProgress(DailyButton::TAKEN, animated);
        else if (index == current)
            day->SetProgress(daily->DailyAvailable() ? DailyButton::TO_TAKE : DailyButton::TAKEN, animated);
        if (auto* take = day->takeButton.Get()) take->SetInteractable(index == current && daily->DailyAvailable());
    }
}

void PopupDaily::TakeReward(int day) {
    auto* daily = DailyController::Instance();
    // The day was bound to the button in Start, while the controller's state can change as the
    // popup stays open, so each press is checked again.
    if (day != daily->CurrentDay() || !daily->DailyAvailable()) return;
    if (day >= 0 && static_cast<std::size_t>(day) < dailyButtons.size())
        if (auto* button = dailyButtons[static_cast<std::size_t>(day)].Get()) {
            button->SetProgress(DailyButton::TAKEN, true);
            if (auto* take = button->takeButton.Get()) take->SetInteractable(false);
            if (auto* particles = button->coinParticles.Get()) particles->Play();
        }
    // The claim does not hang on the visuals: it is made even when the day's button ref is empty.
    daily->OnGetReward();
}

void PopupDaily::OnAdCurrencySuccess() {
    if (auto* particles = adPs.Get()) particles->Play();
}

void PopupDaily::OnCurrencyCountChanged(int count) {
    auto* text = coinText.Get();
    if (!text) return;
    int shown = 0;
    try {
        // The count starts from the number on screen. If the text goes from 10 towards 15 and
        // reads 13 when a change to 20 arrives, the new count runs from 13 to 20. Text that is no
        // number, or too large for an int, makes stoi throw; the count then starts at its target.
        shown = std::stoi(text->GetText());
    } catch (const std::exception&) {
        shown = count;
    }
    // Two counts running together would both write tweenedValue.
    if (_tweenerCore) _tweenerCore->Kill();
    // From here RefreshRoutine writes the text, until the count completes.
    updating = true;
    tweenedValue = shown;
    Ref<PopupDaily> self = this;
    _tweenerCore = Tween::Int(shown, count, COUNT_SECONDS, [self](int v) {
                       if (auto* p = self.Get()) p->tweenedValue = v;
                   })
                       ->SetEase(Ease::InOutCubic)
                       ->OnComplete([self, count] {
                           auto* p = self.Get();
                           if (!p) return;
                           p->updating = false;
                           // The exact total is written here because updating is already false, so
                           // the routine will not copy the last value.
                           if (auto* t = p->coinText.Get()) t->SetText(std::to_string(count));
                       });
    _tweenerCore->SetLink(*this);
    if (pulse_) pulse_->Kill();
    auto& object = text->gameObject();
    Ref<GameObject> target(object);
    pulse_ = Tween::Scale(object, {PULSE_SCALE, PULSE_SCALE, 0}, PULSE_SECONDS)
                 ->SetEase(Ease::InCubic)
                 ->OnComplete([self, target] {
                     auto* p = self.Get();
                     auto* o = target.Get();
                     if (!p || !o) return;
                     // Kept in the same field as the first half, so the next coin change stops
                     // whichever half is running.
                     p->pulse_ = Tween::Scale(*o, {1, 1, 0}, PULSE_SECONDS)->SetEase(Ease::InCubic);
                 });
}

void PopupDaily::OnBannerShown() {
    if (auto* rect = container.Get()) {
        rect->bottom = BANNER_BOTTOM;
        rect->top = TOP;
    }
}

void PopupDaily::OnBannerHidden() {
    if (auto* rect = container.Get()) {
        rect->bottom = NO_BANNER_BOTTOM;
        rect->top = TOP;
    }
}

void PopupDaily::OnDisable() {
    StopAllRoutines();
    Listen(false);
    if (_tweenerCore) _tweenerCore->Kill();
}

void PopupDaily::Listen(bool on) {
    // A repeated call with the same value does nothing, so no listener is registered twice.
    if (on == listening_) return;
    listening_ = on;
    // Both branches share these four bindings. An event added in one branch needs its counterpart
    // in the other, or it stays registered after OnDisable.
    const auto adCoin = EventListener<>::Bind<&PopupDaily::OnAdCurrencySuccess>(*this);
    const auto count = EventListener<int>::Bind<&PopupDaily::OnCurrencyCountChanged>(*this);
    const auto shown = EventListener<>::Bind<&PopupDaily::OnBannerShown>(*this);
    const auto hidden = EventListener<>::Bind<&PopupDaily::OnBannerHidden>(*this);
    if (on) {
        EventController::AddListener(EventMessage::OnAdCurrencySuccess, adCoin, false);
        EventController::AddListener(EventMessage::OnCurrencyCountChanged, count, false);
        EventController::AddListener(EventMessage::OnBannerShown, shown, false);
        EventController::AddListener(EventMessage::OnBannerHidden, hidden, false);
    } else {
        EventController::RemoveListener(EventMessage::OnAdCurrencySuccess, adCoin);
        EventController::RemoveListener(EventMessage::OnCurrencyCountChanged, count);
        EventController::RemoveListener(EventMessage::OnBannerShown, shown);
        EventController::RemoveListener(EventMessage::OnBannerHidden, hidden);
    }
}

Routine PopupDaily::RefreshRoutine() {
    for (;;) {
        if (auto* button = adButton.Get()) {
            auto* ad = RewardedAd::Instance();
            button->SetInteractable(ad && ad->CheckReady(true));
        }
        // The tween may update more often, but its values reach the text only once per
        // REFRESH_SECONDS. Outside a count the text is left alone.
        if (updating)
            if (auto* text = coinText.Get()) text->SetText(std::to_string(tweenedValue));
        co_await WaitRealSeconds(REFRESH_SECONDS);
    }
}
