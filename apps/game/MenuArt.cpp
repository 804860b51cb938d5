/*
 * Computes two sprites from formulas: each builder passes a function that maps a point (u, v) to a
 * colour, with v growing downwards, and UiArt::Smooth turns it into pixels. Shapes are tested
 * front to back and the first hit returns, so the order of the tests is the layering.
 */
#include "apps/game/MenuArt.h"

#include "apps/game/UiArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

namespace MenuArt {

namespace {

template <class Shade>
Corvel::SpritePtr Paint(const char* name, int size, Shade shade) {
    return UiArt::Smooth(name, size, 4, shade);
}

constexpr Corvel::Color kNone{0, 0, 0, 0};

bool InRoundedBox(float u, float v, float left, float top, float right, float bottom, float radius) {
    const float cx = std::clamp(u, left + radius, right - radius), cy = std::clamp(v, top + radius, bottom - radius);
    return u >= left && u <= right && v >= top && v <= bottom && std::hypot(u - cx, v - cy) <= radius;
}

}  // namespace

Corvel::SpritePtr Gear(int size) {
    return Paint("gear", size, [](float u, float v) {
        const float dx = u - 0.5f, dy = v - 0.5f;
        const float r = std::hypot(dx, dy);
        const float angle = std::atan2(dy, dx);
        // Eight teeth: the outline swings between the body's and the teeth's radius.
        const float tooth = std::cos(angle * 8) > 0.2f ? 0.47f : 0.38f;
        const bool solid = r <= tooth && r >= 0.15f;
        return solid ? Corvel::Color{1, 1, 1, 1} : kNone;
    });
}

Corvel::SpritePtr Emblem(int size) {
    return Paint("emblem", size, [](float u, float v) {
        constexpr Corvel::Color card{0.93f, 0.89f, 0.78f, 1}, sky{0.45f, 0.7f, 0.92f, 1}, hill{0.3f, 0.68f, 0.4f, 1};
        constexpr Corvel::Color gold{0.98f, 0.76f, 0.22f, 1}, lens{0.8f, 0.92f, 1, 0.55f};
        // The glass: a gold ring with a pale lens and a handle towards the lower right.
        const float gx = u - 0.62f, gy = v - 0.46f, gr = std::hypot(gx, gy);
        if (gr >= 0.17f && gr <= 0.22f) return gold;
        // Axes turned by 45 degrees: `along` points to the lower right. The handle starts at 0.21,
        // inside the ring's outer 0.22, so no gap shows.
        const float along = (gx + gy) / std::numbers::sqrt2_v<float>, across = (gx - gy) / std::numbers::sqrt2_v<float>;
        if (along > 0.21f && along < 0.44f && std::abs(across) < 0.045f) return gold;
        // Two cards, each a small landscape: sky above, a hill below.
        for (const float left : {0.06f, 0.5f}) {
            if (InRoundedBox(u, v, left, 0.28f, left + 0.42f, 0.68f, 0.04f)) {
                const bool inner = u > left + 0.03f && u < left + 0.39f && v > 0.31f && v < 0.65f;
                Corvel::Color c = card;
                if (inner) c = v > 0.52f - 0.08f * std::sin((u - left) * 9) ? hill : sky;
                // Over a card the lens is mixed in at 40 percent and stays opaque; elsewhere its
                // own alpha of 0.55 applies.
                if (gr < 0.17f) c = {c.r * 0.6f + lens.r * 0.4f, c.g * 0.6f + lens.g * 0.4f, c.b * 0.6f + lens.b * 0.4f, 1};
                return c;
            }
        }
        if (gr < 0.17f) return lens;
        return kNone;
    });
}

}  // namespace MenuArt
