#pragma once
// Camera: an orthographic camera that films the world-space part of the scene.
//
// Model (what a front end draws from):
// - The camera looks down the z axis from its object's world position (x, y); depth is ignored.
// - It sees the world rectangle ViewRect(): orthographicSize world units above and below its
//   centre, orthographicSize x Aspect() to the left and right.
// - With a targetTexture it renders into that texture (the whole texture is the view); a RawImage
//   that names the texture shows the result in the UI. Without one it would render to the screen
//   of screenWidth x screenHeight pixels; the game's cameras all have targets.
// - What it sees: every active, enabled world-space drawable (SpriteRenderer, ...) whose bounds
//   meet ViewRect(), drawn in sortingOrder, then creation order.
//
// Points: world (x, y in world units), viewport (0..1 across the view, origin at the lower-left
// corner) and screen (pixels of the target, origin at the lower-left corner, y upwards). z passes
// through unchanged. A view of no size (orthographicSize or Aspect() of 0) maps every point to
// its centre rather than dividing by zero. Main thread only.

#include "platform/engine/Component.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Transform.h"

#include <memory>

namespace Corvel {

struct WorldRect {
    float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    float Width() const { return xMax - xMin; }
    float Height() const { return yMax - yMin; }
    bool Contains(float x, float y) const { return x >= xMin && x <= xMax && y >= yMin && y <= yMax; }
    bool Overlaps(const WorldRect& o) const {
        return xMin <= o.xMax && o.xMin <= xMax && yMin <= o.yMax && o.yMin <= yMax;
    }
};

class Camera : public Component {
public:
    float orthographicSize = 5;  // half the view's height, world units
    // Width over height; 0 (the default) takes the target's (or the screen's) proportions.
    float aspect = 0;
    std::shared_ptr<RenderTexture> targetTexture;
    // The screen a camera without a target renders to.
    int screenWidth = 1080, screenHeight = 1920;

    float Aspect() const;
    int PixelWidth() const;
    int PixelHeight() const;
    // The world rectangle the camera sees.
    WorldRect ViewRect() const;

    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
};

}  // namespace Corvel
