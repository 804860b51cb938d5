#pragma once
// Scene: what one generated picture shows, as a list of things standing in a landscape. Each item
// fits its box (picture pixels, y downwards from the upper edge); nothing it draws leaves the box,
// so the box bounds every pixel an edit of the item can change.

#include "apps/levelgen/SceneRandom.h"

#include <cstdint>
#include <vector>

namespace LevelGen {

constexpr int PICTURE_WIDTH = 800;
constexpr int PICTURE_HEIGHT = 500;

struct Rgb {
    float r = 0, g = 0, b = 0;
};

struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float Width() const { return x1 - x0; }
    float Height() const { return y1 - y0; }
    Box Grown(float m) const { return {x0 - m, y0 - m, x1 + m, y1 + m}; }
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    static Box Union(const Box& a, const Box& b);
};

enum class Kind { Sun, Cloud, Bird, Kite, Balloon, Building, Tree, Pine, Bush, Flower, Lamp, Sign, Bench, Car, Person, Dog };

struct Item {
    Kind kind = Kind::Bush;
    float cx = 0;    // centre across
    float base = 0;  // lower edge (where it stands)
    float w = 10, h = 10;
    Rgb main, accent;
    int variant = 0;
    Box Bounds() const { return {cx - w / 2, base - h, cx + w / 2, base}; }
};

struct Scene {
    Rgb skyTop, skyHorizon, hills, grassNear, grassFar, road;
    float horizon = 250;  // y of the horizon
    float roadTop = 400, roadBottom = 440;
    bool hasRoad = true;
    std::vector<Item> items;  // in drawing order: farther (higher base) first
};

// A landscape from the random numbers: sky, sun, clouds, hills, a row of buildings, trees,
// people, cars, benches, lamps, balloons, flowers.
Scene MakeScene(SceneRandom& random);

// An item of `kind` standing at (cx, base), sized and coloured from the random numbers.
Item MakeItem(Kind kind, float cx, float base, SceneRandom& random);

// Keeps the drawing order: farther things (higher up) first, sky things before the ground.
void SortByDepth(std::vector<Item>& items);

// A colour far from `from` (a turn of the hue and a change of lightness).
Rgb ContrastingColour(Rgb from, SceneRandom& random);

}  // namespace LevelGen
