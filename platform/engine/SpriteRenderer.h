#pragma once
// SpriteRenderer: a picture placed in the world, filmed by the cameras that see it (Camera.h).
// The picture covers width x height world units centred on its object's world position, scaled
// by the objects' scales; the whole texture is stretched over that rectangle. Drawn in
// sortingOrder (higher over lower), then in creation order. Main thread only.

#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/Texture.h"

#include <memory>

namespace Corvel {

class SpriteRenderer : public Component {
public:
    std::shared_ptr<const Texture2D> texture;
    float width = 1, height = 1;  // world units
    int sortingOrder = 0;

    // The world rectangle the picture covers.
    WorldRect Bounds() const;
};

}  // namespace Corvel
