#pragma once
// AnimationEventActions: what animation clips may call on their object (never called by code):
// raise a named game event, stop the object's animator, deactivate or destroy the object.

#include "platform/engine/Component.h"

#include <string>

class AnimationEventActions : public Corvel::Component {
public:
    void SendEvent(const std::string& EventName);
    void DisableAnimator();
    void DisableObject();
    void DestroyObject();
};
