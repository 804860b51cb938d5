#pragma once
// Button: a pressable control. A press (Press, or the front end's click) runs the pointer-down
// actions and then the click actions, only while the button is interactable: its own flag, every
// enabled CanvasGroup above it, and its object active with the component enabled.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/ControlLook.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiEvent.h"

namespace Corvel {

class Button : public Component {
public:
    bool interactable = true;
    UiEvent<> onClick;
    UiEvent<> onPointerDown;
    // Tinted by `colors` for the button's state when drawn.
    Ref<Graphic> targetGraphic;
    ColorBlock colors;

    void SetInteractable(bool value) { interactable = value; }
    // Own flag and the canvas groups above; the object's activity is not looked at.
    bool IsInteractable() const;
    // A full press (down and up). Returns whether the button reacted.
    bool Press();
    // The front end's pointer-down alone. Returns whether the button reacted.
    bool PointerDown();
    // The front end's release over the button after its pointer-down: the click actions alone.
    bool Click();

private:
    bool CanReact() const;
};

}  // namespace Corvel
