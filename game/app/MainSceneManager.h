#pragma once
// MainSceneManager: binds the main scene's shop, coin, daily-bonus, remove-ads and VIP buttons
// (each reacts on pointer down) and refreshes the VIP button after every successful purchase. A
// button the scene does not set is skipped; the VIP button opens its popup only while the VIP
// offer is on (remote value "vip_subscription"). Purchases and the VIP refresh go through
// MenuLogic::Services(). Main thread only.

#include "platform/engine/GameObject.h"
#include "platform/engine/MonoSingleton.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Button.h"

#include <string>

class MainSceneManager : public Corvel::MonoSingleton<MainSceneManager> {
public:
    static constexpr const char* DAILY_POPUP = "PopupDailyBonus";
    static constexpr const char* SHOP_POPUP = "PopupShop";
    static constexpr const char* VIP_POPUP = "VIPPopup";
    static constexpr const char* WINNER_CHEST_POPUP = "WinnerChestPopup";
    static constexpr const char* DISABLE_ADS_PRODUCT = "quimbala_disableads";
    static constexpr const char* PURCHASE_LOCATION = "Shop";

    Corvel::Ref<Corvel::Button> marketBt, coinBt, dailyBt, removeAdBt, vipBt;
    Corvel::Ref<Corvel::GameObject> vipPrizeAnimation;

    void OnPurchaseSuccess(std::string productID);
    void ShowWinnerChestPopup();

protected:
    void Start() override;
    void OnDisable() override;

private:
    bool listening_ = false;
};
