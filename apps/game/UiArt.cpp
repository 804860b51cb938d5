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

std::shared_ptr<Corvel::Sprite> SquareSprite(const char* name, int size, std::shared_ptr<std::vector<std::uint8_t>> rgba) {
    auto sprite = std::make_shared<Corvel::Sprite>();
    sprite->name = name;
    sprite->width = sprite->height = size;
    sprite->rgba = std::move(rgba);
    return sprite;
}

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
    auto sprite = SquareSprite("rounded-panel", size, std::move(pixels));
    sprite->border = {r, r, r, r};
    return sprite;
}

Corvel::SpritePtr StorageFullIcon(int size) {
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(size * size * 4));
    const float s = static_cast<float>(size);
    // Coverage (0..1) of a rounded rectangle at a pixel centre, anti-aliased over one pixel.
    auto rounded = [](float px, float py, float x0, float y0, float x1, float y1, float r) {
        const float cx = std::clamp(px, x0 + r, x1 - r), cy = std::clamp(py, y0 + r, y1 - r);
        return std::clamp(r - std::hypot(px - cx, py - cy) + 0.5f, 0.0f, 1.0f);
    };
    struct Layer {
        float x0, y0, x1, y1, r;
        std::uint8_t rgb[3];
    };
    // Drive body, its face, the gauge's track, the gauge filled to the end, and the light.
    const Layer layers[] = {
        {0.06f, 0.22f, 0.94f, 0.78f, 0.10f, {70, 76, 92}},
        {0.11f, 0.28f, 0.89f, 0.72f, 0.07f, {214, 218, 226}},
        {0.17f, 0.44f, 0.83f, 0.58f, 0.05f, {120, 126, 140}},
        {0.18f, 0.455f, 0.82f, 0.565f, 0.04f, {224, 74, 58}},
        {0.74f, 0.31f, 0.82f, 0.39f, 0.04f, {224, 74, 58}},
    };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            float rgb[3] = {0, 0, 0}, alpha = 0;
            for (const auto& l : layers) {
                const float a = rounded(px, py, l.x0 * s, l.y0 * s, l.x1 * s, l.y1 * s, l.r * s);
                for (int c = 0; c < 3; ++c) rgb[c] = rgb[c] * (1 - a) + static_cast<float>(l.rgb[c]) * a;
                alpha = alpha + a * (1 - alpha);
            }
            auto* p = &(*pixels)[static_cast<std::size_t>((y * size + x) * 4)];
            // Straight (not premultiplied) colour: undo the blend over black where the body's edge is soft.
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>(std::lround(std::clamp(alpha > 0 ? rgb[c] / alpha : 0.0f, 0.0f, 255.0f)));
            p[3] = static_cast<std::uint8_t>(std::lround(255 * alpha));
        }
    return SquareSprite("storage-full", size, std::move(pixels));
}

Corvel::SpritePtr ClockIcon(int size) {
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(size * size * 4));
    const float s = static_cast<float>(size), c = s / 2;
    const float radius = 0.47f * s, rim = 0.07f * s, hand = 0.035f * s;
    // Distance from a point to the segment from the centre to (x1, y1).
    auto toHand = [c](float px, float py, float x1, float y1) {
        const float dx = x1 - c, dy = y1 - c;
        const float t = std::clamp(((px - c) * dx + (py - c) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        return std::hypot(px - (c + t * dx), py - (c + t * dy));
    };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            const float d = std::hypot(px - c, py - c);
            const float coverage = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
            const float onRim = std::clamp(d - (radius - rim) + 0.5f, 0.0f, 1.0f);
            const float handDistance = std::min(toHand(px, py, c, c - 0.32f * s), toHand(px, py, c + 0.24f * s, c));
            const float onHand = std::clamp(hand - handDistance + 0.5f, 0.0f, 1.0f);
            // Face, then the rim around it, then the hands over both.
            const float face[3] = {250, 194, 56}, edge[3] = {200, 140, 30}, ink[3] = {41, 46, 61};
            auto* p = &(*pixels)[static_cast<std::size_t>((y * size + x) * 4)];
            for (int k = 0; k < 3; ++k) {
                const float base = face[k] * (1 - onRim) + edge[k] * onRim;
                p[k] = static_cast<std::uint8_t>(std::lround(base * (1 - onHand) + ink[k] * onHand));
            }
            p[3] = static_cast<std::uint8_t>(std::lround(255 * coverage));
        }
    return SquareSprite("clock", size, std::move(pixels));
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
