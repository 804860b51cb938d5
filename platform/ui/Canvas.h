#pragma once
// Canvas: the root of a drawn UI tree. Disabling the component hides its tree from drawing and from
// the UI ray-cast. Canvases with a higher sorting order are drawn over (and hit before) lower ones.

#include "platform/engine/Component.h"
#include "platform/ui/Vector2.h"

namespace Corvel {

// How a root canvas maps its units onto screen pixels (see UiLayout).
enum class CanvasScaleMode {
    ConstantPixelSize,   // one canvas unit is scaleFactor pixels
    ScaleWithScreenSize  // the reference resolution is fitted to the screen
};

class Canvas : public Component {
public:
    int sortingOrder = 0;
    // Screen size the front end scales the canvas to (reference resolution).
    float referenceWidth = 1080, referenceHeight = 1920;
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    // ScaleWithScreenSize: 0 fits the width, 1 the height, in between a logarithmic blend.
    float matchWidthOrHeight = 0;
    // ConstantPixelSize: pixels per canvas unit.
    float scaleFactor = 1;

    // Pixels per canvas unit on a screen of this size (in pixels).
    float ScaleFor(Vector2 screen) const;

    // The nearest enabled canvas at or above `object` (nullptr when none).
    static Canvas* Of(const GameObject& object);
};

}  // namespace Corvel
