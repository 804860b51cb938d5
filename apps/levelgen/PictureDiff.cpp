/*
 * Measures how two pictures differ, then judges the figures in a separate step. ComparePictures
 * gives each pixel to at most one zone, counting strong changes there and keeping the largest
 * channel difference elsewhere. Boxes from ZoneBounds rule out zones before the costlier polygon
 * test, and MeetsLimits turns the report into a verdict with a message.
 */
#include "apps/levelgen/PictureDiff.h"

#include "game/level/DifferenceChecker.h"

#include <algorithm>
#include <cstdlib>

namespace LevelGen {

ZoneBox ZoneBounds(const Shape& s) {
    // The box starts inside out so that the first point sets all four sides. With no complete
    // point it stays that way and holds no pixel.
    ZoneBox b{1e9f, 1e9f, -1e9f, -1e9f};
    for (std::size_t i = 0; i + 1 < s.path.size(); i += 2) {
        b.x0 = std::min(b.x0, s.path[i]);
        b.x1 = std::max(b.x1, s.path[i]);
        b.y0 = std::min(b.y0, s.path[i + 1]);
        b.y1 = std::max(b.y1, s.path[i + 1]);
    }
    return b;
}

DiffReport ComparePictures(const Corvel::RgbaImage& a, const Corvel::RgbaImage& b, std::vector<Shape> zones,
                           const DiffLimits& limits) {
    DiffReport report;
    report.changedPerZone.assign(zones.size(), 0);
    // Pixels cannot be paired here, so zero counts and the highest channel difference make the
    // default limits reject the pair.
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) {
        report.worstOutside = 255;
        return report;
    }
    std::vector<ZoneBox> bounds;
    for (auto& z : zones) {
        if (z.points.empty()) z.ExtractPoints();
        bounds.push_back(ZoneBounds(z));
    }
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * a.width + x) * 4;
            int diff = 0;
            // Alpha is left out. (10, 20, 30) against (10, 90, 25) gives 70, which reaches the
            // default changedLevel of 60.
            for (int ch = 0; ch < 3; ++ch) diff = std::max(diff, std::abs(int(a.pixels[i + ch]) - int(b.pixels[i + ch])));
            const float fx = x + 0.5f, fy = y + 0.5f;
            int zone = -1;
            // The first match ends the search, so where zones overlap a pixel counts for the lower
            // index alone.
            for (std::size_t z = 0; z < zones.size() && zone < 0; ++z) {
                const ZoneBox& bb = bounds[z];
                if (fx < bb.x0 || fx > bb.x1 || fy < bb.y0 || fy > bb.y1) continue;
                // Picture space has y upwards.
                if (DifferenceChecker::IsPointInsidePolygon({fx, Shape::PICTURE_HEIGHT - fy}, zones[z].points))
                    zone = static_cast<int>(z);
            }
            if (zone >= 0) {
                // A weaker change inside a zone is dropped: it neither counts nor reaches
                // worstOutside.
                if (diff >= limits.changedLevel) ++report.changedPerZone[static_cast<std::size_t>(zone)];
            } else {
                report.worstOutside = std::max(report.worstOutside, diff);
            }
        }
    }
    return report;
}

bool MeetsLimits(const DiffReport& report, const DiffLimits& limits, std::string* error) {
    for (std::size_t z = 0; z < report.changedPerZone.size(); ++z) {
        if (report.changedPerZone[z] < limits.minChangedPixels) {
            if (error)
                *error = "zone " + std::to_string(z) + " holds only " + std::to_string(report.changedPerZone[z]) +
                         " changed pixels";
            return false;
        }
    }
    if (report.worstOutside > limits.noiseLevel) {
        if (error) *error = "the pictures differ by " + std::to_string(report.worstOutside) + " outside the zones";
        return false;
    }
    return true;
}

}  // namespace LevelGen
