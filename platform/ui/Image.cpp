/*
 * Keeps the fill share within 0 to 1, turning NaN into 0 because clamp would pass it on.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace Corvel {

void Image::SetFillAmount(float value) { fillAmount = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f); }

}  // namespace Corvel
