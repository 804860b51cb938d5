#pragma once
// PopupMarket: the coin shop, the popup "PopupShop". It lists the coin packs with their store
// prices, gives one coin for a rewarded advertisement, sells ad removal, leads to the VIP popup
// and locks its controls while a purchase runs (until OnPurchaseSuccess or OnPurchaseFailed).
// Its coin counter counts to every new wallet value.
//
// Which items show (the VIP offer is the remote switch "vip_subscription"):
//   remove-ads item: offer off, no subscription and "NoAds" 0;  VIP entry: offer on, no
//   subscription;  big20Button: offer off;  small20Button: offer on;  vipCoinsButton and every
//   coin pack: subscription active (else the packs stay as the scene set them).
//
// Messages: OnMarketOpened when it opens, OnMarketClosed when it closes, OnMarketCurrencyGet
// when its hide ends with more than 0 coins in the wallet.
// SetIapPrice is the price-label rule the offer popup uses too. Main thread only.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Tween.h"

#include <string>
#include <vector>

namespace Corvel {
class Button;
class Popup;
class RectTransform;
class Text;
}  // namespace Corvel

class ShopButton;

class PopupMarket : public Corvel::Component {
public:
    static constexpr const char* POPUP_NAME = "PopupShop";
    static constexpr const char* VIP_POPUP_NAME = "VIPPopup";
    static constexpr const char* PURCHASE_LOCATION_REMOVE_ADS = "Shop";
    static constexpr double REFRESH_SECONDS = 0.1;   // scaled
    static constexpr double AD_WAIT_SECONDS = 0.5;   // scaled
    static constexpr double COUNT_SECONDS = 1.0;
    static constexpr double PULSE_SECONDS = 0.3;
    static constexpr float PULSE_SCALE = 1.3f;
    static constexpr float BANNER_BOTTOM = 130, NO_BANNER_BOTTOM = 0, CONTAINER_TOP = 390;
    static constexpr float WHOLE_PRICE_ABOVE = 10;  // prices above this show no cents

    // ---- scene-set
    std::vector<Corvel::Ref<ShopButton>> coinButtons;
    Corvel::Ref<Corvel::Button> exitBt;
    Corvel::Ref<Corvel::RectTransform> container;
    Corvel::Ref<ShopButton> adButton;
    Corvel::Ref<ShopButton> removeAdButton;
    Corvel::Ref<ShopButton> vipButton;                                   // may be empty
    Corvel::Ref<ShopButton> big20Button, small20Button, vipCoinsButton;  // each may be empty
    Corvel::Ref<Corvel::Text> coinText;

    // ---- state
    bool updating = false;
    int tweenedValue = 0;
    Corvel::TweenPtr _tweenerCore;
    Corvel::Ref<ShopButton> clickedShopButton;
    Corvel::Ref<Corvel::Popup> popup;
    bool input_active = true;
    Corvel::RoutineHandle mWaitForAdIsLoadedCoroutine;

    // The price label of a product: "<ISO code> <price>" from the store, else "USD <table price>",
    // else "-". Does nothing for an absent label.
    static void SetIapPrice(Corvel::Text* label, const std::string& productId);
    static std::string IapPriceText(const std::string& productId);
    // The number part of a price label: rounded to cents, half to even; to a whole number above 10.
    static std::string PriceNumber(double price);

    void ChangeInputState(bool unlock);

protected:
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Listen(bool on);
    void OnCurrencyCountChanged(int count);
    void OnAdCurrencySuccess();
    void OnPurchaseSuccess(std::string productId);
    void OnPurchaseFailed();
    void OnBannerShown();
    void OnBannerHidden();
    void BuyPack(ShopButton& pack);
    void BuyRemoveAds();
    bool AdReady(bool load) const;
    Corvel::Routine Refresh();
    Corvel::Routine WaitForAdIsLoaded();
};
