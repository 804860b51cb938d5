#pragma once
// The menu's and loader's art, drawn in code: the settings gear and the game's emblem (a
// magnifying glass over two small picture cards).

#include "platform/ui/Sprite.h"

namespace MenuArt {

// A white gear of eight teeth with a round hole, `size` pixels square, anti-aliased; tinted by the
// image colour.
Corvel::SpritePtr Gear(int size);

// The emblem in its own colours (shown with a white image colour), `size` pixels square: two
// cards side by side, a gold magnifying glass over the right one.
Corvel::SpritePtr Emblem(int size);

}  // namespace MenuArt
