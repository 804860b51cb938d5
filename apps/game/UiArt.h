#pragma once
// The level view's art, drawn in code: rounded panels for sliced images (their corners as the
// sprite border), the bursts of the find and miss effects, the outlines of found differences, the
// hint's flying particle, the tutorial's steps and the win popup's medal.

#include "platform/engine/ObjectTemplate.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Vector2.h"

#include <functional>
#include <string>

namespace UiArt {

// A white rounded rectangle of `size` pixels with corners of `radius`, its edge anti-aliased, and
// an outline of `outline` pixels in `outlineShade` (0..1 of white); tinted by the image colour.
Corvel::SpritePtr RoundedPanel(int size, int radius, int outline = 0, float outlineShade = 1);

// The no-space popup's picture: a storage drive whose gauge is full, in its own colours (shown
// with a white image colour), `size` pixels square.
Corvel::SpritePtr StorageFullIcon(int size);

// The coming-soon popup's picture: a clock face with its hands at three o'clock, in its own
// colours (shown with a white image colour), `size` pixels square.
Corvel::SpritePtr ClockIcon(int size);

// A sprite of size x size pixels, each the coverage-weighted mean of samples x samples points of
// `shade` (u, v in 0..1 of the square, v down), so that edges come out smooth.
Corvel::SpritePtr Smooth(const std::string& name, int size, int samples,
                         const std::function<Corvel::Color(float u, float v)>& shade);

// A coin of `size` pixels: a gold disc with a darker rim and an inner ring, its edge anti-aliased.
Corvel::SpritePtr Coin(int size);

// The win popup's medal, `size` pixels square, in its own colours (shown with a white image colour):
// a gold disc with a darker rim and a pale five-pointed star in the middle.
Corvel::SpritePtr Medal(int size);

// A white "play" triangle pointing right inside a `size` pixel square, on transparent ground;
// tinted by the image colour.
Corvel::SpritePtr PlayGlyph(int size);

// The outline alone of a rounded square of `size` pixels: a band `thickness` wide inside its edge
// (corners of radius 2 x thickness), anti-aliased on both sides, transparent inside; for sliced
// images (its corners as the sprite border).
Corvel::SpritePtr Ring(int size, int thickness);

// A burst of square particles that fades and then removes its object.
Corvel::ObjectTemplate Burst(const char* name, Corvel::Color color, int count, float speed);

// The outline of a difference (a Mark, in picture units): a closed line in `color`, `width` units
// wide once found, and on its first child a sparkle of small fading squares.
Corvel::ObjectTemplate MarkOutline(Corvel::Color color, float width, Corvel::Color sparkle);

// The hint particle of the flight to a difference: a round core in `color` under a cloud of
// sparks (a UI element, in canvas units).
Corvel::ObjectTemplate HintParticle(Corvel::Color color);

// A white anti-aliased ring `size` pixels wide with a band of `thickness` pixels.
Corvel::SpritePtr Ring(int size, float thickness);

// The first level's tutorial steps (UI elements placed in the play screen's canvas units).
// The tap pointer: a dimming cover that takes every other tap, and over the difference a ringed
// button on each picture ("Picture1" at the pointer's place, "Picture2" `secondPicture` away, in
// the units of the parent it is placed in).
Corvel::ObjectTemplate TutorialTapPointer(Corvel::Vector2 secondPicture);
// The zoom prompt: a caption panel that lets every tap and pinch through to the pictures.
Corvel::ObjectTemplate TutorialZoomPrompt();
// A hint prompt: a caption panel and a ringed button over the hint button (`hintButton` from the
// prompt's place); with `cover` the rest of the screen is dimmed and takes no taps.
Corvel::ObjectTemplate TutorialHintPrompt(const char* name, Corvel::Vector2 hintButton, bool cover);

}  // namespace UiArt
