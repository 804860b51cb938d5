/*
 * Builds a random landscape as plain data, with one SceneRandom passed through every step.
 * MakeScene settles the colours, the horizon and the road first, because the ranges for placing
 * things depend on them. It then fills the item list, with MakeItem giving each thing its size and
 * colours, and sorts the list for drawing at the end. Each draw advances the shared generator, so
 * adding or removing one changes the values of those that follow.
 */
#include "apps/levelgen/Scene.h"

#include <algorithm>
#include <cmath>

namespace LevelGen {

namespace {

// The palette must not be empty: Int(0, -1) would take a remainder by zero.
Rgb Pick(SceneRandom& r, std::initializer_list<Rgb> palette) {
    const int i = r.Int(0, static_cast<int>(palette.size()) - 1);
    return *(palette.begin() + i);
}

// Each channel moves on its own, so the hue can shift a little as well as the lightness. A channel
// of 0.99 moved up by 0.02 is cut back to 1.
Rgb Jitter(Rgb c, SceneRandom& r, float amount = 0.06f) {
    auto j = [&](float v) { return std::clamp(v + r.Range(-amount, amount), 0.0f, 1.0f); };
    return {j(c.r), j(c.g), j(c.b)};
}

// SortByDepth relies on this list. A new kind that flies must be added here, or it is sorted among
// the ground things by its base.
bool InSky(Kind k) { return k == Kind::Sun || k == Kind::Cloud || k == Kind::Bird || k == Kind::Kite || k == Kind::Balloon; }

struct Hsv {
    float h, s, v;
};

// Hue is in degrees from 0 to 360, saturation and value run from 0 to 1. Greys have no hue and get
// 0. {0.2, 0.45, 0.9} has its maximum in blue and d = 0.7, giving a hue of about 219, saturation
// 0.78 and value 0.9.
Hsv ToHsv(Rgb c) {
    const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b}), d = mx - mn;
    float h = 0;
    if (d > 1e-6f) {
        if (mx == c.r)
            h = std::fmod((c.g - c.b) / d, 6.0f);
        else if (mx == c.g)
            h = (c.b - c.r) / d + 2;
        else
            h = (c.r - c.g) / d + 4;
        h *= 60;
        // Reds with more blue than green come out negative: {0.9, 0.2, 0.25} gives about -4, which
        // becomes 356.
        if (h < 0) h += 360;
    }
    return {h, mx > 0 ? d / mx : 0, mx};
}

Rgb FromHsv(Hsv x) {
    const float c = x.v * x.s, hp = std::fmod(x.h, 360.0f) / 60, q = c * (1 - std::fabs(std::fmod(hp, 2.0f) - 1));
    Rgb o;
    if (hp < 1) o = {c, q, 0};
    else if (hp < 2) o = {q, c, 0};
    else if (hp < 3) o = {0, c, q};
    else if (hp < 4) o = {0, q, c};
    else if (hp < 5) o = {q, 0, c};
    else o = {c, 0, q};
    const float m = x.v - c;
    return {o.r + m, o.g + m, o.b + m};
}

float Distance(Rgb a, Rgb b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

}  // namespace

// The result also covers any gap between the two. A default Box is not neutral here: it pulls the
// corner (0, 0) into the result.
Box Box::Union(const Box& a, const Box& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Tries up to eight candidates and takes the first that lies more than 0.55 away in RGB. Each
// turns the hue by 110 to 250 degrees, so it stays at least 110 degrees off either way round,
// keeps the saturation at 0.45 or more, and lightens dark colours or darkens light ones. Each
// attempt uses three random numbers.
Rgb ContrastingColour(Rgb from, SceneRandom& r) {
    Hsv h = ToHsv(from);
    Rgb best = from;
    for (int attempt = 0; attempt < 8; ++attempt) {
        Hsv n{std::fmod(h.h + r.Range(110, 250), 360.0f), std::clamp(std::max(h.s, 0.55f) + r.Range(-0.1f, 0.2f), 0.45f, 1.0f),
              std::clamp(h.v < 0.5f ? h.v + r.Range(0.35f, 0.5f) : h.v - r.Range(0.0f, 0.3f), 0.35f, 0.95f)};
        best = FromHsv(n);
        if (Distance(best, from) > 0.55f) return best;
    }
    // A grey or a dull colour: take the opposite lightness and a strong hue.
    return h.v > 0.5f ? Rgb{0.15f, 0.25f, 0.75f} : Rgb{0.95f, 0.8f, 0.2f};
}

Item MakeItem(Kind kind, float cx, float base, SceneRandom& r) {
    // Things nearer the lower edge are drawn larger.
    const float depth = std::clamp((base - 250.0f) / 250.0f, 0.0f, 1.0f);
    // The scale is 0.6 for a base of 250 or less, 0.875 at 375 and 1.15 at 500. Sky things and
    // buildings do not use it.
    const float s = 0.6f + 0.55f * depth;
    Item it;
    it.kind = kind;
    it.cx = cx;
    it.base = base;
    it.variant = r.Int(0, 3);
    // There is no default case: a kind without its own case would keep the 10 x 10 size and black
    // colours of a fresh Item.
    switch (kind) {
        case Kind::Sun:
            it.w = it.h = r.Range(48, 66);
            it.main = Pick(r, {{1.0f, 0.85f, 0.25f}, {1.0f, 0.75f, 0.3f}, {1.0f, 0.93f, 0.55f}});
            it.accent = {1.0f, 0.97f, 0.75f};
            break;
        case Kind::Cloud:
            it.w = r.Range(90, 150);
            it.h = r.Range(38, 56);
            it.main = Jitter({0.97f, 0.97f, 0.99f}, r, 0.02f);
            it.accent = {0.86f, 0.88f, 0.93f};
            break;
        case Kind::Bird:
            it.w = r.Range(22, 30);
            it.h = r.Range(11, 15);
            it.main = Pick(r, {{0.15f, 0.15f, 0.2f}, {0.3f, 0.25f, 0.25f}});
            break;
        case Kind::Kite:
            it.w = r.Range(30, 40);
            it.h = r.Range(50, 64);
            it.main = Pick(r, {{0.9f, 0.2f, 0.25f}, {0.2f, 0.45f, 0.9f}, {0.95f, 0.7f, 0.1f}, {0.6f, 0.2f, 0.8f}});
            // Derived from main, so main has to be picked first.
            it.accent = ContrastingColour(it.main, r);
            break;
        case Kind::Balloon:
            it.w = r.Range(24, 32);
            it.h = r.Range(62, 80);
            it.main = Pick(r, {{0.95f, 0.25f, 0.3f}, {0.2f, 0.6f, 0.95f}, {0.98f, 0.8f, 0.15f}, {0.5f, 0.85f, 0.3f}, {0.85f, 0.35f, 0.85f}});
            it.accent = {0.35f, 0.35f, 0.35f};
            break;
        case Kind::Building:
            it.w = r.Range(70, 130);
            it.h = r.Range(100, 190);
            it.main = Jitter(Pick(r, {{0.75f, 0.42f, 0.35f}, {0.86f, 0.8f, 0.66f}, {0.6f, 0.66f, 0.75f}, {0.9f, 0.72f, 0.55f}, {0.7f, 0.75f, 0.68f}}), r);
            it.accent = Pick(r, {{0.35f, 0.5f, 0.7f}, {0.95f, 0.88f, 0.55f}, {0.3f, 0.4f, 0.5f}});
            break;
        case Kind::Tree:
            it.w = r.Range(58, 88) * s;
            it.h = r.Range(95, 140) * s;
            it.main = Jitter(Pick(r, {{0.25f, 0.55f, 0.22f}, {0.35f, 0.62f, 0.25f}, {0.2f, 0.45f, 0.25f}, {0.55f, 0.65f, 0.2f}}), r);
            it.accent = Jitter({0.45f, 0.3f, 0.18f}, r, 0.04f);
            break;
        case Kind::Pine:
            it.w = r.Range(44, 60) * s;
            it.h = r.Range(95, 135) * s;
            it.main = Jitter({0.12f, 0.4f, 0.25f}, r);
            it.accent = Jitter({0.4f, 0.27f, 0.15f}, r, 0.04f);
            break;
        case Kind::Bush:
            it.w = r.Range(40, 62) * s;
            it.h = r.Range(24, 38) * s;
            it.main = Jitter(Pick(r, {{0.28f, 0.58f, 0.25f}, {0.2f, 0.5f, 0.3f}, {0.4f, 0.6f, 0.2f}}), r);
            it.accent = Pick(r, {{0.95f, 0.4f, 0.5f}, {1.0f, 0.95f, 0.95f}, {0.95f, 0.85f, 0.2f}});
            break;
        case Kind::Flower:
            it.w = r.Range(15, 21) * s;
            it.h = r.Range(28, 38) * s;
            it.main = Pick(r, {{0.95f, 0.3f, 0.35f}, {0.98f, 0.85f, 0.2f}, {0.7f, 0.4f, 0.95f}, {1.0f, 0.6f, 0.8f}, {0.3f, 0.5f, 0.95f}});
            it.accent = {0.25f, 0.55f, 0.2f};
            break;
        case Kind::Lamp:
            it.w = r.Range(16, 22) * s;
            it.h = r.Range(95, 125) * s;
            it.main = Pick(r, {{0.2f, 0.22f, 0.25f}, {0.15f, 0.3f, 0.25f}});
            it.accent = {1.0f, 0.92f, 0.6f};
            break;
        case Kind::Sign:
            it.w = r.Range(34, 46) * s;
            it.h = r.Range(60, 78) * s;
            it.main = Pick(r, {{0.15f, 0.45f, 0.8f}, {0.85f, 0.15f, 0.15f}, {0.2f, 0.6f, 0.3f}, {0.95f, 0.75f, 0.1f}});
            it.accent = {0.55f, 0.55f, 0.58f};
            break;
        case Kind::Bench:
            it.w = r.Range(62, 82) * s;
            it.h = r.Range(32, 40) * s;
            it.main = Jitter(Pick(r, {{0.6f, 0.38f, 0.2f}, {0.25f, 0.45f, 0.3f}, {0.55f, 0.25f, 0.2f}}), r, 0.04f);
            it.accent = {0.2f, 0.2f, 0.22f};
            break;
        case Kind::Car:
            it.w = r.Range(92, 120) * s;
            it.h = r.Range(40, 50) * s;
            it.main = Pick(r, {{0.85f, 0.15f, 0.15f}, {0.15f, 0.35f, 0.8f}, {0.95f, 0.8f, 0.15f}, {0.2f, 0.6f, 0.35f}, {0.92f, 0.92f, 0.92f}, {0.95f, 0.5f, 0.1f}});
            it.accent = {0.65f, 0.82f, 0.95f};
            break;
        case Kind::Person:
            it.w = r.Range(22, 30) * s;
            it.h = r.Range(66, 84) * s;
            it.main = Pick(r, {{0.9f, 0.25f, 0.25f}, {0.2f, 0.45f, 0.85f}, {0.95f, 0.75f, 0.15f}, {0.3f, 0.7f, 0.4f}, {0.65f, 0.3f, 0.75f}, {0.95f, 0.55f, 0.2f}});
            it.accent = Pick(r, {{0.2f, 0.25f, 0.4f}, {0.3f, 0.3f, 0.3f}, {0.45f, 0.35f, 0.25f}, {0.15f, 0.15f, 0.2f}});
            break;
        case Kind::Dog:
            it.w = r.Range(36, 46) * s;
            it.h = r.Range(22, 28) * s;
            it.main = Pick(r, {{0.6f, 0.4f, 0.2f}, {0.9f, 0.85f, 0.75f}, {0.25f, 0.2f, 0.18f}, {0.8f, 0.6f, 0.3f}});
            it.accent = {0.2f, 0.15f, 0.12f};
            break;
    }
    return it;
}

// Ground things go by base, so one standing lower in the picture is drawn over those behind it.
// The sort must be stable: sky things compare as equal and keep the order they were added in,
// which puts the sun behind the clouds, and so do buildings, which share one base.
void SortByDepth(std::vector<Item>& items) {
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        const bool skyA = InSky(a.kind), skyB = InSky(b.kind);
        if (skyA != skyB) return skyA;
        if (skyA) return false;
        return a.base < b.base;
    });
}

Scene MakeScene(SceneRandom& r) {
    Scene s;
    // One index serves both tables, so the upper sky and the horizon colour belong together.
    const int mood = r.Int(0, 2);  // day, warm afternoon, clear morning
    const Rgb tops[] = {{0.35f, 0.6f, 0.92f}, {0.45f, 0.55f, 0.85f}, {0.3f, 0.55f, 0.85f}};
    const Rgb horizons[] = {{0.78f, 0.9f, 0.98f}, {0.98f, 0.82f, 0.62f}, {0.9f, 0.93f, 0.85f}};
    s.skyTop = Jitter(tops[mood], r, 0.04f);
    s.skyHorizon = Jitter(horizons[mood], r, 0.03f);
    s.hills = Jitter({0.45f, 0.62f, 0.5f}, r, 0.05f);
    s.grassFar = Jitter({0.5f, 0.72f, 0.35f}, r, 0.05f);
    s.grassNear = Jitter({0.35f, 0.6f, 0.25f}, r, 0.05f);
    s.road = Jitter({0.5f, 0.5f, 0.52f}, r, 0.03f);
    s.horizon = r.Range(225, 265);
    s.hasRoad = r.Chance(0.75);
    s.roadTop = r.Range(390, 410);
    s.roadBottom = s.roadTop + r.Range(38, 48);

    auto add = [&](Kind k, float cx, float base) { s.items.push_back(MakeItem(k, cx, base, r)); };
    // The lower limits for base keep the tops of sky things inside the picture: a sun is at most
    // 66 high, so a base of 70 leaves 4 pixels. The upper limits hang on the horizon; at its
    // lowest value, 225, the sun still has 70 to 135.
    add(Kind::Sun, r.Range(60, 740), r.Range(70, s.horizon - 90));
    for (int i = r.Int(2, 4); i > 0; --i) add(Kind::Cloud, r.Range(40, 760), r.Range(60, s.horizon - 70));
    for (int i = r.Int(0, 3); i > 0; --i) add(Kind::Bird, r.Range(30, 770), r.Range(30, s.horizon - 60));
    if (r.Chance(0.5)) add(Kind::Kite, r.Range(40, 760), r.Range(80, s.horizon - 40));
    for (int i = r.Int(0, 2); i > 0; --i) add(Kind::Balloon, r.Range(30, 770), r.Range(100, s.horizon - 20));

    // A row of buildings along the horizon, with gaps.
    for (float x = r.Range(-30, 40); x < 830;) {
        // The width is known only once the item is made, so it is built at 0 and then moved to put
        // its left edge at x. With x = -30 and a width of 100 the centre is 20 and the next
        // building starts at 70 plus the gap.
        Item b = MakeItem(Kind::Building, 0, s.horizon + 8, r);
        b.cx = x + b.w / 2;
        s.items.push_back(b);
        x += b.w + (r.Chance(0.4) ? r.Range(30, 120) : r.Range(0, 12));
    }
    // The lower limit counts from the horizon, the upper one is a picture row: 30 and 470 with the
    // horizon at 240 give 270 to 470.
    auto ground = [&](float lo, float hi) { return r.Range(s.horizon + lo, hi); };
    // With a road from 400 to 440, bases from 398 to 470 are refused.
    auto offRoad = [&](float y) { return !s.hasRoad || y < s.roadTop - 2 || y > s.roadBottom + 30; };
    auto groundItem = [&](Kind k, float minBase, float maxBase) {
        // If all ten tries land on the road the item is left out, so the counts drawn below are
        // upper limits.
        for (int attempt = 0; attempt < 10; ++attempt) {
            const float base = ground(minBase, maxBase);
            if (offRoad(base)) {
                add(k, r.Range(30, 770), base);
                return;
            }
        }
    };
    for (int i = r.Int(3, 6); i > 0; --i) groundItem(r.Chance(0.3) ? Kind::Pine : Kind::Tree, 30, 470);
    for (int i = r.Int(3, 6); i > 0; --i) groundItem(Kind::Bush, 20, 490);
    for (int i = r.Int(3, 7); i > 0; --i) groundItem(Kind::Flower, 120, 495);
    for (int i = r.Int(1, 3); i > 0; --i) groundItem(Kind::Lamp, 60, 470);
    if (r.Chance(0.6)) groundItem(Kind::Sign, 50, 480);
    for (int i = r.Int(1, 2); i > 0; --i) groundItem(Kind::Bench, 60, 485);
    for (int i = r.Int(3, 6); i > 0; --i) groundItem(Kind::Person, 50, 495);
    if (r.Chance(0.6)) groundItem(Kind::Dog, 80, 495);
    if (s.hasRoad) {
        // One car to a stretch of road, so that cars do not stand in one another.
        const int cars = r.Int(1, 3);
        // Three cars get about 267 pixels each, with centres 70 or more from both ends. At road
        // depth a car is at most about 126 wide, so its half, 63, stays within its own stretch.
        const float stretch = 800.0f / cars;
        for (int i = 0; i < cars; ++i)
            add(Kind::Car, stretch * i + r.Range(70, stretch - 70), r.Range(s.roadTop + 28, s.roadBottom - 2));
    }
    // Items were added kind by kind, so the sort has to follow the last add.
    SortByDepth(s.items);
    return s;
}

}  // namespace LevelGen
