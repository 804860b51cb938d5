#pragma once
// CanvasGroup: opacity and input switches for an object and everything under it. A group that is
// not interactable makes the controls below it refuse presses; one that does not block ray-casts
// hides its elements from the UI ray-cast. A group with ignoreParentGroups stops the walk upwards.

#include "platform/engine/Component.h"

namespace Corvel {

class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // Whether the enabled groups at and above `object` allow interaction / ray-cast hits.
    static bool AllowsInteraction(const GameObject& object);
    static bool AllowsRaycasts(const GameObject& object);
    // Product of the enabled groups' alpha at and above `object`.
    static float EffectiveAlpha(const GameObject& object);
};

}  // namespace Corvel
