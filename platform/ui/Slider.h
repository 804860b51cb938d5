#pragma once
// Slider: a value between minValue and maxValue (rounded when wholeNumbers). SetValue clamps and
// raises onValueChanged when the value changes.

#include "platform/engine/Component.h"
#include "platform/ui/UiEvent.h"

namespace Corvel {

class Slider : public Component {
public:
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    UiEvent<float> onValueChanged;

    float Value() const { return value_; }
    void SetValue(float value);
    void SetValueWithoutNotify(float value) { value_ = Clamp(value); }
    // 0 at minValue, 1 at maxValue.
    float NormalizedValue() const;

private:
    float Clamp(float value) const;
    float value_ = 0;
};

}  // namespace Corvel
