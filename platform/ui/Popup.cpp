#include "platform/ui/Popup.h"

#include "platform/runtime/EngineLog.h"
#include "platform/ui/Button.h"
#include "platform/ui/GameEvents.h"
#include "platform/ui/Toggle.h"

#include <algorithm>
#include <exception>

namespace Corvel {

const char* PopupStateName(PopupState state) {
    switch (state) {
        case PopupState::Hidden: return "Hidden";
        case PopupState::Showing: return "Showing";
        case PopupState::Shown: return "Shown";
        case PopupState::Hiding: return "Hiding";
    }
    return "?";
}

void Popup::Show(bool animated) {
    if (!IsAlive()) return;
    if (state_ == PopupState::Shown) return;
    if (state_ == PopupState::Showing && animated) return;
    if (!gameObject().ActiveSelf()) gameObject().SetActive(true);
    if (tween_) tween_->Kill();
    tween_.reset();
    state_ = PopupState::Showing;
    if (!animated || showDuration <= 0) {
        visibility_ = 1;
        EndShow();
        return;
    }
    Animate(1, showDuration);
}

void Popup::Hide(bool animated) {
    if (!IsAlive()) return;
    if (state_ == PopupState::Hidden) return;
    if (state_ == PopupState::Hiding && animated) return;
    if (tween_) tween_->Kill();
    tween_.reset();
    state_ = PopupState::Hiding;
    if (!animated || hideDuration <= 0) {
        visibility_ = 0;
        EndHide();
        return;
    }
    Animate(0, hideDuration);
}

void Popup::Animate(float target, double fullDuration) {
    const float from = visibility_;
    // Turning back part way takes the matching share of the full time.
    const double seconds = fullDuration * std::abs(target - from);
    tween_ = Tween::Float(from, target, seconds, [this](float v) { visibility_ = v; })
                 ->SetUnscaledTime()
                 ->SetLink(*this)
                 ->OnComplete([this, target] { target > 0.5f ? EndShow() : EndHide(); });
}

void Popup::EndShow() {
    tween_.reset();
    state_ = PopupState::Shown;
    visibility_ = 1;
    onShown.Invoke();
    if (!showEndEvent.empty() && IsAlive()) GameEvents::Of(engine()).Send(showEndEvent);
}

void Popup::EndHide() {
    tween_.reset();
    visibility_ = 0;
    gameObject().SetActive(false);
    state_ = PopupState::Hidden;
    auto actions = std::move(hideEndActions_);
    hideEndActions_.clear();
    for (auto& action : actions) {
        try {
            if (action) action();
        } catch (const std::exception& e) {
            EngineLog::Exception(e.what());
        } catch (...) {
            EngineLog::Exception("Unknown exception in an end-of-hide action");
        }
    }
    // An action may have destroyed the popup or shown it again.
    if (!IsAlive() || state_ != PopupState::Hidden) return;
    onHidden.Invoke();
    if (!hideEndEvent.empty() && IsAlive()) GameEvents::Of(engine()).Send(hideEndEvent);
    if (!IsAlive()) return;
    auto hook = managerHook_;
    if (destroyOnHide) GameObject::Destroy(&gameObject());
    if (hook) hook(*this);
}

void Popup::AddHideEndAction(std::function<void()> action) { hideEndActions_.push_back(std::move(action)); }

void Popup::OnDestroy() {
    if (tween_) tween_->Kill();
    tween_.reset();
}

std::vector<Button*> Popup::Buttons() const { return FindAll<Button>(); }

std::vector<Toggle*> Popup::Toggles() const { return FindAll<Toggle>(); }

Button* Popup::GetButton(std::size_t index) const {
    auto all = Buttons();
    return index < all.size() ? all[index] : nullptr;
}

Toggle* Popup::GetToggle(std::size_t index) const {
    auto all = Toggles();
    return index < all.size() ? all[index] : nullptr;
}

}  // namespace Corvel
