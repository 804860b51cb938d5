#include "apps/game/UiArt.h"

#include "platform/engine/Engine.h"
#include "game/level/Mark.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/LineRenderer.h"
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

Corvel::ObjectTemplate MarkOutline(Corvel::Color color, float width, Corvel::Color sparkle) {
    return Corvel::ObjectTemplate("Mark", [=](Corvel::GameObject& o) {
        auto& line = o.AddComponent<Corvel::LineRenderer>();
        line.startColor = line.endColor = color;
        line.loop = true;
        o.AddComponent<Mark>().shownWidth = width;
        auto& particles = Corvel::GameObject::Create("Sparkle", &o).AddComponent<Corvel::ParticleSystem>();
        particles.startColor = sparkle;
        particles.endColor = {sparkle.r, sparkle.g, sparkle.b, 0};
        particles.startSize = 16;
        particles.endSize = 4;
        particles.startSpeed = 60;
        particles.startLifetime = 0.5f;
        particles.emissionRate = 50;
    });
}

Corvel::ObjectTemplate HintParticle(Corvel::Color color) {
    return Corvel::ObjectTemplate("HintParticle", [color](Corvel::GameObject& o) {
        o.AddComponent<Corvel::RectTransform>().size = {0, 0};
        auto& particles = o.AddComponent<Corvel::ParticleSystem>();
        particles.startColor = color;
        particles.endColor = {color.r, color.g, color.b, 0};
        particles.startSize = 14;
        particles.endSize = 3;
        particles.startSpeed = 140;
        particles.startLifetime = 0.45f;
        particles.emissionRate = 80;
        particles.Play();
        auto& core = Corvel::GameObject::Create("Core", &o);
        core.AddComponent<Corvel::RectTransform>().size = {32, 32};
        auto& image = core.AddComponent<Corvel::Image>();
        image.sprite = RoundedPanel(32, 16);
        image.color = color;
        image.raycastTarget = false;
    });
}

}  // namespace UiArt
