#pragma once
// RawImage: shows a texture as it is (a RenderTexture a Camera renders into, or a Texture2D) in
// its RectTransform. uvRect picks the part of the texture shown, in texture units of 0..1 with the
// origin at the lower-left corner; the default shows all of it stretched over the rectangle.
//
// ScreenPointToUV turns a screen point on the rectangle into the texture point it shows; for a
// render texture that is the viewport point of its camera (Camera::ViewportToWorldPoint then gives
// the world point under the finger). Main thread only.

#include "platform/engine/Texture.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Vector2.h"

namespace Corvel {

struct UvRect {
    float x = 0, y = 0, width = 1, height = 1;
};

class RawImage : public Graphic {
public:
    TexturePtr texture;
    UvRect uvRect;

    // False when the object has no RectTransform or the rectangle has no size.
    bool ScreenPointToUV(Vector2 screen, Vector2& uv) const;
};

}  // namespace Corvel
