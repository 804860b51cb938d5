/*
 * Computes a sprite's axis-aligned world rectangle from its object's world position and the
 * product of the local scales up the parent chain; rotation plays no part.
 */
#include "platform/engine/SpriteRenderer.h"

#include "platform/engine/GameObject.h"

#include <utility>

namespace Corvel {

WorldRect SpriteRenderer::Bounds() const {
    const Vector3 c = gameObject().WorldPosition();
    float sx = 1, sy = 1;
    for (const GameObject* o = &gameObject(); o; o = o->Parent()) {
        sx *= o->transform().localScale.x;
        sy *= o->transform().localScale.y;
    }
    const float w = width * sx, h = height * sy;
    WorldRect r{c.x - w / 2, c.y - h / 2, c.x + w / 2, c.y + h / 2};
    // A negative scale reverses the edges: width 2 at scale -1 around 0 gives xMin 1 and xMax -1,
    // and swapping restores min <= max.
    if (r.xMin > r.xMax) std::swap(r.xMin, r.xMax);
    if (r.yMin > r.yMax) std::swap(r.yMin, r.yMax);
    return r;
}

}  // namespace Corvel
