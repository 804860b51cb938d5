#pragma once
// Toggle: an on/off switch. Pressing flips it while it is interactable (as for Button); SetIsOn
// raises onValueChanged when the value changes, SetIsOnWithoutNotify does not.

#include "platform/engine/Component.h"
#include "platform/ui/UiEvent.h"

namespace Corvel {

class Toggle : public Component {
public:
    bool interactable = true;
    UiEvent<bool> onValueChanged;

    bool IsOn() const { return isOn_; }
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value) { isOn_ = value; }
    bool IsInteractable() const;
    // Flips the switch as a player's press would. Returns whether it reacted.
    bool Press();

private:
    bool isOn_ = false;
};

}  // namespace Corvel
