#pragma once
// DrawListBuilder: the one walk of the UI model that turns a frame into a DrawList.
//
// 1. Every enabled Camera with a target texture films the world into it: its SpriteRenderers,
//    and the LineRenderers and ParticleSystems that are not under a canvas, in sorting order.
// 2. Every root canvas (enabled, on an active object) is drawn over the window in sortingOrder,
//    its tree depth first in hierarchy order: per object its Image, RawImage, Text, LineRenderer
//    and ParticleSystem, then its children. An object's transform (position, z rotation, scale)
//    applies to everything under it. Opacity multiplies down the tree from CanvasGroup alpha and
//    a Popup's visibility (its fade); a control's target graphic takes the tint of the control's
//    state; a RectMask clips its children to its rectangle.
// Adding a kind of element touches this walk only, never the back end.

#include "apps/frontend/DrawList.h"

namespace Corvel {

class Engine;
class GameObject;

// Where the player's pointer is, for the look of the controls.
struct PointerState {
    const GameObject* hovered = nullptr;  // the front ray-cast hit under the pointer
    const GameObject* pressed = nullptr;  // the control the pointer went down on
};

class DrawListBuilder {
public:
    static DrawList Build(Engine& engine, const PointerState& pointer = {});
};

}  // namespace Corvel
