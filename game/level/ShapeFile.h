#pragma once
// ShapeFile: reads a level's shapes file and checks that it can be played.
//
// The file is UTF-8 JSON holding a bare array of shape objects with the keys "x", "y", "width",
// "height" (integers) and "path" (numbers, alternating x and y). Other keys are ignored; a missing
// key leaves its field at 0 or empty.
//
// Read refuses, with one line in `error` saying why:
// - text that is not JSON, or JSON that is not an array, or an element that is not an object;
// - an empty array, or fewer than MIN_SHAPES shapes;
// - "x", "y", "width" or "height" that is not a finite number within the 32-bit integer range
//   (a fraction is truncated toward zero);
// - a "path" that is not an array of numbers, has an odd number of values, or holds a value that is
//   not finite or lies beyond MAX_COORDINATE units from the picture's origin.
// So no later step reads a path past its end or converts an out-of-range float to an integer.
// Pure functions, safe from any thread.

#include "game/level/Shape.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ShapeFile {
public:
    static constexpr int MIN_SHAPES = 5;
    // Far outside the 800 x 500 picture, yet small enough that every later sum stays exact.
    static constexpr float MAX_COORDINATE = 100000.0f;

    // The shapes in file order with `index` set to their position, or nullopt.
    static std::optional<std::vector<Shape>> Read(std::string_view json, std::string* error = nullptr);

    // The shapes as a shapes file (what Read accepts), integers where the values are whole.
    static std::string Write(const std::vector<Shape>& shapes);
};
