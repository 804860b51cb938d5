#pragma once
// The level view's art, drawn in code: rounded panels for sliced images (their corners as the
// sprite border) and the bursts of the find and miss effects.

#include "platform/engine/ObjectTemplate.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Vector2.h"

namespace UiArt {

// A white rounded rectangle of `size` pixels with corners of `radius`, its edge anti-aliased, and
// an outline of `outline` pixels in `outlineShade` (0..1 of white); tinted by the image colour.
Corvel::SpritePtr RoundedPanel(int size, int radius, int outline = 0, float outlineShade = 1);

// A coin of `size` pixels: a gold disc with a darker rim and an inner ring, its edge anti-aliased.
Corvel::SpritePtr Coin(int size);

// A white "play" triangle pointing right inside a `size` pixel square, on transparent ground;
// tinted by the image colour.
Corvel::SpritePtr PlayGlyph(int size);

// The outline alone of a rounded square of `size` pixels: a band `thickness` wide inside its edge
// (corners of radius 2 x thickness), anti-aliased on both sides, transparent inside; for sliced
// images (its corners as the sprite border).
Corvel::SpritePtr Ring(int size, int thickness);

// A burst of square particles that fades and then removes its object.
Corvel::ObjectTemplate Burst(const char* name, Corvel::Color color, int count, float speed);

}  // namespace UiArt
