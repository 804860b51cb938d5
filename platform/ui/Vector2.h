/*
 * Small value types whose arithmetic returns new values and whose equality compares the floats
 * exactly, with no tolerance.
 */
#pragma once
// Two-component vector of the UI kit: screen points, rectangle sizes, pivots.

#include <cmath>

namespace Corvel {

struct Vector2 {
    float x = 0, y = 0;
    friend Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vector2 operator*(Vector2 a, float k) { return {a.x * k, a.y * k}; }
    friend Vector2 operator/(Vector2 a, float k) { return {a.x / k, a.y / k}; }
    friend bool operator==(Vector2 a, Vector2 b) = default;
    float Length() const { return std::sqrt(x * x + y * y); }
    // From {0, 0} to {3, 4} this is 5.
    static float Distance(Vector2 a, Vector2 b) { return (a - b).Length(); }
};

// The defaults give opaque white.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color, Color) = default;
};

}  // namespace Corvel
