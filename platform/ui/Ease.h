#pragma once
// Easing curves: map the elapsed share of a tween (0..1) to the share of the change applied.

namespace Corvel {

enum class Ease { Linear, InCubic, OutCubic, InOutCubic };

// t is clamped to 0..1; every curve gives 0 at 0 and 1 at 1.
double EvaluateEase(Ease ease, double t);

}  // namespace Corvel
