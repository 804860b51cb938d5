#pragma once
// Image: shows a sprite (or a plain colour without one), tinted by its colour.
// - Simple: the sprite stretched over the rectangle (or fitted inside it, keeping its proportions,
//   with preserveAspect).
// - Sliced: the sprite's border stays unstretched at the corners and edges, the centre stretches;
//   a rectangle smaller than the border shrinks the border to fit.
// - Filled: fillAmount (0..1) shows a part of it, as progress bars and timers do: from the origin
//   edge (Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top) or, Radial360, a sector swept
//   from the origin direction (0 down, 1 left, 2 up, 3 right), clockwise or not.

#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

namespace Corvel {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
public:
    SpritePtr sprite;
    ImageType type = ImageType::Simple;
    bool preserveAspect = false;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;
    float fillAmount = 1;

    void SetFillAmount(float value);
};

}  // namespace Corvel
