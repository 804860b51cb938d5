/*
 * Draws the profile art by formula: a shade function gives the colour of a point in the unit
 * square, x to the right and y downwards, and Painted turns it into a sprite of the wanted size.
 * The shapes are ellipses, rings and bands tested in order, and the first match decides the
 * colour. Shapes in front must therefore be tested before those behind them.
 */
#include "apps/game/ProfileArt.h"

#include "apps/game/UiArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

using Corvel::Color;

namespace {

template <class Shade>
Corvel::SpritePtr Painted(const std::string& name, int size, Shade shade) {
    return UiArt::Smooth(name, size, 3, shade);
}

float Distance(float x, float y, float cx, float cy) { return std::hypot(x - cx, y - cy); }
// Points on the edge count as inside. The radii are divisors, so neither may be zero.
bool InEllipse(float x, float y, float cx, float cy, float rx, float ry) {
    const float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1;
}

struct Look {
    Color background, skin, hair;
    bool longHair;
};

// Avatar n is entry n - 1. Raising AVATAR_COUNT without adding a row here still compiles, but
// leaves the new avatar with a default-valued look.
const std::array<Look, ProfileArt::AVATAR_COUNT> kLooks{{
    {{0.36f, 0.62f, 0.92f, 1}, {0.98f, 0.84f, 0.7f, 1}, {0.35f, 0.22f, 0.12f, 1}, false},
    {{0.95f, 0.55f, 0.35f, 1}, {0.87f, 0.66f, 0.5f, 1}, {0.1f, 0.08f, 0.07f, 1}, true},
    {{0.45f, 0.78f, 0.45f, 1}, {0.99f, 0.87f, 0.76f, 1}, {0.93f, 0.75f, 0.3f, 1}, false},
    {{0.7f, 0.45f, 0.85f, 1}, {0.6f, 0.42f, 0.3f, 1}, {0.12f, 0.1f, 0.1f, 1}, false},
    {{0.95f, 0.8f, 0.3f, 1}, {0.98f, 0.82f, 0.68f, 1}, {0.75f, 0.3f, 0.12f, 1}, true},
    {{0.3f, 0.75f, 0.78f, 1}, {0.8f, 0.6f, 0.45f, 1}, {0.55f, 0.55f, 0.58f, 1}, false},
    {{0.92f, 0.45f, 0.6f, 1}, {0.99f, 0.86f, 0.74f, 1}, {0.2f, 0.12f, 0.08f, 1}, true},
    {{0.5f, 0.55f, 0.7f, 1}, {0.7f, 0.5f, 0.36f, 1}, {0.95f, 0.95f, 0.92f, 1}, false},
}};

}  // namespace

namespace ProfileArt {

// Numbers out of range are clamped, so 0 gives the first avatar's colour and 9 the eighth's.
Color AvatarBackground(int n) { return kLooks[static_cast<std::size_t>((std::clamp(n, 1, AVATAR_COUNT) - 1))].background; }

Corvel::SpritePtr Avatar(int n, int size) {
    const Look look = kLooks[static_cast<std::size_t>(std::clamp(n, 1, AVATAR_COUNT) - 1)];
    // The look is captured by value, so the shade function does not depend on this call's locals.
    // The shirt is white unless the hair's red is above 0.9, as in the third and eighth looks;
    // those get skin-coloured shoulders.
    return Painted("avatar" + std::to_string(n), size, [look](float x, float y) {
        const Color none{0, 0, 0, 0};
        if (Distance(x, y, 0.5f, 0.5f) > 0.5f) return none;
        const Color eye{0.15f, 0.15f, 0.2f, 1}, mouth{0.75f, 0.25f, 0.25f, 1};
        // Shoulders, then the head with its hair, eyes and smile.
        if (InEllipse(x, y, 0.5f, 1.05f, 0.36f, 0.3f)) return look.hair.r > 0.9f ? look.skin : Color{0.98f, 0.98f, 0.98f, 1};
        const bool head = InEllipse(x, y, 0.5f, 0.5f, 0.22f, 0.26f);
        // The ellipse reaches down to y 0.54, so without the cut at 0.4 the hair would cover the
        // eyes at 0.5.
        const bool hairTop = InEllipse(x, y, 0.5f, 0.36f, 0.25f, 0.18f) && y < 0.4f;
        // Leaving out the head turns the larger ellipse into a frame of hair around the face.
        const bool hairLong = look.longHair && InEllipse(x, y, 0.5f, 0.55f, 0.28f, 0.3f) && !head;
        if (hairTop || hairLong) return look.hair;
        if (head) {
            if (Distance(x, y, 0.42f, 0.5f) < 0.03f || Distance(x, y, 0.58f, 0.5f) < 0.03f) return eye;
            // The smile is the part below y 0.6 of a ring around (0.5, 0.56); at x 0.5 it runs
            // from y 0.64 to 0.67.
            const float smile = Distance(x, y, 0.5f, 0.56f);
            if (y > 0.6f && smile > 0.08f && smile < 0.11f) return mouth;
            return look.skin;
        }
        return look.background;
    });
}

std::vector<Corvel::SpritePtr> Avatars(int size) {
    std::vector<Corvel::SpritePtr> out;
    for (int n = 1; n <= AVATAR_COUNT; ++n) out.push_back(Avatar(n, size));
    return out;
}

Corvel::SpritePtr Cup(int size) {
    return Painted("cup", size, [](float x, float y) {
        const Color gold{0.98f, 0.76f, 0.2f, 1}, dark{0.8f, 0.52f, 0.08f, 1}, none{0, 0, 0, 0};
        if (y > 0.82f && y < 0.92f && std::abs(x - 0.5f) < 0.28f) return dark;                    // base
        if (y > 0.6f && y <= 0.82f && std::abs(x - 0.5f) < 0.06f) return gold;                    // stem
        // The lower half of an ellipse centred on the rim: 0.6 wide at y 0.12, narrowing to a
        // point at 0.6, where the stem begins.
        if (y > 0.12f && y <= 0.6f && InEllipse(x, y, 0.5f, 0.12f, 0.3f, 0.48f)) return gold;     // bowl
        // The nearer of the two ring centres decides, so one test draws both handles. The bowl is
        // tested first and hides their inner parts.
        const float handle = std::min(Distance(x, y, 0.2f, 0.3f), Distance(x, y, 0.8f, 0.3f));
        if (y > 0.15f && y < 0.48f && handle > 0.1f && handle < 0.15f) return dark;              // handles
        return none;
    });
}

Corvel::SpritePtr CheckMark(int size) {
    return Painted("check", size, [](float x, float y) {
        const Color green{0.2f, 0.7f, 0.35f, 1}, white{1, 1, 1, 1}, none{0, 0, 0, 0};
        if (Distance(x, y, 0.5f, 0.5f) > 0.5f) return none;
        // Two strokes: from (0.25, 0.5) down to (0.43, 0.68), then up to (0.75, 0.32).
        auto near = [x, y](float ax, float ay, float bx, float by) {
            const float dx = bx - ax, dy = by - ay;
            // Position of the nearest point along the stroke, 0 at its start and 1 at its end. The
            // clamp rounds the ends: (0.22, 0.47) gives a negative value, becomes 0, and lies 0.04
            // from the start, so it is white. The two ends must differ, or this divides by zero.
            const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
            return Distance(x, y, ax + t * dx, ay + t * dy) < 0.07f;
        };
        return near(0.25f, 0.5f, 0.43f, 0.68f) || near(0.43f, 0.68f, 0.75f, 0.32f) ? white : green;
    });
}

namespace {

Color Arrow(float x, float y) {
    const Color white{1, 1, 1, 1}, none{0, 0, 0, 0};
    // The head's half width grows from 0 at y 0.15 to 0.32 at y 0.55, where the shaft takes over
    // with 0.1.
    const bool head = y > 0.15f && y < 0.55f && std::abs(x - 0.5f) < (y - 0.15f) * 0.8f;
    const bool shaft = y >= 0.55f && y < 0.88f && std::abs(x - 0.5f) < 0.1f;
    return head || shaft ? white : none;
}

}  // namespace

Corvel::SpritePtr ArrowDown(int size) {
    return Painted("arrowDown", size, [](float x, float y) { return Arrow(x, 1 - y); });
}

Corvel::SpritePtr ArrowUp(int size) {
    return Painted("arrow", size, [](float x, float y) { return Arrow(x, y); });
}

}  // namespace ProfileArt
