/*
 * Creating the component opens a static gate, so code that polls it needs no reference to this
 * object.
 */
#include "game/services/ATTInit.h"

#include "platform/engine/GameObject.h"
#include "platform/runtime/EngineLog.h"

void ATTInit::Awake() {
    Corvel::EngineLog::Log("[ATTInit] no tracking-consent prompt is shown; ready");
    SetReady();
}

void ATTInit::SetReady() {
    Ready = true;
    if (Corvel::Popup* shown = popup.Get()) {
        if (shown->gameObject().ActiveSelf()) shown->Hide(true);
        else Corvel::GameObject::Destroy(&shown->gameObject());
    }
    // Cleared on both paths, so a repeated call finds no popup.
    popup = nullptr;
}
