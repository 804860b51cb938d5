/*
 * Lets the pointer events through only when CanReact holds; Press tests it again between its two
 * events.
 */
#include "platform/ui/Button.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace Corvel {

bool Button::IsInteractable() const { return interactable && CanvasGroup::AllowsInteraction(gameObject()); }

// IsAlive comes first, so the later checks are skipped for a destroyed button.
bool Button::CanReact() const { return IsAlive() && IsActiveAndEnabled() && IsInteractable(); }

bool Button::Press() {
    if (!CanReact()) return false;
    onPointerDown.Invoke();
    // A pointer-down action may have disabled or destroyed the button.
    if (CanReact()) onClick.Invoke();
    // True even if the click was skipped, because the pointer-down actions have run.
    return true;
}

bool Button::Click() {
    if (!CanReact()) return false;
    onClick.Invoke();
    return true;
}

bool Button::PointerDown() {
    if (!CanReact()) return false;
    onPointerDown.Invoke();
    return true;
}

}  // namespace Corvel
