/*
 * Describes each picture as a function from a point of the unit square to a colour, which Paint
 * passes to UiArt::Smooth to become a sprite. x runs to the right and y downwards, both from 0 to
 * 1, so the shapes keep their proportions at whatever size is asked for. The tests inside a
 * function run from the front shape to the back one and the first match returns, so their order is
 * the layering. Points that no shape claims stay transparent.
 */
#include "apps/game/RewardArt.h"

#include "apps/game/UiArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace RewardArt {

namespace {

using Corvel::Color;

constexpr Color kGold{0.98f, 0.76f, 0.22f, 1};
constexpr Color kGoldDark{0.78f, 0.53f, 0.1f, 1};
constexpr Color kWood{0.55f, 0.33f, 0.16f, 1};
constexpr Color kWoodDark{0.38f, 0.21f, 0.1f, 1};
constexpr Color kRed{0.86f, 0.2f, 0.2f, 1};
constexpr Color kNone{0, 0, 0, 0};

Corvel::SpritePtr Paint(const char* name, int size, const std::function<Color(float x, float y)>& paint) {
    return UiArt::Smooth(name, size, 2, paint);
}

// Edges count as inside, so two boxes that share an edge both claim it and the one tested first
// wins.
bool InBox(float x, float y, float left, float top, float right, float bottom) {
    return x >= left && x <= right && y >= top && y <= bottom;
}

}  // namespace

Color SectorColor(int sector) {
    static constexpr std::array<Color, 10> colors{{
        {0.24f, 0.47f, 0.85f, 1}, {0.2f, 0.7f, 0.35f, 1}, {0.95f, 0.55f, 0.15f, 1}, {0.62f, 0.3f, 0.75f, 1},
        {0.55f, 0.57f, 0.62f, 1}, {0.1f, 0.65f, 0.7f, 1}, {0.9f, 0.35f, 0.5f, 1}, {0.45f, 0.75f, 0.2f, 1},
        {0.2f, 0.35f, 0.65f, 1}, {0.86f, 0.2f, 0.2f, 1},
    }};
    // The remainder of a negative number is negative in C++, hence the second step: -1 gives -1,
    // then 9, while 23 gives 3.
    return colors[static_cast<std::size_t>(((sector % 10) + 10) % 10)];
}

Corvel::SpritePtr WheelFace(int size) {
    return Paint("wheel-face", size, [](float x, float y) {
        const float dx = x - 0.5f, dy = 0.5f - y;  // y up
        const float r = std::hypot(dx, dy);
        if (r > 0.5f) return kNone;
        if (r > 0.46f) return kGold;
        if (r < 0.07f) return r < 0.05f ? kGold : kGoldDark;
        // Counter-clockwise from the right, -180 to 180. The top (90) gives sector 0 and 54 gives
        // (90 - 54) / 36 = 1, so sectors run clockwise; 126 gives -1, which SectorColor wraps to
        // 9.
        const float angle = std::atan2(dy, dx) * 180 / std::numbers::pi_v<float>;
        // Sector i is centred at 90 - 36 i degrees of the face.
        const int sector = static_cast<int>(std::lround((90 - angle) / 36));
        // Degrees from the sector's edge; a thin line of 0.006 of the size between sectors.
        const float within = std::fmod(90 - angle + 18 + 720, 36.0f);
        // Turns a fixed width into degrees at this radius: about 1.1 at r = 0.3 but 3.4 at r =
        // 0.1. The hub has already returned, so r is never near zero.
        const float line = 0.006f / r * 180 / std::numbers::pi_v<float>;
        // The 720 above is 20 whole sectors: it keeps fmod's argument positive without moving the
        // edges.
        if (within < line || within > 36 - line) return kGoldDark;
        return SectorColor(sector);
    });
}

Corvel::SpritePtr Pointer(int size) {
    return Paint("wheel-pointer", size, [](float x, float y) {
        // Wide at the top, its tip at the bottom centre.
        const float half = 0.45f * (1 - y);
        // The half-width shrinks from 0.45 at the top to 0 at the bottom; at y = 0.5 the red spans
        // x from 0.275 to 0.725.
        return std::fabs(x - 0.5f) <= half && y >= 0.05f ? kRed : kNone;
    });
}

Corvel::SpritePtr Chest(int size, bool open) {
    return Paint(open ? "chest-open" : "chest-closed", size, [open](float x, float y) {
        // Tested first because it overlaps the band and the body, which would otherwise cover it.
        if (InBox(x, y, 0.45f, 0.5f, 0.55f, 0.64f)) return kGold;  // the lock
        if (InBox(x, y, 0.1f, 0.45f, 0.9f, 0.9f)) {
            if (InBox(x, y, 0.1f, 0.52f, 0.9f, 0.57f)) return kGold;  // the band
            return InBox(x, y, 0.14f, 0.49f, 0.86f, 0.86f) ? kWood : kWoodDark;
        }
        if (open) {
            // fmod repeats one circle every 0.12 across the row: x = 0.3 leaves 0.06, the centre
            // of a coin.
            if (InBox(x, y, 0.16f, 0.34f, 0.84f, 0.45f)) return std::hypot(std::fmod(x, 0.12f) - 0.06f, y - 0.4f) < 0.06f ? kGold : kGoldDark;
            return InBox(x, y, 0.1f, 0.08f, 0.9f, 0.3f) ? kWoodDark : kNone;  // the lid, standing up
        }
        // The inner box runs down to the lid's lower edge, so the dark seam there comes from the
        // body's own border, 0.45 to 0.49.
        return InBox(x, y, 0.1f, 0.2f, 0.9f, 0.45f) ? (InBox(x, y, 0.14f, 0.24f, 0.86f, 0.45f) ? kWood : kWoodDark) : kNone;
    });
}

Corvel::SpritePtr Key(int size) {
    return Paint("key", size, [](float x, float y) {
        const float ring = std::hypot(x - 0.28f, y - 0.5f);
        // The outer radius reaches x = 0.48 and the shaft starts at 0.45, so the two overlap
        // without a gap.
        if (ring < 0.2f && ring > 0.09f) return kGold;
        if (InBox(x, y, 0.45f, 0.45f, 0.92f, 0.55f)) return kGold;
        if (InBox(x, y, 0.72f, 0.55f, 0.8f, 0.7f) || InBox(x, y, 0.84f, 0.55f, 0.92f, 0.74f)) return kGold;
        return kNone;
    });
}

}  // namespace RewardArt
