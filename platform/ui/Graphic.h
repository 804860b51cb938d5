#pragma once
// Graphic: the base of drawn elements (Text, Image). An enabled graphic with raycastTarget on an
// active object is what the UI ray-cast hits.

#include "platform/engine/Component.h"
#include "platform/ui/Vector2.h"

namespace Corvel {

class RectTransform;

class Graphic : public Component {
public:
    Color color;
    bool raycastTarget = true;

    // The RectTransform of the same object (nullptr when it has none).
    RectTransform* Rect() const;
};

}  // namespace Corvel
