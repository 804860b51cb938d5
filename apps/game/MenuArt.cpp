#include "apps/game/MenuArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

namespace MenuArt {

namespace {

// A sprite of `size` x `size` pixels; `shade` gives the colour at (u, v), both 0..1 of the square
// with v down, and is sampled 4 x 4 times per pixel so that edges come out smooth.
template <class Shade>
Corvel::SpritePtr Paint(const char* name, int size, Shade shade) {
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(size * size * 4));
    const float s = static_cast<float>(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    const Corvel::Color c = shade((static_cast<float>(x) + (static_cast<float>(i) + 0.5f) / 4) / s,
                                                  (static_cast<float>(y) + (static_cast<float>(j) + 0.5f) / 4) / s);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            auto* p = &(*pixels)[static_cast<std::size_t>((y * size + x) * 4)];
            const float cover = a / 16;
            auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(255 * std::clamp(v, 0.0f, 1.0f))); };
            p[0] = byte(a > 0 ? r / a : 0);
            p[1] = byte(a > 0 ? g / a : 0);
            p[2] = byte(a > 0 ? b / a : 0);
            p[3] = byte(cover);
        }
    auto sprite = std::make_shared<Corvel::Sprite>();
    sprite->name = name;
    sprite->width = sprite->height = size;
    sprite->rgba = pixels;
    return sprite;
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
        const float along = (gx + gy) / std::numbers::sqrt2_v<float>, across = (gx - gy) / std::numbers::sqrt2_v<float>;
        if (along > 0.21f && along < 0.44f && std::abs(across) < 0.045f) return gold;
        // Two cards, each a small landscape: sky above, a hill below.
        for (const float left : {0.06f, 0.5f}) {
            if (InRoundedBox(u, v, left, 0.28f, left + 0.42f, 0.68f, 0.04f)) {
                const bool inner = u > left + 0.03f && u < left + 0.39f && v > 0.31f && v < 0.65f;
                Corvel::Color c = card;
                if (inner) c = v > 0.52f - 0.08f * std::sin((u - left) * 9) ? hill : sky;
                if (gr < 0.17f) c = {c.r * 0.6f + lens.r * 0.4f, c.g * 0.6f + lens.g * 0.4f, c.b * 0.6f + lens.b * 0.4f, 1};
                return c;
            }
        }
        if (gr < 0.17f) return lens;
        return kNone;
    });
}

}  // namespace MenuArt
