#pragma once
// RectTransform: the rectangle of a UI element. The object's transform gives the pivot's place
// (GameObject::WorldPosition, in screen units) and scale; `size` and `pivot` give the rectangle
// around it. The offsets are the element's insets from its parent's edges, kept as the game sets
// them (positive inwards) for the front end's layout; hit-testing uses the rectangle only.
//
// Anchors (used when useAnchors is on; UiLayout applies them): anchorMin and anchorMax are
// fractions of the parent's rectangle. On an axis where they differ the element stretches between
// them, inset by the offsets (left/right, bottom/top); where they are equal the element keeps its
// size and its pivot sits anchoredPosition away from that anchor point.

#include "platform/engine/Component.h"
#include "platform/ui/Vector2.h"

namespace Corvel {

struct ScreenRect {
    float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool Contains(Vector2 p) const { return p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax; }
    float Width() const { return xMax - xMin; }
    float Height() const { return yMax - yMin; }
};

class RectTransform : public Component {
public:
    Vector2 size{100, 100};
    Vector2 pivot{0.5f, 0.5f};

    bool useAnchors = false;
    Vector2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vector2 anchoredPosition;
    // Stretches over the whole parent (anchors 0..1, no insets).
    void StretchToParent();
    // Fixed size at one anchor point of the parent.
    void AnchorAt(Vector2 anchor, Vector2 position, Vector2 newSize);
    // Places this element inside `parent` (localPosition and size) from the anchors; nothing when
    // useAnchors is off.
    void ApplyAnchors(const RectTransform& parent);

    // Insets from the parent's edges.
    float left = 0, right = 0, top = 0, bottom = 0;
    Vector2 OffsetMin() const { return {left, bottom}; }
    Vector2 OffsetMax() const { return {right, top}; }
    void SetOffsetMin(Vector2 leftBottom) { left = leftBottom.x; bottom = leftBottom.y; }
    void SetOffsetMax(Vector2 rightTop) { right = rightTop.x; top = rightTop.y; }

    // Product of the local scales from the root down to this object (x and y).
    Vector2 WorldScale() const;
    // The rectangle on screen.
    ScreenRect GetScreenRect() const;
    // A screen point as a local point of the rectangle, measured from the pivot in unscaled units.
    // False when the rectangle is scaled to nothing.
    bool ScreenPointToLocalPoint(Vector2 screen, Vector2& local) const;
};

}  // namespace Corvel
