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

// Distance inside the outline of a rounded square of `size` with corners of `r`, at the centre of
// pixel (x, y) (negative outside).
float InsideRounded(int x, int y, int size, float r) {
    const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
    const float cx = std::clamp(px, r, static_cast<float>(size) - r);
    const float cy = std::clamp(py, r, static_cast<float>(size) - r);
    return r - std::hypot(px - cx, py - cy);
}

}  // namespace

Corvel::SpritePtr RoundedPanel(int size, int radius, int outline, float outlineShade) {
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(size * size * 4));
    const float r = static_cast<float>(radius);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float inside = InsideRounded(x, y, size, r);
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

Corvel::SpritePtr Ring(int size, int thickness) {
    const int radius = std::min(2 * thickness, size / 2 - 1);
    auto sprite = std::make_shared<Corvel::Sprite>(*RoundedPanel(size, radius));
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(*sprite->rgba);
    const float r = static_cast<float>(radius), band = static_cast<float>(thickness);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float inside = InsideRounded(x, y, size, r);
            // Covered within the outer edge and no deeper than the band.
            const float coverage = std::clamp(inside + 0.5f, 0.0f, 1.0f) * std::clamp(band - inside + 0.5f, 0.0f, 1.0f);
            (*pixels)[static_cast<std::size_t>((y * size + x) * 4 + 3)] = static_cast<std::uint8_t>(std::lround(255 * coverage));
        }
    sprite->name = "ring";
    sprite->rgba = pixels;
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
