/*
 * Turns a polyline into separate triangles, two for each segment that has a length, already in the
 * coordinates of its points.
 */
#include "apps/frontend/DrawList.h"

namespace Corvel {

std::vector<Vertex> LineTriangles(const LineCommand& line) {
    std::vector<Vertex> out;
    const std::size_t n = line.points.size();
    // Widths and colours are read by point index, so a list of another length gives no triangles
    // at all.
    if (n < 2 || line.widths.size() != n || line.colors.size() != n) return out;
    // A loop has one more segment, from the last point back to the first.
    const std::size_t segments = line.loop ? n : n - 1;
    out.reserve(segments * 6);
    for (std::size_t i = 0; i < segments; ++i) {
        const std::size_t j = (i + 1) % n;
        const Vector2 p = line.points[i], q = line.points[j];
        const Vector2 along = q - p;
        const float length = along.Length();
        // Coincident points have no direction, and dividing by their distance would fail.
        if (length == 0) continue;
        const Vector2 dir = along / length;
        const Vector2 normal{-dir.y, dir.x};
        // At a joint both segments run on by half their width, so the corner is filled.
        const bool joinedStart = line.loop || i > 0, joinedEnd = line.loop || i + 1 < segments;
        // With width 4, a corner at (10, 0) between a horizontal and a vertical segment is covered
        // because each runs 2 past it.
        const Vector2 from = joinedStart ? p - dir * (line.widths[i] / 2) : p;
        const Vector2 to = joinedEnd ? q + dir * (line.widths[j] / 2) : q;
        const Vector2 np = normal * (line.widths[i] / 2), nq = normal * (line.widths[j] / 2);
        const Vertex a{from + np, {}, line.colors[i]}, b{to + nq, {}, line.colors[j]};
        const Vertex c{to - nq, {}, line.colors[j]}, d{from - np, {}, line.colors[i]};
        out.insert(out.end(), {a, b, c, a, c, d});
    }
    return out;
}

}  // namespace Corvel
