#pragma once
// Image: shows a sprite (or a plain colour without one). fillAmount (0..1) draws a part of it, as
// progress bars do.

#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

namespace Corvel {

class Image : public Graphic {
public:
    SpritePtr sprite;
    float fillAmount = 1;

    void SetFillAmount(float value);
};

}  // namespace Corvel
