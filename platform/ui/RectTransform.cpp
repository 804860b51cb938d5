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

void RectTransform::StretchToParent() {
    useAnchors = true;
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    left = right = top = bottom = 0;
}

void RectTransform::AnchorAt(Vector2 anchor, Vector2 position, Vector2 newSize) {
    useAnchors = true;
    anchorMin = anchorMax = anchor;
    anchoredPosition = position;
    size = newSize;
}

void RectTransform::ApplyAnchors(const RectTransform& parent) {
    if (!useAnchors) return;
    // The parent's rectangle in its own local units, measured from its pivot.
    const float px0 = -parent.pivot.x * parent.size.x, py0 = -parent.pivot.y * parent.size.y;
    auto axis = [](float p0, float parentSize, float aMin, float aMax, float insetLow, float insetHigh,
                   float anchored, float pivotFraction, float& extent) {
        if (aMin != aMax) {
            const float lo = p0 + aMin * parentSize + insetLow;
            const float hi = p0 + aMax * parentSize - insetHigh;
            extent = hi - lo;
            return lo + pivotFraction * extent;
        }
        return p0 + aMin * parentSize + anchored;
    };
    auto& local = gameObject().transform().localPosition;
    local.x = axis(px0, parent.size.x, anchorMin.x, anchorMax.x, left, right, anchoredPosition.x, pivot.x, size.x);
    local.y = axis(py0, parent.size.y, anchorMin.y, anchorMax.y, bottom, top, anchoredPosition.y, pivot.y, size.y);
}

bool RectTransform::ScreenPointToLocalPoint(Vector2 screen, Vector2& local) const {
    const Vector2 s = WorldScale();
    if (s.x == 0 || s.y == 0) return false;
    const Vector3 p = gameObject().WorldPosition();
    local = {(screen.x - p.x) / s.x, (screen.y - p.y) / s.y};
    return true;
}

}  // namespace Corvel
