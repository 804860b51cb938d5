#pragma once
// LineRenderer: a polyline drawn in the object's local units (UI units under a canvas), its width
// and colour blended from the start to the end. The outlines of found differences are drawn with
// it: invisible at width 0, shown by giving them a width.

#include "platform/engine/Component.h"
#include "platform/ui/Vector2.h"

#include <vector>

namespace Corvel {

class LineRenderer : public Component {
public:
    float startWidth = 1, endWidth = 1;
    Color startColor, endColor;
    // Joins the last point back to the first.
    bool loop = false;

    const std::vector<Vector2>& Positions() const { return positions_; }
    int PositionCount() const { return static_cast<int>(positions_.size()); }
    void SetPositions(std::vector<Vector2> points) { positions_ = std::move(points); }
    // Grows with points at the origin or drops the last points.
    void SetPositionCount(int count);
    // Points out of range are ignored.
    void SetPosition(int index, Vector2 point);
    Vector2 GetPosition(int index) const;
    // Drops the points that lie within `tolerance` of the line kept through the others (the
    // Ramer-Douglas-Peucker reduction); the first and last points always stay.
    void Simplify(float tolerance);

    // Width and colour at a fraction (0..1) of the way along the points.
    float WidthAt(float t) const { return startWidth + (endWidth - startWidth) * t; }
    Color ColorAt(float t) const;

private:
    std::vector<Vector2> positions_;
};

}  // namespace Corvel
