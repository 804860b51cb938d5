/*
 * Turns the elapsed share of a tween into an eased share using cubic curves.
 */
#include "platform/ui/Ease.h"

#include <algorithm>
#include <cmath>

namespace Corvel {

double EvaluateEase(Ease ease, double t) {
    // NaN is caught first because clamp would let it through.
    t = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            const double u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::InOutCubic: {
            // The halves meet at the middle: 4 * 0.125 and 1 - 1 / 2 both give 0.5.
            if (t < 0.5) return 4 * t * t * t;
            const double u = -2 * t + 2;
            return 1 - u * u * u / 2;
        }
    }
    return t;
}

}  // namespace Corvel
