/*
 * Paints the shop's pictures from geometry: each function gives the colour at a point (u, v) of
 * the unit square, v growing downwards, and Painted passes it to UiArt::Smooth. Shapes are tested
 * from front to back and the first hit returns, so moving a test changes what covers what. Nothing
 * depends on the pixel size except the size of the finished sprite. Points outside the shapes
 * return a transparent colour.
 */
#include "apps/game/ShopArt.h"

#include "apps/game/UiArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

using Corvel::Color;

namespace {

template <class Shade>
Corvel::SpritePtr Painted(const char* name, int size, Shade shade) {
    return UiArt::Smooth(name, size, 4, shade);
}

constexpr Color kNone{0, 0, 0, 0};
constexpr Color kGold{0.98f, 0.78f, 0.2f, 1};
constexpr Color kGoldDark{0.8f, 0.52f, 0.08f, 1};
constexpr Color kRed{0.86f, 0.2f, 0.22f, 1};

bool InBox(float u, float v, float u0, float v0, float u1, float v1) { return u >= u0 && u <= u1 && v >= v0 && v <= v1; }

// Whether (u, v) lies inside the triangle a, b, c.
bool InTriangle(float u, float v, float ax, float ay, float bx, float by, float cx, float cy) {
    // The sign tells on which side of the line through the two corners the point lies; zero means
    // on the line.
    auto side = [](float px, float py, float x0, float y0, float x1, float y1) {
        return (px - x1) * (y0 - y1) - (x0 - x1) * (py - y1);
    };
    const float d1 = side(u, v, ax, ay, bx, by), d2 = side(u, v, bx, by, cx, cy), d3 = side(u, v, cx, cy, ax, ay);
    // A point inside is on the same side of all three edges, whichever way round the corners are
    // given. For (0,0), (1,0), (0,1), the point (0.2, 0.2) gives 0.2, 0.6, 0.2 and is inside; (1,
    // 1) gives a positive and a negative value and is outside.
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

}  // namespace

namespace ShopArt {

Corvel::SpritePtr Crown(int size) {
    return Painted("crown", size, [](float u, float v) {
        if (InBox(u, v, 0.14f, 0.66f, 0.86f, 0.84f)) {
            // The band, with three round stones.
            for (float cu : {0.3f, 0.5f, 0.7f})
                if (std::hypot(u - cu, v - 0.75f) < 0.055f) return kRed;
            return kGoldDark;
        }
        // Three overlapping triangles make the points, and the box fills the notches between them
        // up to v = 0.48.
        const bool points = InTriangle(u, v, 0.14f, 0.66f, 0.14f, 0.22f, 0.38f, 0.66f) ||
                            InTriangle(u, v, 0.3f, 0.66f, 0.5f, 0.14f, 0.7f, 0.66f) ||
                            InTriangle(u, v, 0.62f, 0.66f, 0.86f, 0.22f, 0.86f, 0.66f) ||
                            InBox(u, v, 0.14f, 0.48f, 0.86f, 0.66f);
        if (points) return kGold;
        // Each ball is centred 0.02 above a tip with a radius of 0.06, so it overlaps the point it
        // sits on.
        for (auto [cu, cv] : {std::pair{0.14f, 0.2f}, std::pair{0.5f, 0.12f}, std::pair{0.86f, 0.2f}})
            if (std::hypot(u - cu, v - cv) < 0.06f) return kGold;
        return kNone;
    });
}

Corvel::SpritePtr NoAds(int size) {
    return Painted("no-ads", size, [](float u, float v) {
        const float r = std::hypot(u - 0.5f, v - 0.5f);
        // The bar from the upper left to the lower right, inside the ring.
        const float bar = std::abs((u - 0.5f) - (v - 0.5f)) / std::sqrt(2.0f);
        // Tested before the screen and triangle so that the sign crosses them out; the outer
        // radius also trims the ends of the bar.
        if (r <= 0.46f && (r >= 0.38f || bar <= 0.045f)) return kRed;
        if (InTriangle(u, v, 0.42f, 0.36f, 0.42f, 0.64f, 0.62f, 0.5f)) return Color{1, 1, 1, 1};
        if (InBox(u, v, 0.24f, 0.3f, 0.76f, 0.7f)) return Color{0.2f, 0.24f, 0.32f, 1};
        return kNone;
    });
}

Corvel::SpritePtr Gift(int size, Color box, Color ribbon) {
    return Painted("gift", size, [box, ribbon](float u, float v) {
        const bool lid = InBox(u, v, 0.14f, 0.34f, 0.86f, 0.48f);
        const bool body = InBox(u, v, 0.2f, 0.48f, 0.8f, 0.88f);
        // One ribbon strip, u from 0.43 to 0.57, runs through lid and body alike. The bow's
        // circles below are stretched 1.4 times sideways, so each is 0.112 by 0.08 in half-size:
        // they meet in the middle and end at v = 0.33, just above the lid.
        if (lid || body) return std::abs(u - 0.5f) < 0.07f ? ribbon : box;
        // The bow: two loops above the lid.
        if (std::hypot((u - 0.4f) / 1.4f, v - 0.25f) < 0.08f || std::hypot((u - 0.6f) / 1.4f, v - 0.25f) < 0.08f)
            return ribbon;
        return kNone;
    });
}

Corvel::SpritePtr CoinStack(int size) {
    return Painted("coin-stack", size, [](float u, float v) {
        // Three coins seen from the side, the top one's face from above.
        const float face = std::hypot((u - 0.5f) / 0.32f, (v - 0.36f) / 0.1f);
        // Distance in units of the ellipse's radii, so 1 is the edge and the part beyond 0.7 forms
        // the darker rim.
        if (face <= 1) return face > 0.7f ? kGoldDark : kGold;
        for (float top : {0.38f, 0.5f, 0.62f}) {
            const float bottom = top + 0.12f;
            // The same ellipse at the coin's lower edge rounds its underside; the lowest coin ends
            // at 0.74 + 0.1 = 0.84.
            const float curve = std::hypot((u - 0.5f) / 0.32f, (v - bottom) / 0.1f);
            // The stripes depend on v alone and change every 1/40 of the height: v = 0.4 gives 16,
            // remainder 0, dark; v = 0.43 gives 17.2, remainder 1.2, light.
            if ((InBox(u, v, 0.18f, top, 0.82f, bottom) || curve <= 1) && std::abs(u - 0.5f) <= 0.32f)
                return std::fmod(v * 40, 2.0f) < 1 ? kGoldDark : kGold;
        }
        return kNone;
    });
}

}  // namespace ShopArt
