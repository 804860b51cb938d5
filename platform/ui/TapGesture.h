#pragma once
// TapGesture: makes its object tappable (see TouchInput). The object needs a ray-cast target
// (an Image or Text with raycastTarget) itself or below it to be hit.

#include "platform/engine/Component.h"
#include "platform/ui/UiEvent.h"
#include "platform/ui/Vector2.h"

namespace Corvel {

struct TapInfo {
    GameObject* target = nullptr;  // the gesture's object
    GameObject* hit = nullptr;     // the element the finger was on
    Vector2 screenPosition;
    int fingerId = 0;
};

class TapGesture : public Component {
public:
    UiEvent<const TapInfo&> onTap;
};

}  // namespace Corvel
