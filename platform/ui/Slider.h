#pragma once
// Slider: a value between minValue and maxValue (rounded when wholeNumbers). SetValue clamps and
// raises onValueChanged when the value changes. Its look: the anchored fillRect spans the track
// from its left edge to the value, the anchored handleRect sits at the value.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/ControlLook.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEvent.h"

namespace Corvel {

class Slider : public Component {
public:
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    UiEvent<float> onValueChanged;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Ref<Graphic> targetGraphic;
    ColorBlock colors;

    float Value() const { return value_; }
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    // Places the fill and the handle for the current value.
    void RefreshLook();
    // The value under a point at `fraction` (0..1) of the track, as a drag sets it.
    float ValueAt(float fraction) const;
    // 0 at minValue, 1 at maxValue.
    float NormalizedValue() const;

private:
    float Clamp(float value) const;
    float value_ = 0;
};

}  // namespace Corvel
