/*
 * Keeps the on/off state and mirrors it to the check mark; a press goes through SetIsOn, so
 * listeners hear it too.
 */
#include "platform/ui/Toggle.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace Corvel {

void Toggle::SetIsOn(bool value) {
    if (isOn_ == value) return;
    isOn_ = value;
    // The look is settled before listeners run, so a handler finds state and check mark in
    // agreement.
    RefreshLook();
    onValueChanged.Invoke(value);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
    isOn_ = value;
    RefreshLook();
}

void Toggle::RefreshLook() {
    if (auto* g = graphic.Get()) g->SetEnabled(isOn_);
}

bool Toggle::IsInteractable() const { return interactable && CanvasGroup::AllowsInteraction(gameObject()); }

bool Toggle::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return false;
    SetIsOn(!isOn_);
    return true;
}

}  // namespace Corvel
