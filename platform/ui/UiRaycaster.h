#pragma once
// The UI ray-cast: every element under a screen point, front first. An element is an enabled
// Graphic (Text, Image) with raycastTarget on an object active in the hierarchy, with a
// RectTransform holding the point, under an enabled Canvas (or none), not under a CanvasGroup
// that lets ray-casts through, and not clipped away by a RectMask above it. Front first means the
// higher canvas sorting order first, and within one order the later element in hierarchy order
// (drawn over the earlier ones) first.

#include "platform/ui/Vector2.h"

#include <string>
#include <vector>

namespace Corvel {

class Engine;
class GameObject;

struct RaycastHit {
    GameObject* object = nullptr;
    std::string name;
    int sortingOrder = 0;
};

class UiRaycaster {
public:
    static std::vector<RaycastHit> RaycastAll(Engine& engine, Vector2 screenPosition);
};

}  // namespace Corvel
