/*
 * Finds the canvas that governs an object by climbing from the object through its parents, and
 * works out how many screen pixels one canvas unit takes.
 */
#include "platform/ui/Canvas.h"

#include "platform/engine/GameObject.h"

#include <algorithm>
#include <cmath>

namespace Corvel {

Canvas* Canvas::Of(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->Parent())
        if (auto* c = o->GetComponent<Canvas>()) return c;
    return nullptr;
}

float Canvas::ScaleFor(Vector2 screen) const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize || referenceWidth <= 0 || referenceHeight <= 0)
        return scaleFactor > 0 ? scaleFactor : 1;
    // The logarithms below need positive ratios, so a screen without an area gets a neutral scale.
    if (screen.x <= 0 || screen.y <= 0) return 1;
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float logW = std::log2(screen.x / referenceWidth), logH = std::log2(screen.y / referenceHeight);
    // Blending logarithms lets opposite ratios cancel: a screen twice as wide and half as high as
    // the reference gives 1 and -1, so a match of 0.5 yields scale 1.
    return std::exp2(logW + (logH - logW) * match);
}

}  // namespace Corvel
