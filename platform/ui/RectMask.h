#pragma once
// RectMask: clips what lies under its object to its rectangle, as a scrolling list's viewport
// does: the front end draws the children only inside it and the UI ray-cast does not hit them
// outside it. An enabled mask on an active object clips; a disabled one does not.

#include "platform/engine/Component.h"
#include "platform/ui/Vector2.h"

namespace Corvel {

class RectMask : public Component {
public:
    // Whether every enabled mask at or above `object` lets the screen point through.
    static bool Shows(const GameObject& object, Vector2 screenPoint);
};

}  // namespace Corvel
