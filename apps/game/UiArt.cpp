/*
 * Paints sprites pixel by pixel in memory and builds object templates from them for marks, bursts,
 * hints and tutorial steps. A painter fills a new buffer of size x size RGBA pixels, so a caller
 * that needs a sprite often should keep it. Edges are smoothed either by turning the distance to
 * the edge into alpha over one pixel, or by counting samples inside the shape. White shapes take
 * their colour from the Image that shows them. The templates capture their settings by value,
 * because their builders can run after the function has returned.
 */
#include "apps/game/UiArt.h"

#include "platform/engine/Engine.h"
#include "game/level/Mark.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/LineRenderer.h"
#include "platform/ui/ParticleSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace UiArt {

namespace {

// Removes its object once its particle system has nothing left to show.
class BurstLifetime : public Corvel::Component {
protected:
    // An object without a particle system is removed too. Particles must already exist at the
    // first Update, which is why Burst emits before it adds this component; a burst of 0 particles
    // would go at once.
    void Update() override {
        auto* particles = GetComponent<Corvel::ParticleSystem>();
        if (!particles || particles->Particles().empty()) Corvel::GameObject::Destroy(&gameObject());
    }
};

// Square particles in `color` that shrink from `startSize` to `endSize` and fade out.
Corvel::ParticleSystem& Sparks(Corvel::GameObject& o, Corvel::Color color, float startSize, float endSize, float speed,
                               float lifetime) {
    auto& particles = o.AddComponent<Corvel::ParticleSystem>();
    particles.startColor = color;
    // The end colour keeps the same red, green and blue and only drops alpha to 0, so the sparks
    // fade without changing hue. Emission is left to the caller: Burst emits once, the others set
    // a rate.
    particles.endColor = {color.r, color.g, color.b, 0};
    particles.startSize = startSize;
    particles.endSize = endSize;
    particles.startSpeed = speed;
    particles.startLifetime = lifetime;
    return particles;
}

constexpr Corvel::Color kCover{0.02f, 0.03f, 0.08f, 0.55f};
constexpr Corvel::Color kRing{1, 0.84f, 0.25f, 1};
constexpr Corvel::Color kCaptionPanel{0.1f, 0.13f, 0.22f, 0.92f};
constexpr float kRingSize = 150;  // canvas units

// The position is relative to the parent. A null sprite is allowed and gives a plain block of
// `color`, as Cover uses it. The image is returned so that callers can adjust it further.
Corvel::Image& ImageElement(const char* name, Corvel::GameObject& parent, Corvel::Vector2 at, Corvel::Vector2 size,
                            Corvel::SpritePtr sprite, Corvel::Color color) {
    auto& o = Corvel::GameObject::Create(name, &parent);
    o.AddComponent<Corvel::RectTransform>().size = size;
    o.transform().localPosition = {at.x, at.y, 0};
    auto& image = o.AddComponent<Corvel::Image>();
    image.sprite = std::move(sprite);
    image.color = color;
    return image;
}

// A cover far larger than any screen: it dims what lies under it and takes its taps.
void Cover(Corvel::GameObject& o) { ImageElement("Cover", o, {0, 0}, {6000, 6000}, nullptr, kCover); }

void RingedButton(const char* name, Corvel::GameObject& parent, Corvel::Vector2 at) {
    // The 96-pixel sprite is stretched over 150 canvas units, so its 10-pixel band shows about
    // 15.6 units wide (10 x 150 / 96).
    auto& image = ImageElement(name, parent, at, {kRingSize, kRingSize}, Ring(96, 10), kRing);
    image.gameObject().AddComponent<Corvel::Button>().targetGraphic = &image;
}

void Caption(Corvel::GameObject& parent, Corvel::Vector2 at, const char* text) {
    auto& panel = ImageElement("Caption", parent, at, {860, 150}, RoundedPanel(64, 24), kCaptionPanel);
    panel.type = Corvel::ImageType::Sliced;
    // The panel lets taps through to what lies under it, which matters for the steps shown without
    // a cover.
    panel.raycastTarget = false;
    auto& label = Corvel::GameObject::Create("Text", &panel.gameObject());
    label.AddComponent<Corvel::RectTransform>().StretchToParent();
    auto& t = label.AddComponent<Corvel::Text>(text);
    t.fontSize = 46;
    t.alignment = Corvel::TextAnchor::MiddleCenter;
    t.wrap = true;
    t.color = {0.97f, 0.97f, 1, 1};
}

// The root has no size of its own; it only gives the step's parts a common origin, from which
// their positions are measured.
Corvel::GameObject& StepRoot(Corvel::GameObject& o) {
    o.AddComponent<Corvel::RectTransform>().size = {0, 0};
    return o;
}

}  // namespace

Corvel::SpritePtr RoundedPanel(int size, int radius, int outline, float outlineShade) {
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(size * size * 4));
    const float r = static_cast<float>(radius);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distance outside the rounded outline (negative inside), at the pixel's centre.
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            // The nearest point of the inner rectangle that lies `radius` inside each side.
            // `radius` may be at most half of `size`, since std::clamp needs its lower bound not
            // above its upper one; at exactly half the panel is a disc.
            const float cx = std::clamp(px, r, static_cast<float>(size) - r);
            const float cy = std::clamp(py, r, static_cast<float>(size) - r);
            // Depth below the outline. With size 64 and radius 24, pixel (0, 32) is 23.5 from its
            // nearest inner point, so its depth is 0.5 and its coverage 1; the corner pixel (0, 0)
            // is about 33.2 away, so its depth is -9.2 and its coverage 0.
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
    // The border equals the corner radius, so a sliced image stretches only the straight parts and
    // keeps the corners round.
    sprite->border = {r, r, r, r};
    return sprite;
}

namespace {

// A sprite of `size` x `size` pixels whose colour each pixel centre's (x, y; y down) gives.
template <class Shade>
Corvel::SpritePtr Painted(const char* name, int size, Shade shade) {
    // `shade` is called once per pixel and gets pixel units, not fractions, so it must smooth its
    // own edges. Channels outside 0..1 are clamped before they become bytes. No border is set.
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

// `shade` gets fractions of the square and may have hard edges, because samples x samples calls
// are averaged per pixel: size 64 with 4 samples makes 65,536 calls. `samples` must be at least 1,
// as the alpha is divided by its square.
Corvel::SpritePtr Smooth(const std::string& name, int size, int samples, const std::function<Corvel::Color(float u, float v)>& shade) {
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(size * size * 4));
    const float s = static_cast<float>(size), n = static_cast<float>(samples);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int j = 0; j < samples; ++j)
                for (int i = 0; i < samples; ++i) {
                    const Corvel::Color c = shade((static_cast<float>(x) + (static_cast<float>(i) + 0.5f) / n) / s,
                                                  (static_cast<float>(y) + (static_cast<float>(j) + 0.5f) / n) / s);
                    // Colours weighted by coverage, so that edges do not darken.
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            auto* p = &(*pixels)[static_cast<std::size_t>((y * size + x) * 4)];
            auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(255 * std::clamp(v, 0.0f, 1.0f))); };
            // Dividing by the summed alpha undoes the weighting. If 8 of 16 samples are opaque red
            // and the rest clear, red is 8 / 8 = 1 and alpha 8 / 16, stored as 255 and 128. A
            // pixel with no coverage becomes clear black instead of dividing by zero.
            p[0] = byte(a > 0 ? r / a : 0);
            p[1] = byte(a > 0 ? g / a : 0);
            p[2] = byte(a > 0 ? b / a : 0);
            p[3] = byte(a / (n * n));
        }
    auto sprite = std::make_shared<Corvel::Sprite>();
    sprite->name = name;
    sprite->width = sprite->height = size;
    sprite->rgba = pixels;
    return sprite;
}

Corvel::SpritePtr Coin(int size) {
    const float half = static_cast<float>(size) / 2;
    return Painted("coin", size, [half](float x, float y) {
        const float r = std::hypot(x - half, y - half);
        const float coverage = std::clamp(half - r + 0.5f, 0.0f, 1.0f);
        // Distance from the inner ring's middle line. For size 100 the ring runs from 31 to 37
        // pixels out and the rim begins at 43, so the two do not meet.
        const float ring = std::abs(r - half * 0.68f);
        Corvel::Color c{0.98f, 0.78f, 0.2f, coverage};              // gold face
        if (r > half * 0.86f) c = {0.8f, 0.52f, 0.08f, coverage};  // rim
        else if (ring < half * 0.06f) c = {0.86f, 0.6f, 0.1f, 1};   // inner ring
        return c;
    });
}

Corvel::SpritePtr Medal(int size) {
    const float half = static_cast<float>(size) / 2;
    constexpr float kPi = 3.14159265f;
    // Inside a five-pointed star, point up, of outer radius `outer` about the centre (y down).
    auto inStar = [half](float x, float y, float outer) {
        const float inner = outer * 0.382f;
        // `dy` is turned to point up, and atan2 takes `dx` first, so angle 0 is the upper point
        // and not the right-hand side.
        const float dx = x - half, dy = half - y;
        const float r = std::hypot(dx, dy);
        if (r > outer) return false;
        // The angle from the upper point, folded into one of the ten half-points.
        float a = std::atan2(dx, dy);
        const float sector = kPi / 5;
        // The absolute value mirrors left onto right; the remainder and the fold then bring any
        // angle into 0 to 36 degrees. For example 130 degrees leaves 58 after the remainder by 72,
        // which folds to 14.
        a = std::fmod(std::abs(a), 2 * sector);
        if (a > sector) a = 2 * sector - a;
        // The edge from the point (outer, angle 0) to the notch (inner, angle `sector`).
        const float px = 0, py = outer, qx = inner * std::sin(sector), qy = inner * std::cos(sector);
        const float ux = r * std::sin(a), uy = r * std::cos(a);
        // The sign of the cross product tells the side of the edge. The centre gives -qx * outer,
        // which is negative, so values up to 0 are inside.
        return (qx - px) * (uy - py) - (qy - py) * (ux - px) <= 0;
    };
    return Painted("medal", size, [half, inStar](float x, float y) {
        const float r = std::hypot(x - half, y - half);
        const float coverage = std::clamp(half - r + 0.5f, 0.0f, 1.0f);
        if (r > half * 0.88f) return Corvel::Color{0.8f, 0.52f, 0.08f, coverage};  // rim
        // The star, its edge smoothed by 4 x 4 samples per pixel.
        int covered = 0;
        // Subtracting 0.5 returns to the pixel's corner, and the samples then lie at 0.125, 0.375,
        // 0.625 and 0.875 along each axis. The count out of 16 blends from face to star.
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
                covered += inStar(x - 0.5f + (static_cast<float>(i) + 0.5f) / 4, y - 0.5f + (static_cast<float>(j) + 0.5f) / 4,
                                  half * 0.55f);
        const float t = static_cast<float>(covered) / 16;
        const Corvel::Color face{0.98f, 0.76f, 0.22f, 1}, star{1, 0.96f, 0.78f, 1};
        return Corvel::Color{face.r + (star.r - face.r) * t, face.g + (star.g - face.g) * t, face.b + (star.b - face.b) * t, 1};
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
                // Half the triangle's height at `u`: 0.3 at the left edge, 0.15 halfway at 0.54
                // and 0 at the tip, 0.78.
                const float halfHeight = 0.3f * (0.78f - u) / 0.48f;
                covered += u >= 0.3f && u <= 0.78f && std::abs(v - 0.5f) <= halfHeight;
            }
        return Corvel::Color{1, 1, 1, static_cast<float>(covered) / 16};
    });
}

Corvel::SpritePtr Ring(int size, int thickness) {
    const float s = static_cast<float>(size), band = static_cast<float>(thickness);
    // The corner radius is twice the band, so the inner edge keeps rounded corners too. The cap
    // keeps it below half the size, as the clamps need: size 96 with band 10 gives 20, size 20
    // with band 10 gives 9.
    const float r = std::min(2 * band, s / 2 - 1);
    auto painted = Painted("ring", size, [s, r, band](float x, float y) {
        const float inside = r - std::hypot(x - std::clamp(x, r, s - r), y - std::clamp(y, r, s - r));
        // Covered within the outer edge and no deeper than the band.
        const float coverage = std::clamp(inside + 0.5f, 0.0f, 1.0f) * std::clamp(band - inside + 0.5f, 0.0f, 1.0f);
        return Corvel::Color{1, 1, 1, coverage};
    });
    // Painted sets no border, so a copy of its sprite gets one as wide as the corners, ready for
    // sliced drawing.
    auto sprite = std::make_shared<Corvel::Sprite>(*painted);
    sprite->border = {r, r, r, r};
    return sprite;
}

Corvel::SpritePtr StorageFullIcon(int size) {
    const float s = static_cast<float>(size);
    // Coverage (0..1) of a rounded rectangle (fractions of the square) at a pixel centre.
    auto rounded = [s](float px, float py, float x0, float y0, float x1, float y1, float r) {
        // The fractions become pixels here, in the lambda's own copies. At size 100 the drive body
        // spans 6 to 94 across and 22 to 78 down.
        x0 *= s, y0 *= s, x1 *= s, y1 *= s, r *= s;
        const float cx = std::clamp(px, x0 + r, x1 - r), cy = std::clamp(py, y0 + r, y1 - r);
        return std::clamp(r - std::hypot(px - cx, py - cy) + 0.5f, 0.0f, 1.0f);
    };
    struct Layer {
        float x0, y0, x1, y1, r;
        Corvel::Color color;
    };
    // Drive body, its face, the gauge's track, the gauge filled to the end, and the light.
    static constexpr Layer layers[] = {
        {0.06f, 0.22f, 0.94f, 0.78f, 0.10f, {0.27f, 0.3f, 0.36f, 1}},
        {0.11f, 0.28f, 0.89f, 0.72f, 0.07f, {0.84f, 0.85f, 0.89f, 1}},
        {0.17f, 0.44f, 0.83f, 0.58f, 0.05f, {0.47f, 0.49f, 0.55f, 1}},
        {0.18f, 0.455f, 0.82f, 0.565f, 0.04f, {0.88f, 0.29f, 0.23f, 1}},
        {0.74f, 0.31f, 0.82f, 0.39f, 0.04f, {0.88f, 0.29f, 0.23f, 1}},
    };
    return Painted("storage-full", size, [rounded](float x, float y) {
        // The body's own edge gives the coverage; every inner layer lies on it.
        Corvel::Color c = layers[0].color;
        // Alpha comes from the body alone, and the colour starts as the body's, so half-covered
        // edge pixels do not darken. The loop's first layer changes nothing; the later ones are
        // blended in array order, each over those before it.
        c.a = rounded(x, y, layers[0].x0, layers[0].y0, layers[0].x1, layers[0].y1, layers[0].r);
        for (const auto& l : layers) {
            const float a = rounded(x, y, l.x0, l.y0, l.x1, l.y1, l.r);
            c.r += (l.color.r - c.r) * a;
            c.g += (l.color.g - c.g) * a;
            c.b += (l.color.b - c.b) * a;
        }
        return c;
    });
}

Corvel::SpritePtr ClockIcon(int size) {
    const float s = static_cast<float>(size), centre = s / 2;
    // `hand` is half a hand's width, as it is compared with the distance to the hand's middle
    // line. At size 100 the face has radius 47, the rim is 7 wide and the hands are 7 thick.
    const float radius = 0.47f * s, rim = 0.07f * s, hand = 0.035f * s;
    // Distance from a point to the hand from the centre to (x1, y1).
    auto toHand = [centre](float px, float py, float x1, float y1) {
        const float dx = x1 - centre, dy = y1 - centre;
        // The position of the nearest point along the hand, from 0 at the centre to 1 at the tip.
        // Without the clamp the hand would run on as an endless line.
        const float t = std::clamp(((px - centre) * dx + (py - centre) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        return std::hypot(px - (centre + t * dx), py - (centre + t * dy));
    };
    return Painted("clock", size, [=](float x, float y) {
        const float d = std::hypot(x - centre, y - centre);
        const float onRim = std::clamp(d - (radius - rim) + 0.5f, 0.0f, 1.0f);
        // The smaller distance joins both hands into one shape: the longer points up, since y runs
        // down, and the shorter points right.
        const float handDistance = std::min(toHand(x, y, centre, centre - 0.32f * s), toHand(x, y, centre + 0.24f * s, centre));
        const float onHand = std::clamp(hand - handDistance + 0.5f, 0.0f, 1.0f);
        // Face, then the rim around it, then the two hands over both.
        const Corvel::Color face{0.98f, 0.76f, 0.22f, 1}, edge{0.78f, 0.55f, 0.12f, 1}, ink{0.16f, 0.18f, 0.24f, 1};
        auto mix = [](float a, float b, float t) { return a + (b - a) * t; };
        Corvel::Color c{mix(face.r, edge.r, onRim), mix(face.g, edge.g, onRim), mix(face.b, edge.b, onRim),
                        std::clamp(radius - d + 0.5f, 0.0f, 1.0f)};
        c.r = mix(c.r, ink.r, onHand);
        c.g = mix(c.g, ink.g, onHand);
        c.b = mix(c.b, ink.b, onHand);
        return c;
    });
}

Corvel::ObjectTemplate Burst(const char* name, Corvel::Color color, int count, float speed) {
    return Corvel::ObjectTemplate(name, [color, count, speed](Corvel::GameObject& o) {
        o.AddComponent<Corvel::RectTransform>().size = {0, 0};
        Sparks(o, color, 14, 4, speed, 0.6f).Emit(count);
        o.AddComponent<BurstLifetime>();
    });
}

Corvel::ObjectTemplate MarkOutline(Corvel::Color color, float width, Corvel::Color sparkle) {
    return Corvel::ObjectTemplate("Mark", [=](Corvel::GameObject& o) {
        auto& line = o.AddComponent<Corvel::LineRenderer>();
        line.startColor = line.endColor = color;
        line.loop = true;
        // The width is given to Mark and not to the line, whose colour and closed loop are set
        // here.
        o.AddComponent<Mark>().shownWidth = width;
        Sparks(Corvel::GameObject::Create("Sparkle", &o), sparkle, 16, 4, 60, 0.5f).emissionRate = 50;
    });
}

Corvel::ObjectTemplate HintParticle(Corvel::Color color) {
    return Corvel::ObjectTemplate("HintParticle", [color](Corvel::GameObject& o) {
        o.AddComponent<Corvel::RectTransform>().size = {0, 0};
        auto& particles = Sparks(o, color, 14, 3, 140, 0.45f);
        // At 80 particles a second living 0.45 s each, about 36 are alive at once. Emission goes
        // on, and nothing here removes the object, so its user has to.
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

// Paints a circle with no border, unlike the overload with an int thickness, which paints a
// rounded square. The type of the second argument picks between them: 10 is an int, 10.0f a float.
Corvel::SpritePtr Ring(int size, float thickness) {
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(size * size * 4));
    const float outer = static_cast<float>(size) / 2, inner = outer - thickness;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(static_cast<float>(x) + 0.5f - outer, static_cast<float>(y) + 0.5f - outer);
            // The nearer of the two edges decides. With size 96 and thickness 10 the band lies
            // between 38 and 48 pixels out: a distance of 43 gives coverage 1, and 38, right on
            // the inner edge, gives 0.5.
            const float coverage = std::clamp(std::min(outer - d, d - inner) + 0.5f, 0.0f, 1.0f);
            auto* p = &(*pixels)[static_cast<std::size_t>((y * size + x) * 4)];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<std::uint8_t>(std::lround(255 * coverage));
        }
    auto sprite = std::make_shared<Corvel::Sprite>();
    sprite->name = "ring";
    sprite->width = sprite->height = size;
    sprite->rgba = pixels;
    return sprite;
}

Corvel::ObjectTemplate TutorialTapPointer(Corvel::Vector2 secondPicture) {
    return Corvel::ObjectTemplate("TutorialTap", [secondPicture](Corvel::GameObject& o) {
        StepRoot(o);
        // The cover is added before the rings so that they lie over it and receive their taps. The
        // first ring is at the root, so the root belongs on the spot in the first picture;
        // `secondPicture` is the offset to the other.
        Cover(o);
        RingedButton("Picture1", o, {0, 0});
        RingedButton("Picture2", o, secondPicture);
    });
}

Corvel::ObjectTemplate TutorialZoomPrompt() {
    return Corvel::ObjectTemplate("TutorialZoom", [](Corvel::GameObject& o) {
        StepRoot(o);
        // This step has no cover and no button, so the pictures stay free for the pinch it asks
        // for.
        Caption(o, {0, 0}, "Pinch to zoom in on the pictures");
    });
}

Corvel::ObjectTemplate TutorialHintPrompt(const char* name, Corvel::Vector2 hintButton, bool cover) {
    return Corvel::ObjectTemplate(name, [hintButton, cover](Corvel::GameObject& o) {
        StepRoot(o);
        // With a cover, the ring is the one part of the step that answers taps; without it the
        // pictures remain in reach. `hintButton` is measured from the step's root, like the
        // caption's position.
        if (cover) Cover(o);
        Caption(o, {0, 0}, "Stuck? Press the hint button");
        RingedButton("Hint", o, hintButton);
    });
}

}  // namespace UiArt
