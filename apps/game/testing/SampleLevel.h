#pragma once
// A level drawn in code for the level view's tests and benchmarks: both pictures a blue field
// with a red square at the centre and a green square 100 units right of it; picture 2 also has a
// yellow square (the difference) at (200, 150) of the file's coordinates. Five zones, the first
// around the yellow square.

#include "apps/game/LevelContent.h"

#include <cmath>

namespace SampleLevel {

constexpr int SQUARE = 40;          // picture units
constexpr int GREEN_OFFSET_X = 100;  // from the centre
constexpr int DIFFERENCE_X = 200, DIFFERENCE_Y = 150;  // file coordinates (y down) of its centre

inline void Fill(Corvel::RgbaImage& image, int cx, int cy, int half, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    for (int y = cy - half; y < cy + half; ++y)
        for (int x = cx - half; x < cx + half; ++x) {
            if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
            auto* p = &image.pixels[static_cast<std::size_t>((y * image.width + x) * 4)];
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = 255;
        }
}

inline LevelContent Make() {
    LevelContent content;
    for (int i = 0; i < 2; ++i) {
        Corvel::RgbaImage image{800, 500, std::vector<std::uint8_t>(800 * 500 * 4)};
        Fill(image, 400, 250, 400, 40, 70, 200);
        Fill(image, 400, 250, SQUARE / 2, 220, 30, 30);
        Fill(image, 400 + GREEN_OFFSET_X, 250, SQUARE / 2, 30, 200, 60);
        if (i == 1) Fill(image, DIFFERENCE_X, DIFFERENCE_Y, SQUARE / 2, 240, 220, 40);
        content.pictures[static_cast<std::size_t>(i)] = std::make_shared<Corvel::Texture2D>(std::move(image));
    }
    for (int k = 0; k < 5; ++k) {
        Shape shape;
        const float cx = k == 0 ? DIFFERENCE_X : 100.0f + 150.0f * static_cast<float>(k);
        const float cy = k == 0 ? DIFFERENCE_Y : 420;
        const float h = SQUARE / 2 + 5;
        shape.x = static_cast<int>(cx - h);
        shape.y = static_cast<int>(cy - h);
        shape.width = shape.height = static_cast<int>(2 * h);
        shape.path = {cx - h, cy - h, cx + h, cy - h, cx + h, cy + h, cx - h, cy + h};
        shape.index = k;
        shape.ExtractPoints();
        content.shapes.push_back(shape);
    }
    return content;
}

}  // namespace SampleLevel
