#pragma once
// Shape: one difference zone of a level, as the shapes file gives it (file coordinates: origin at
// the picture's upper-left corner, y downwards) plus what the running level keeps about it.

#include "game/level/PointModel.h"

#include <cstdint>
#include <vector>

struct Shape {
    // Pictures are 800 x 500 units; a file point (x, y) is the picture point (x, 500 - y).
    static constexpr std::int32_t PICTURE_WIDTH = 800;
    static constexpr std::int32_t PICTURE_HEIGHT = 500;

    std::int32_t x = 0, y = 0;           // upper-left corner of the bounding box, file coordinates
    std::int32_t width = 0, height = 0;  // size of the bounding box
    std::vector<float> path;             // vertices as x0, y0, x1, y1, ... in file coordinates
    std::vector<PointModel> points;      // the polygon in picture space, filled by ExtractPoints
    bool hasFinded = false;              // found in the running level
    bool hinted = false;                 // a hint points at it and it is not found yet
    std::int32_t index = 0;              // position in the level's shape array

    // Appends the path's vertices to `points` in file order, each coordinate truncated toward
    // zero (saturated at the integer range) and y flipped. A trailing unpaired value is never
    // read; the content check refuses such a path before a level starts.
    void ExtractPoints();
};
