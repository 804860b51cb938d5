#include "apps/game/UiArt.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/ParticleSystem.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace UiArt {

namespace {

// Removes its object once its particle system has nothing left to show.
class BurstLifetime : public Corvel::Component {
protected:
    void Update() override {
        auto* particles = GetComponent<Corvel::ParticleSystem>();
        if (!particles || particles->Particles().empty()) Corvel::GameObject::Destroy(&gameObject());
    }
};

}  // namespace

Corvel::SpritePtr RoundedPanel(int size, int radius, int outline, float outlineShade) {
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(size * size * 4));
    const float r = static_cast<float>(radius);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distance outside the rounded outline (negative inside), at the pixel's centre.
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            const float cx = std::clamp(px, r, static_cast<float>(size) - r);
            const float cy = std::clamp(py, r, static_cast<float>(size) - r);
            const float inside = r - std::hypot(px - cx, py - cy);
            const float coverage = std::clamp(inside + 0.5f, 0.0f, 1.0f);
            const float shade = outline > 0 && inside < static_cast<float>(outline) ? outlineShade : 1.0f;
            auto* p = &(*pixels)[static_cast<std::size_t>((y * size + x) * 4)];
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(std::lround(255 * shade));
            p[3] = static_cast<std::uint8_t>(std::lround(255 * coverage));
        }
    auto sprite = std::make_shared<Corvel::Sprite>();
    sprite->name = "rounded-panel";
    sprite->width = sprite->height = size;
    sprite->rgba = pixels;
    sprite->border = {r, r, r, r};
    return sprite;
}

namespace {

// A sprite of `size` x `size` pixels whose colour each pixel centre's (x, y; y down) gives.
template <class Shade>
Corvel::SpritePtr Painted(const char* name, int size, Shade shade) {
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(size * size * 4));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const Corvel::Color c = shade(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            auto* p = &(*pixels)[static_cast<std::size_t>((y * size + x) * 4)];
            p[0] = static_cast<std::uint8_t>(std::lround(255 * std::clamp(c.r, 0.0f, 1.0f)));
            p[1] = static_cast<std::uint8_t>(std::lround(255 * std::clamp(c.g, 0.0f, 1.0f)));
            p[2] = static_cast<std::uint8_t>(std::lround(255 * std::clamp(c.b, 0.0f, 1.0f)));
            p[3] = static_cast<std::uint8_t>(std::lround(255 * std::clamp(c.a, 0.0f, 1.0f)));
        }
    auto sprite = std::make_shared<Corvel::Sprite>();
    sprite->name = name;
    sprite->width = sprite->height = size;
    sprite->rgba = pixels;
    return sprite;
}

}  // namespace

Corvel::SpritePtr Coin(int size) {
    const float half = static_cast<float>(size) / 2;
    return Painted("coin", size, [half](float x, float y) {
        const float r = std::hypot(x - half, y - half);
        const float coverage = std::clamp(half - r + 0.5f, 0.0f, 1.0f);
        const float ring = std::abs(r - half * 0.68f);
        Corvel::Color c{0.98f, 0.78f, 0.2f, coverage};              // gold face
        if (r > half * 0.86f) c = {0.8f, 0.52f, 0.08f, coverage};  // rim
        else if (ring < half * 0.06f) c = {0.86f, 0.6f, 0.1f, 1};   // inner ring
        return c;
    });
}

Corvel::SpritePtr PlayGlyph(int size) {
    const float s = static_cast<float>(size);
    return Painted("play", size, [s](float x, float y) {
        // A triangle from (0.3, 0.2) and (0.3, 0.8) to (0.78, 0.5) of the square, its edge
        // smoothed by 4 x 4 samples per pixel.
        int covered = 0;
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) {
                const float u = (x - 0.5f + (static_cast<float>(i) + 0.5f) / 4) / s;
                const float v = (y - 0.5f + (static_cast<float>(j) + 0.5f) / 4) / s;
                const float halfHeight = 0.3f * (0.78f - u) / 0.48f;
                covered += u >= 0.3f && u <= 0.78f && std::abs(v - 0.5f) <= halfHeight;
            }
        return Corvel::Color{1, 1, 1, static_cast<float>(covered) / 16};
    });
}

Corvel::SpritePtr Ring(int size, int thickness) {
    const float s = static_cast<float>(size), band = static_cast<float>(thickness);
    const float r = std::min(2 * band, s / 2 - 1);
    auto painted = Painted("ring", size, [s, r, band](float x, float y) {
        const float inside = r - std::hypot(x - std::clamp(x, r, s - r), y - std::clamp(y, r, s - r));
        // Covered within the outer edge and no deeper than the band.
        const float coverage = std::clamp(inside + 0.5f, 0.0f, 1.0f) * std::clamp(band - inside + 0.5f, 0.0f, 1.0f);
        return Corvel::Color{1, 1, 1, coverage};
    });
    auto sprite = std::make_shared<Corvel::Sprite>(*painted);
    sprite->border = {r, r, r, r};
    return sprite;
}

Corvel::ObjectTemplate Burst(const char* name, Corvel::Color color, int count, float speed) {
    return Corvel::ObjectTemplate(name, [color, count, speed](Corvel::GameObject& o) {
        o.AddComponent<Corvel::RectTransform>().size = {0, 0};
        auto& particles = o.AddComponent<Corvel::ParticleSystem>();
        particles.startColor = color;
        particles.endColor = {color.r, color.g, color.b, 0};
        particles.startSize = 14;
        particles.endSize = 4;
        particles.startSpeed = speed;
        particles.startLifetime = 0.6f;
        particles.Emit(count);
        o.AddComponent<BurstLifetime>();
    });
}

}  // namespace UiArt
