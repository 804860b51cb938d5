#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace Corvel {

float Slider::Clamp(float value) const {
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (std::isnan(value)) value = lo;
    value = std::clamp(value, lo, hi);
    return wholeNumbers ? std::round(value) : value;
}

void Slider::SetValue(float value) {
    value = Clamp(value);
    if (value == value_) return;
    value_ = value;
    RefreshLook();
    onValueChanged.Invoke(value);
}

void Slider::SetValueWithoutNotify(float value) {
    value_ = Clamp(value);
    RefreshLook();
}

float Slider::ValueAt(float fraction) const {
    if (std::isnan(fraction)) fraction = 0;
    return Clamp(minValue + (maxValue - minValue) * std::clamp(fraction, 0.0f, 1.0f));
}

void Slider::RefreshLook() {
    const float n = NormalizedValue();
    if (auto* fill = fillRect.Get()) {
        fill->useAnchors = true;
        fill->anchorMin = {0, 0};
        fill->anchorMax = {n, 1};
    }
    if (auto* handle = handleRect.Get()) {
        handle->useAnchors = true;
        handle->anchorMin = {n, 0};
        handle->anchorMax = {n, 1};
    }
}

float Slider::NormalizedValue() const {
    if (maxValue == minValue) return 0;
    return (value_ - minValue) / (maxValue - minValue);
}

}  // namespace Corvel
