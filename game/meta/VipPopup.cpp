/*
 * Fills the popup's price lines once the store can name a price, and closes the popup when a
 * purchase ends. Start runs Opening, a routine that waits frame by frame for IAPManager and then
 * for the product. The buy button subscribes to the two outcome events before it starts the
 * purchase, and OnDestroy takes both subscriptions back.
 */
#include "game/meta/VipPopup.h"

#include "game/app/EventController.h"
#include "game/app/LocaleManager.h"
#include "game/meta/IAPManager.h"
#include "game/meta/ProductTable.h"
#include "platform/engine/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Text.h"

#include <cstdio>

using namespace Corvel;

namespace {

// Puts the price in place of the first "{0}"; a text without one comes back unchanged.
std::string WithPrice(const char* key, const std::string& price) {
    std::string text = Utils::LocaleManager::GetString(key);
    auto at = text.find("{0}");
    if (at != std::string::npos) text.replace(at, 3, price);
    return text;
}

void Set(const Ref<Text>& label, std::string text) {
    if (auto* t = label.Get()) t->SetText(std::move(text));
}

}  // namespace

std::string PopupVIP::PriceText(double price, const std::string& isoCurrencyCode) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", ProductTable::RoundHalfEven(price, 2));
    std::string text = buffer;
    // snprintf follows the C locale, whose decimal sign may be a comma. 299.0 is printed as
    // "299.00" and cut to "299", while 4.5 stays "4.50".
    if (text.size() >= 3 && (text.ends_with(".00") || text.ends_with(",00"))) text.resize(text.size() - 3);
    return text + " " + isoCurrencyCode;
}

void PopupVIP::Start() { StartRoutine(Opening()); }

Routine PopupVIP::Opening() {
    popup = GetComponent<Popup>();
    if (!IAPManager::Initialized()) {
        Set(priceText1, "");
        Set(priceText2, "");
        Set(termsText, "");
        if (auto* p = preloader.Get()) p->SetActive(true);
        while (!IAPManager::Initialized()) co_await NextFrame();
    }
    if (auto* p = preloader.Get()) p->SetActive(false);
    std::optional<Sdk::StoreProduct> product = IAPManager::Instance()->GetProduct(IAPManager::SKU_VIP_SUBSCRIPTION);
    // The product is asked for again each frame: an initialized store is not taken as proof that
    // the product is there.
    while (!product) {
        co_await NextFrame();
        product = IAPManager::Instance()->GetProduct(IAPManager::SKU_VIP_SUBSCRIPTION);
    }
    const std::string price = PriceText(product->localizedPrice, product->isoCurrencyCode);
    // The receipt decides which offer line gets the price; the other one is emptied.
    Set(priceText1, product->hasReceipt ? "" : WithPrice(PRICE_1_KEY, price));
    Set(priceText2, product->hasReceipt ? WithPrice(PRICE_2_KEY, price) : "");
    Set(termsText, WithPrice(TERMS_KEY, price));
}

void PopupVIP::OnDestroy() {
    // The listeners are bound to this object, so they must go before it does. This runs whether or
    // not the buy button was pressed.
    EventController::RemoveListener(EventMessage::OnPurchaseSuccess,
                                    EventListener<std::string>::Bind<&PopupVIP::OnPurchaseSuccess>(*this));
    EventController::RemoveListener(EventMessage::OnPurchaseFailed,
                                    EventListener<>::Bind<&PopupVIP::OnPurchaseFailed>(*this));
}

void PopupVIP::OnBuyVipButtonPressed() {
    EventController::AddListener(EventMessage::OnPurchaseSuccess,
                                 EventListener<std::string>::Bind<&PopupVIP::OnPurchaseSuccess>(*this), false);
    EventController::AddListener(EventMessage::OnPurchaseFailed,
                                 EventListener<>::Bind<&PopupVIP::OnPurchaseFailed>(*this), false);
    auto* manager = IAPManager::Instance();
    // Both are set before BuyProduct, so they are in place however soon the outcome comes.
    manager->newPurchase = true;
    manager->PurchaseLocation = PURCHASE_LOCATION;
    manager->BuyProduct(IAPManager::SKU_VIP_SUBSCRIPTION);
}

// Site and path are joined as they are, so `site` must end with a slash.
void PopupVIP::OnPolicyButtonPressed() { Engine::Current().GetDevice().OpenUrl(site + POLICY_PATH); }
void PopupVIP::OnTermsButtonPressed() { Engine::Current().GetDevice().OpenUrl(site + TERMS_PATH); }

void PopupVIP::OnPurchaseSuccess(std::string) {
    if (auto* p = popup.Get()) p->Hide(true);
}

void PopupVIP::OnPurchaseFailed() {
    if (auto* p = popup.Get()) p->Hide(true);
}
