#pragma once
// Toggle: an on/off switch. Pressing flips it while it is interactable (as for Button); SetIsOn
// raises onValueChanged when the value changes, SetIsOnWithoutNotify does not. Its look: the
// `graphic` (a check mark) is enabled exactly while it is on; `targetGraphic` is tinted by state.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/ControlLook.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiEvent.h"

namespace Corvel {

class Toggle : public Component {
public:
    bool interactable = true;
    UiEvent<bool> onValueChanged;
    Ref<Graphic> targetGraphic;
    Ref<Graphic> graphic;
    ColorBlock colors;

    bool IsOn() const { return isOn_; }
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);
    // Shows the check mark for the current value (after `graphic` was set).
    void RefreshLook();
    bool IsInteractable() const;
    // Flips the switch as a player's press would. Returns whether it reacted.
    bool Press();

private:
    bool isOn_ = false;
};

}  // namespace Corvel
