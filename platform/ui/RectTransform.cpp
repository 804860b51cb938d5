#include "platform/ui/RectTransform.h"

#include "platform/engine/GameObject.h"

namespace Corvel {

Vector2 RectTransform::WorldScale() const {
    Vector2 s{1, 1};
    for (const GameObject* o = &gameObject(); o; o = o->Parent()) {
        s.x *= o->transform().localScale.x;
        s.y *= o->transform().localScale.y;
    }
    return s;
}

ScreenRect RectTransform::GetScreenRect() const {
    const Vector3 p = gameObject().WorldPosition();
    const Vector2 s = WorldScale();
    const float w = size.x * s.x, h = size.y * s.y;
    ScreenRect r{p.x - pivot.x * w, p.y - pivot.y * h, p.x + (1 - pivot.x) * w, p.y + (1 - pivot.y) * h};
    if (r.xMin > r.xMax) std::swap(r.xMin, r.xMax);
    if (r.yMin > r.yMax) std::swap(r.yMin, r.yMax);
    return r;
}

bool RectTransform::ScreenPointToLocalPoint(Vector2 screen, Vector2& local) const {
    const Vector2 s = WorldScale();
    if (s.x == 0 || s.y == 0) return false;
    const Vector3 p = gameObject().WorldPosition();
    local = {(screen.x - p.x) / s.x, (screen.y - p.y) / s.y};
    return true;
}

}  // namespace Corvel
