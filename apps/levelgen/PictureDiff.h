#pragma once
// PictureDiff: compares the two pictures of a level with its zones, as a player would see them:
// every zone must hold a real difference, and nothing outside the zones may differ beyond the
// given noise. A pixel belongs to a zone when the game's own hit test puts its centre inside the
// zone's polygon.

#include "game/level/Shape.h"
#include "platform/engine/ImageCodec.h"

#include <string>
#include <vector>

namespace LevelGen {

struct DiffLimits {
    int changedLevel = 60;     // a channel differing by this much is a real change
    int minChangedPixels = 150;  // real changes each zone must hold: enough to be seen
    int noiseLevel = 0;         // largest channel difference allowed outside the zones
};

// The box around a zone's polygon, in file coordinates.
struct ZoneBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
ZoneBox ZoneBounds(const Shape& zone);

struct DiffReport {
    std::vector<int> changedPerZone;  // pixels of real change in each zone
    int worstOutside = 0;             // the largest channel difference outside every zone
};

// Shapes as read from the shapes file (points are extracted here when empty).
DiffReport ComparePictures(const Corvel::RgbaImage& first, const Corvel::RgbaImage& second, std::vector<Shape> zones,
                           const DiffLimits& limits = {});

// True when the report meets the limits; otherwise `error` says which zone or what failed.
bool MeetsLimits(const DiffReport& report, const DiffLimits& limits, std::string* error);

}  // namespace LevelGen
