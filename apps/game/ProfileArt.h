#pragma once
// The profile screens' art, drawn in code: the avatar faces the player chooses from (each its
// own background colour, skin and hair), a cup for places, and a check mark.

#include "platform/ui/Sprite.h"

#include <vector>

namespace ProfileArt {

inline constexpr int AVATAR_COUNT = 8;

// Avatar n (1..AVATAR_COUNT) as a round face on a coloured disc, `size` pixels square, on
// transparent ground.
Corvel::SpritePtr Avatar(int n, int size);
// All avatars in order (avatar n at position n - 1).
std::vector<Corvel::SpritePtr> Avatars(int size);
// The background colour of avatar n's disc (for checks).
Corvel::Color AvatarBackground(int n);
// A gold cup, `size` pixels square.
Corvel::SpritePtr Cup(int size);
// A white check mark on a green disc, `size` pixels square.
Corvel::SpritePtr CheckMark(int size);
// A white arrow pointing up inside a `size` pixel square (tinted by the image colour).
Corvel::SpritePtr ArrowUp(int size);
// The same arrow pointing down.
Corvel::SpritePtr ArrowDown(int size);

}  // namespace ProfileArt
