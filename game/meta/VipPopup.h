#pragma once
// PopupVIP: the popup "VIPPopup" that sells the VIP subscription. While the store is not ready
// its texts are empty and its preloader shows; then the offer line for a first purchase (or,
// when the store already holds a receipt, the line for an existing subscriber) and the terms
// line carry the price text ("4.99 EUR", "299 RUB"). It hides itself on the purchase's outcome.
// Main thread only.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

#include <string>

namespace Corvel {
class GameObject;
class Popup;
class Text;
}  // namespace Corvel

class PopupVIP : public Corvel::Component {
public:
    static constexpr const char* POPUP_NAME = "VIPPopup";
    static constexpr const char* PRICE_1_KEY = "VIP_PRCIE_1";
    static constexpr const char* PRICE_2_KEY = "VIP_PRCIE_2";
    static constexpr const char* TERMS_KEY = "VIP_POPUP_TERMS_TEXT";
    static constexpr const char* PURCHASE_LOCATION = "Shop";
    static constexpr const char* POLICY_PATH = "privacy.html";
    static constexpr const char* TERMS_PATH = "tac.html";
    // The maker's site (configuration): the local stand-in server's pages by default.
    static constexpr const char* DEFAULT_SITE = "http://127.0.0.1:47782/";

    // ---- scene-set (each may be empty)
    Corvel::Ref<Corvel::Text> priceText1, priceText2, termsText;
    Corvel::Ref<Corvel::GameObject> preloader;
    std::string site = DEFAULT_SITE;

    Corvel::Ref<Corvel::Popup> popup;

    void OnBuyVipButtonPressed();
    void OnPolicyButtonPressed();
    void OnTermsButtonPressed();

    // The price with two decimals, half to even, without a trailing ".00", then the ISO code.
    static std::string PriceText(double price, const std::string& isoCurrencyCode);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    Corvel::Routine Opening();
    void OnPurchaseSuccess(std::string productId);
    void OnPurchaseFailed();
};
