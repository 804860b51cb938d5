#include "apps/game/ShopArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

using Corvel::Color;

namespace {

// A sprite whose every pixel is the mean of 4 x 4 samples of `shade` (u, v in 0..1, v down).
template <class Shade>
Corvel::SpritePtr Painted(const char* name, int size, Shade shade) {
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(size * size * 4));
    const float s = static_cast<float>(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    const Color c = shade((static_cast<float>(x) + (static_cast<float>(i) + 0.5f) / 4) / s,
                                          (static_cast<float>(y) + (static_cast<float>(j) + 0.5f) / 4) / s);
                    // Colours weighted by coverage, so that edges do not darken.
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            auto* p = &(*pixels)[static_cast<std::size_t>((y * size + x) * 4)];
            auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(255 * std::clamp(v, 0.0f, 1.0f))); };
            p[0] = byte(a > 0 ? r / a : 0);
            p[1] = byte(a > 0 ? g / a : 0);
            p[2] = byte(a > 0 ? b / a : 0);
            p[3] = byte(a / 16);
        }
    auto sprite = std::make_shared<Corvel::Sprite>();
    sprite->name = name;
    sprite->width = sprite->height = size;
    sprite->rgba = pixels;
    return sprite;
}

constexpr Color kNone{0, 0, 0, 0};
constexpr Color kGold{0.98f, 0.78f, 0.2f, 1};
constexpr Color kGoldDark{0.8f, 0.52f, 0.08f, 1};
constexpr Color kRed{0.86f, 0.2f, 0.22f, 1};

bool InBox(float u, float v, float u0, float v0, float u1, float v1) { return u >= u0 && u <= u1 && v >= v0 && v <= v1; }

// Whether (u, v) lies inside the triangle a, b, c.
bool InTriangle(float u, float v, float ax, float ay, float bx, float by, float cx, float cy) {
    auto side = [](float px, float py, float x0, float y0, float x1, float y1) {
        return (px - x1) * (y0 - y1) - (x0 - x1) * (py - y1);
    };
    const float d1 = side(u, v, ax, ay, bx, by), d2 = side(u, v, bx, by, cx, cy), d3 = side(u, v, cx, cy, ax, ay);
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
        const bool points = InTriangle(u, v, 0.14f, 0.66f, 0.14f, 0.22f, 0.38f, 0.66f) ||
                            InTriangle(u, v, 0.3f, 0.66f, 0.5f, 0.14f, 0.7f, 0.66f) ||
                            InTriangle(u, v, 0.62f, 0.66f, 0.86f, 0.22f, 0.86f, 0.66f) ||
                            InBox(u, v, 0.14f, 0.48f, 0.86f, 0.66f);
        if (points) return kGold;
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
        if (face <= 1) return face > 0.7f ? kGoldDark : kGold;
        for (float top : {0.38f, 0.5f, 0.62f}) {
            const float bottom = top + 0.12f;
            const float curve = std::hypot((u - 0.5f) / 0.32f, (v - bottom) / 0.1f);
            if ((InBox(u, v, 0.18f, top, 0.82f, bottom) || curve <= 1) && std::abs(u - 0.5f) <= 0.32f)
                return std::fmod(v * 40, 2.0f) < 1 ? kGoldDark : kGold;
        }
        return kNone;
    });
}

}  // namespace ShopArt
