#pragma once
// The art of the daily rewards, the prize wheel and the winner chest, drawn in code: the wheel's
// face with its ten sectors, the pointer above it, the chest (closed or open) and the key of the
// key bar. Each sprite is in its own colours (shown with a white image colour).

#include "platform/ui/Sprite.h"

#include <array>

namespace RewardArt {

// Sector i's colour on the wheel's face (the empty sector is grey).
Corvel::Color SectorColor(int sector);

// The wheel's face, `size` pixels square: ten sectors, sector i centred on the top when the
// wheel is turned 36 x i degrees counter-clockwise, with a gold rim and hub.
Corvel::SpritePtr WheelFace(int size);
// The pointer above the wheel: a red triangle pointing down.
Corvel::SpritePtr Pointer(int size);
// A chest, closed (a brown box with a gold band and lock) or open (its lid up, coins inside).
Corvel::SpritePtr Chest(int size, bool open);
// A gold key lying across its square.
Corvel::SpritePtr Key(int size);

}  // namespace RewardArt
