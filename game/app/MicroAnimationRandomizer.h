#pragma once
// MicroAnimationRandomizer: each time its object is enabled, restarts the animator's current state
// of layer 0 at a random point (normalised time from 0 to 1), so that copies of one idle animation
// do not move in step.

#include "platform/engine/Animator.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

class MicroAnimationRandomizer : public Corvel::Component {
public:
    Corvel::Ref<Corvel::Animator> mAnimator;

protected:
    void OnEnable() override;
};
