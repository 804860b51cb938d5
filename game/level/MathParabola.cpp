/*
 * Each public function takes a point on the segment from Straight and adds Bow to one coordinate,
 * leaving the other two on the line.
 */
#include "game/level/MathParabola.h"

#include <algorithm>

namespace {
float Bow(float height, float t) { return 4 * height * t - 4 * height * t * t; }

Corvel::Vector3 Straight(Corvel::Vector3 start, Corvel::Vector3 end, float t) {
    // At t = 1.5 the point stays at end, while Bow gives -3 times the height.
    const float k = std::clamp(t, 0.0f, 1.0f);
    return start + (end - start) * k;
}
}  // namespace

Corvel::Vector3 MathParabola::Parabola1(Corvel::Vector3 start, Corvel::Vector3 end, float height, float t) {
    Corvel::Vector3 p = Straight(start, end, t);
    p.x += Bow(height, t);
    return p;
}

Corvel::Vector3 MathParabola::Parabola(Corvel::Vector3 start, Corvel::Vector3 end, float height, float t) {
    Corvel::Vector3 p = Straight(start, end, t);
    p.y += Bow(height, t);
    return p;
}
