#pragma once
// The simple transform every GameObject has: local position, rotation (Euler angles in degrees)
// and scale relative to the parent. Rotation is carried for tweens and drawing; the world position
// composes parent scale and position only.

namespace Corvel {

struct Vector3 {
    float x = 0, y = 0, z = 0;
    friend Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vector3 operator*(Vector3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
    friend bool operator==(Vector3 a, Vector3 b) = default;
    static Vector3 One() { return {1, 1, 1}; }
};

struct Transform {
    Vector3 localPosition;
    Vector3 localEulerAngles;  // degrees
    Vector3 localScale = Vector3::One();
};

}  // namespace Corvel
