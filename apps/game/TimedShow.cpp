/*
 * Every enable stops the running wait and starts a new one, which sends its event before
 * deactivating the object.
 */
#include "apps/game/TimedShow.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/GameEvents.h"

void TimedShow::OnEnable() {
    playing_.Stop();
    playing_ = StartRoutine(Play());
}

Corvel::Routine TimedShow::Play() {
    co_await Corvel::WaitSeconds(seconds);
    if (!endEvent.empty()) Corvel::GameEvents::Of(engine()).Send(endEvent);
    if (hideAtEnd) gameObject().SetActive(false);
}
