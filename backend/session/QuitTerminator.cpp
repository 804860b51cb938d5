/*
 * Creates the quit component on the first Run that finds an engine, holds it in one static Ref,
 * and destroys the communicator from its quit callback.
 */
#include "backend/session/QuitTerminator.h"

#include "backend/session/BrivoCommunicator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace Corvel::Brivo {

Ref<QuitTerminator>& QuitTerminator::Held() {
    static Ref<QuitTerminator> instance;
    return instance;
}

QuitTerminator* QuitTerminator::Instance() { return Held().Get(); }

void QuitTerminator::Run() {
    // A hook that is still held ends the call, so repeated calls add no second object.
    if (Held()) return;
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return;
    GameObject& object = engine->CreateObject(OBJECT_NAME);
    object.SetHidden(true);
    object.KeepAcrossScenes();
    Held() = &object.AddComponent<QuitTerminator>();
}

void QuitTerminator::OnApplicationQuit() { BrivoCommunicator::DestroyInstance(); }

}  // namespace Corvel::Brivo
