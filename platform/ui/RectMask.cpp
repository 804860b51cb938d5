#include "platform/ui/RectMask.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace Corvel {

bool RectMask::Shows(const GameObject& object, Vector2 screenPoint) {
    // The mask clips its children, not its own object.
    for (const GameObject* o = object.Parent(); o; o = o->Parent()) {
        auto* mask = o->GetComponent<RectMask>();
        if (!mask || !mask->Enabled()) continue;
        auto* rect = o->GetComponent<RectTransform>();
        if (rect && !rect->GetScreenRect().Contains(screenPoint)) return false;
    }
    return true;
}

}  // namespace Corvel
