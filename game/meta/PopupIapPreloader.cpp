/*
 * Ties a popup's life to one purchase: Start finds the popup on its own game object and adds two
 * bus listeners, either of which hides it, and OnDisable removes them.
 */
#include "game/meta/PopupIapPreloader.h"

#include "game/app/EventController.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Popup.h"

void PopupIapPreloader::Start() {
    _popup = GetComponent<Corvel::Popup>();
    Listen(true);
}

void PopupIapPreloader::OnDisable() { Listen(false); }

// Listeners are bound anew on each call, so removal depends on a binding of the same object and
// method matching the one added earlier.
void PopupIapPreloader::Listen(bool on) {
    auto success = EventListener<std::string>::Bind<&PopupIapPreloader::OnPurchaseSuccess>(*this);
    auto failed = EventListener<>::Bind<&PopupIapPreloader::OnPurchaseFailed>(*this);
    if (on) {
        EventController::AddListener(EventMessage::OnPurchaseSuccess, success, false);
        EventController::AddListener(EventMessage::OnPurchaseFailed, failed, false);
    } else {
        EventController::RemoveListener(EventMessage::OnPurchaseSuccess, success);
        EventController::RemoveListener(EventMessage::OnPurchaseFailed, failed);
    }
}

void PopupIapPreloader::OnPurchaseSuccess(std::string) { Close(); }
void PopupIapPreloader::OnPurchaseFailed() { Close(); }

void PopupIapPreloader::Close() {
    if (auto* popup = _popup.Get()) popup->Hide(true);
}
