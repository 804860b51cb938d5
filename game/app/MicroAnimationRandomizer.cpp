/*
 * Offsets an idle animation at each enable, looking the animator up only while the reference is
 * empty and doing nothing without one.
 */
#include "game/app/MicroAnimationRandomizer.h"

#include "platform/engine/Engine.h"
#include "platform/engine/RandomSource.h"

void MicroAnimationRandomizer::OnEnable() {
    if (!mAnimator) mAnimator = GetComponent<Corvel::Animator>();
    Corvel::Animator* animator = mAnimator.Get();
    if (!animator) return;
    const auto state = animator->GetCurrentStateInfo(0);
    animator->Play(state.fullPath, 0, engine().Random().Value());
}
