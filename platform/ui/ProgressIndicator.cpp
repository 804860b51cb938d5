#include "platform/ui/ProgressIndicator.h"

#include <algorithm>
#include <cmath>

namespace Corvel {

void ProgressIndicator::SetValue(float value) {
    value_ = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    if (auto* image = fill.Get()) image->SetFillAmount(value_);
}

}  // namespace Corvel
