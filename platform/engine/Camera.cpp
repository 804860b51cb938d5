/*
 * Derives each conversion from ViewRect, the rectangle the camera sees in the world. Screen points
 * go through viewport points in both directions, so the scaling and the handling of empty views
 * stay in few places. Nothing is cached: a change to the position, size, aspect or target shows in
 * the next call.
 */
#include "platform/engine/Camera.h"

#include "platform/engine/GameObject.h"

#include <cmath>

namespace Corvel {

namespace {
// Infinity needs the isfinite test; NaN, zero and negative values fail as well.
bool Usable(float v) { return std::isfinite(v) && v > 0; }
}  // namespace

int Camera::PixelWidth() const { return targetTexture ? targetTexture->width : screenWidth; }

int Camera::PixelHeight() const { return targetTexture ? targetTexture->height : screenHeight; }

float Camera::Aspect() const {
    if (Usable(aspect)) return aspect;
    // An 800 x 500 target gives 1.6. Without a positive height the result is 0, which makes the
    // view empty.
    const int h = PixelHeight();
    return h > 0 ? static_cast<float>(PixelWidth()) / static_cast<float>(h) : 0.0f;
}

WorldRect Camera::ViewRect() const {
    const Vector3 c = gameObject().WorldPosition();
    // Size 25 and aspect 1.6 at (40, 25) give x 0 to 80 and y 0 to 50.
    const float halfH = Usable(orthographicSize) ? orthographicSize : 0.0f;
    const float halfW = halfH * Aspect();
    return {c.x - halfW, c.y - halfH, c.x + halfW, c.y + halfH};
}

// Does not clamp: in a view from x 30 to 70, x 40 gives 0.25 and x 10 gives -0.5.
Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const WorldRect r = ViewRect();
    const float w = r.Width(), h = r.Height();
    return {w > 0 ? (world.x - r.xMin) / w : 0.5f, h > 0 ? (world.y - r.yMin) / h : 0.5f, world.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    // In an empty view width and height are 0, so the centre comes out for any finite viewport
    // point.
    const WorldRect r = ViewRect();
    return {r.xMin + viewport.x * r.Width(), r.yMin + viewport.y * r.Height(), viewport.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Vector3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(PixelWidth()), v.y * static_cast<float>(PixelHeight()), v.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const float w = static_cast<float>(PixelWidth()), h = static_cast<float>(PixelHeight());
    return ViewportToWorldPoint({w > 0 ? screen.x / w : 0.5f, h > 0 ? screen.y / h : 0.5f, screen.z});
}

}  // namespace Corvel
