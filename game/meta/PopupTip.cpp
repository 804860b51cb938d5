/*
 * Runs a popup whose two buttons lead to coins and which hides itself on coin events. Start
 * subscribes to four events, hooks up the buttons and starts a polling routine; OnDisable drops
 * the subscriptions and stops the routine. The market events keep inMarket current, and the ad
 * reward handler reads it to decide whether to hide.
 */
#include "game/meta/PopupTip.h"

#include "game/app/EventController.h"
#include "game/meta/PopupMarket.h"
#include "game/services/RewardedAd.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupManager.h"

using namespace Corvel;

void PopupTip::Start() {
    Listen(true);
    if (marketBt) marketBt->onClick.AddListener([] { PopupManager::Current().Open(PopupMarket::POPUP_NAME, true); });
    if (adButton) adButton->onClick.AddListener([] {
        if (auto* ad = RewardedAd::Instance()) ad->ShowAd(RewardedAd::REWARD_CURRENCY);
    });
    StartRoutine(Refresh());
}

void PopupTip::OnDisable() {
    StopAllRoutines();
    Listen(false);
}

void PopupTip::Listen(bool on) {
    // The listeners are bound afresh on each call, so removal relies on a binding of the same
    // method and object matching the one added earlier. An event added to one branch needs its
    // counterpart in the other.
    auto opened = EventListener<>::Bind<&PopupTip::OnMarketOpened>(*this);
    auto closed = EventListener<>::Bind<&PopupTip::OnMarketClosed>(*this);
    auto ad = EventListener<>::Bind<&PopupTip::OnAdCurrencySuccess>(*this);
    auto get = EventListener<>::Bind<&PopupTip::OnMarketCurrencyGet>(*this);
    if (on) {
        EventController::AddListener(EventMessage::OnMarketOpened, opened, false);
        EventController::AddListener(EventMessage::OnMarketClosed, closed, false);
        EventController::AddListener(EventMessage::OnAdCurrencySuccess, ad, false);
        EventController::AddListener(EventMessage::OnMarketCurrencyGet, get, false);
    } else {
        EventController::RemoveListener(EventMessage::OnMarketOpened, opened);
        EventController::RemoveListener(EventMessage::OnMarketClosed, closed);
        EventController::RemoveListener(EventMessage::OnAdCurrencySuccess, ad);
        EventController::RemoveListener(EventMessage::OnMarketCurrencyGet, get);
    }
}

void PopupTip::OnMarketOpened() { inMarket = true; }
void PopupTip::OnMarketClosed() { inMarket = false; }

void PopupTip::OnAdCurrencySuccess() {
    if (!inMarket) Close();
}

void PopupTip::OnMarketCurrencyGet() { Close(); }

void PopupTip::Close() {
    if (auto* popup = GetComponent<Popup>()) popup->Hide(true);
}

// Sets the button before the first wait, so its state is right from the start. With no RewardedAd
// instance the button is not pressable. The loop has no exit of its own; OnDisable ends it.
Routine PopupTip::Refresh() {
    for (;;) {
        auto* ad = RewardedAd::Instance();
        const bool ready = ad && ad->CheckReady(true);
        if (adButton) adButton->SetInteractable(ready);
        co_await WaitSeconds(REFRESH_SECONDS);
    }
}
