#include "platform/ui/Canvas.h"

#include "platform/engine/GameObject.h"

namespace Corvel {

Canvas* Canvas::Of(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->Parent())
        if (auto* c = o->GetComponent<Canvas>()) return c;
    return nullptr;
}

}  // namespace Corvel
