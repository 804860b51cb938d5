#pragma once
// Canvas: the root of a drawn UI tree. Disabling the component hides its tree from drawing and from
// the UI ray-cast. Canvases with a higher sorting order are drawn over (and hit before) lower ones.

#include "platform/engine/Component.h"

namespace Corvel {

class Canvas : public Component {
public:
    int sortingOrder = 0;
    // Screen size the front end scales the canvas to (reference resolution).
    float referenceWidth = 1080, referenceHeight = 1920;

    // The nearest enabled canvas at or above `object` (nullptr when none).
    static Canvas* Of(const GameObject& object);
};

}  // namespace Corvel
