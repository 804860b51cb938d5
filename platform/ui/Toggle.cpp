#include "platform/ui/Toggle.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace Corvel {

void Toggle::SetIsOn(bool value) {
    if (isOn_ == value) return;
    isOn_ = value;
    onValueChanged.Invoke(value);
}

bool Toggle::IsInteractable() const { return interactable && CanvasGroup::AllowsInteraction(gameObject()); }

bool Toggle::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return false;
    SetIsOn(!isOn_);
    return true;
}

}  // namespace Corvel
