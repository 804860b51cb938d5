#pragma once
// The level view's art, drawn in code: rounded panels for sliced images (their corners as the
// sprite border), the bursts of the find and miss effects, the outlines of found differences and
// the hint's flying particle.

#include "platform/engine/ObjectTemplate.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Vector2.h"

namespace UiArt {

// A white rounded rectangle of `size` pixels with corners of `radius`, its edge anti-aliased, and
// an outline of `outline` pixels in `outlineShade` (0..1 of white); tinted by the image colour.
Corvel::SpritePtr RoundedPanel(int size, int radius, int outline = 0, float outlineShade = 1);

// A burst of square particles that fades and then removes its object.
Corvel::ObjectTemplate Burst(const char* name, Corvel::Color color, int count, float speed);

// The outline of a difference (a Mark, in picture units): a closed line in `color`, `width` units
// wide once found, and on its first child a sparkle of small fading squares.
Corvel::ObjectTemplate MarkOutline(Corvel::Color color, float width, Corvel::Color sparkle);

// The hint particle of the flight to a difference: a round core in `color` under a cloud of
// sparks (a UI element, in canvas units).
Corvel::ObjectTemplate HintParticle(Corvel::Color color);

}  // namespace UiArt
