#pragma once
// The shop's pictures, drawn in code: the VIP crown, the ad-removal sign, the offer's gift box
// and a stack of coins. Each is `size` pixels square, in its own colours (shown with a white
// image colour), its edges anti-aliased.

#include "platform/ui/Sprite.h"

namespace ShopArt {

// A gold crown with three points and a band of red stones.
Corvel::SpritePtr Crown(int size);
// A screen with a play triangle, crossed out by a red ring and bar.
Corvel::SpritePtr NoAds(int size);
// A gift box in `box` with a ribbon in `ribbon`.
Corvel::SpritePtr Gift(int size, Corvel::Color box, Corvel::Color ribbon);
// Three gold coins stacked, the top one's face up.
Corvel::SpritePtr CoinStack(int size);

}  // namespace ShopArt
