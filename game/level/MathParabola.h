#pragma once
// MathParabola: points along a straight path from start to end with a bow added to one axis. The
// bow f(t) = 4 h t - 4 h t^2 is 0 at both ends and `height` at the middle; the straight part uses
// t clamped to [0, 1], the bow the raw t (so a t just past 1 lands a hair off the end).

#include "platform/engine/Transform.h"

struct MathParabola {
    // The bow bends x (sideways): the path of the hint flight.
    static Corvel::Vector3 Parabola1(Corvel::Vector3 start, Corvel::Vector3 end, float height, float t);
    // The bow bends y.
    static Corvel::Vector3 Parabola(Corvel::Vector3 start, Corvel::Vector3 end, float height, float t);
};
