/*
 * Turns calls from animation clips into actions on the component's own object or events in its
 * engine; DisableAnimator does nothing when the object has no Animator.
 */
#include "game/app/AnimationEventActions.h"

#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/GameEvents.h"

void AnimationEventActions::SendEvent(const std::string& EventName) { Corvel::GameEvents::Of(engine()).Send(EventName); }

void AnimationEventActions::DisableAnimator() {
    if (auto* animator = GetComponent<Corvel::Animator>()) animator->SetEnabled(false);
}

void AnimationEventActions::DisableObject() { gameObject().SetActive(false); }

void AnimationEventActions::DestroyObject() { Corvel::GameObject::Destroy(&gameObject()); }
