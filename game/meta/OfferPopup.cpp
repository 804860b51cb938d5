/*
 * Picks one offer when the popup starts, fills the texts, icon and price from it, then waits for
 * the outcome of a purchase. Start settles mProductId before it subscribes, and a later press buys
 * that same id, so the offer shown and the product bought agree. The press locks the button, the
 * failure event unlocks it and the success event hides the popup.
 */
#include "game/meta/OfferPopup.h"

#include "game/app/Currency.h"
#include "game/app/EventController.h"
#include "game/meta/IAPManager.h"
#include "game/meta/PopupMarket.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Preferences.h"
#include "platform/runtime/EngineLog.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Text.h"

#include <cmath>

using namespace Corvel;

// One set of hooks shared by all offer popups, built on first use. Fill it before a popup's Start,
// which reads it while choosing the offer.
OfferPopup::Sources& OfferPopup::Inputs() {
    static Sources sources;
    return sources;
}

// The fraction is cut toward zero, not rounded: 4 instead of 3 is a gain of 33.3, shown as "+33%".
// normal must not be 0, as it is the divisor.
std::string OfferPopup::ProfitFor(int offered, int normal) {
    const float gain = (static_cast<float>(offered) / static_cast<float>(normal) - 1.0f) * 100.0f;
    return "+" + std::to_string(static_cast<int>(std::trunc(gain))) + "%";
}

void OfferPopup::Start() {
    if (Inputs().RefreshUserData) Inputs().RefreshUserData();
    auto& prefs = *Preferences::Current();
    // An absent key reads as -1, so the first opening lands on position 0.
    int position = prefs.GetInt(PREFS_OFFER_INDEX_COMMON, -1) + 1;
    const bool wheel = Inputs().WheelIsActive && Inputs().WheelIsActive();
    const int size = wheel ? static_cast<int>(WHEEL_OFFERS_ORDER.size()) : static_cast<int>(COMMON_OFFERS_ORDER.size());
    // The stored position may come from the longer wheel order: a stored 4 becomes 5, which is
    // past the three common entries, so the rotation restarts at 0.
    if (position < 0 || position >= size) position = 0;
    prefs.SetInt(PREFS_OFFER_INDEX_COMMON, position);
    const int index = wheel ? WHEEL_OFFERS_ORDER[position] : COMMON_OFFERS_ORDER[position];
    // Indices count from 0 and product ids from 1: index 2 is quimbala_offer3.
    mProductId = "quimbala_offer" + std::to_string(index + 1);
    EngineLog::Log("[OfferPopup] offer_item_index = " + std::to_string(index) + "   mProductId = " + mProductId);

    const int* offered = IAPManager::COINS_AMOUNTS.Find(mProductId);
    const int coins = offered ? *offered : 0;
    const int normal = NORMAL_COINS[index];
    if (NormalCoinsText) NormalCoinsText->SetText(std::to_string(normal));
    if (BonusCoinsText) BonusCoinsText->SetText(std::to_string(coins));
    if (ProfitText) ProfitText->SetText(ProfitFor(coins, normal));
    for (std::size_t i = 0; i < Icons.size(); ++i)
        if (auto* icon = Icons[i].Get()) icon->SetActive(static_cast<int>(i) == index);
    PopupMarket::SetIapPrice(PriceText.Get(), mProductId);

    EventController::AddListener(EventMessage::OnPurchaseSuccess,
                                 EventListener<std::string>::Bind<&OfferPopup::OnPurchaseSuccess>(*this), false);
    EventController::AddListener(EventMessage::OnPurchaseFailed,
                                 EventListener<>::Bind<&OfferPopup::OnPurchaseFailed>(*this), false);
}

void OfferPopup::OnDestroy() {
    EventController::RemoveListener(EventMessage::OnPurchaseSuccess,
                                    EventListener<std::string>::Bind<&OfferPopup::OnPurchaseSuccess>(*this));
    EventController::RemoveListener(EventMessage::OnPurchaseFailed,
                                    EventListener<>::Bind<&OfferPopup::OnPurchaseFailed>(*this));
}

void OfferPopup::OnBuyButtonPressed() {
    // Locked before BuyProduct, so a failure event raised during that call would still leave the
    // button pressable.
    if (BuyButton) BuyButton->SetInteractable(false);
    auto* manager = IAPManager::Instance();
    manager->newPurchase = true;
    manager->PurchaseLocation = Currency::LocationShop;
    manager->BuyProduct(mProductId);
}

void OfferPopup::Hide() {
    if (auto* popup = GetComponent<Popup>()) popup->Hide(true);
}

void OfferPopup::OnPurchaseSuccess(std::string) { Hide(); }

void OfferPopup::OnPurchaseFailed() {
    if (BuyButton) BuyButton->SetInteractable(true);
}
