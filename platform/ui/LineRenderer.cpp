/*
 * Stores the points of a polyline, blends its colour along the way and thins out points that add
 * little shape. Simplify marks the points to keep through a recursive split, then rebuilds the
 * list in the original order.
 */
#include "platform/ui/LineRenderer.h"

#include <cmath>

namespace Corvel {

void LineRenderer::SetPositionCount(int count) { positions_.resize(count < 0 ? 0 : static_cast<std::size_t>(count)); }

void LineRenderer::SetPosition(int index, Vector2 point) {
    if (index >= 0 && index < PositionCount()) positions_[static_cast<std::size_t>(index)] = point;
}

Vector2 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < PositionCount() ? positions_[static_cast<std::size_t>(index)] : Vector2{};
}

Color LineRenderer::ColorAt(float t) const {
    // The fraction is not clamped, so values outside 0 to 1 extrapolate past the end colours.
    auto mix = [t](float a, float b) { return a + (b - a) * t; };
    return {mix(startColor.r, endColor.r), mix(startColor.g, endColor.g), mix(startColor.b, endColor.b),
            mix(startColor.a, endColor.a)};
}

namespace {

float DistanceToSegment(Vector2 p, Vector2 a, Vector2 b) {
    const Vector2 ab = b - a;
    const float len2 = ab.x * ab.x + ab.y * ab.y;
    // A closed outline starts and ends at the same point; without this case the division below
    // would be by zero.
    if (len2 == 0) return Vector2::Distance(p, a);
    float t = ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2;
    // Clamping measures to the segment, not the endless line, so a point beyond an end is measured
    // to that end.
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return Vector2::Distance(p, a + ab * t);
}

void Reduce(const std::vector<Vector2>& points, std::size_t first, std::size_t last, float tolerance,
            std::vector<bool>& keep) {
    // Neighbouring points have nothing between them, which ends the recursion.
    if (last <= first + 1) return;
    float farthest = -1;
    std::size_t index = first;
    for (std::size_t i = first + 1; i < last; ++i) {
        const float d = DistanceToSegment(points[i], points[first], points[last]);
        if (d > farthest) {
            farthest = d;
            index = i;
        }
    }
    // For (0,0), (5,5), (10,0) and a tolerance of 1 the middle point is 5 away, so it is kept and
    // splits the range. At 5 or more the whole interior would be dropped.
    if (farthest <= tolerance) return;
    keep[index] = true;
    // Both halves include the split point, which is now a fixed end for each.
    Reduce(points, first, index, tolerance, keep);
    Reduce(points, index, last, tolerance, keep);
}

}  // namespace

void LineRenderer::Simplify(float tolerance) {
    // With fewer than three points there is no interior to drop, and front and back below need a
    // non-empty list.
    if (positions_.size() < 3) return;
    std::vector<bool> keep(positions_.size(), false);
    keep.front() = keep.back() = true;
    // Points are only marked here, since removing them during the recursion would shift the
    // indices it relies on.
    Reduce(positions_, 0, positions_.size() - 1, tolerance, keep);
    std::vector<Vector2> kept;
    for (std::size_t i = 0; i < positions_.size(); ++i)
        if (keep[i]) kept.push_back(positions_[i]);
    positions_ = std::move(kept);
}

}  // namespace Corvel
