#pragma once
// The window's shop popups: the coin shop ("PopupShop"), the offer ("OfferPopup"), the tip
// popup ("TipPopup"), the VIP popup ("VIPPopup"), the VIP bonus ("PopupVIPBonus") and the
// purchase wait ("PopupIapPreloader"). Each template builds its look and the game component that
// drives it, with the component's fields set as a scene would set them. All art is our own.
//
// The coin shop lists, from the top: the advertisement coin, the four coin packs, then the VIP
// entry or the remove-ads item in the same row (the shop never shows both). Every popup is
// destroyed when it has hidden, so each opening starts fresh.

#include "platform/ui/PopupTemplate.h"

namespace Corvel {
class GameObject;
class PopupManager;
}
class MenuPurchaseButtons;

namespace ShopView {

inline constexpr const char* PACKS[] = {"quimbala_tip10", "quimbala_tip20", "quimbala_tip40", "quimbala_tip150"};

Corvel::PopupTemplate Shop();
Corvel::PopupTemplate Offer();
Corvel::PopupTemplate Tip();
Corvel::PopupTemplate Vip();
Corvel::PopupTemplate VipBonus();
Corvel::PopupTemplate IapPreloader();

// Registers all six by their names.
void Register(Corvel::PopupManager& popups);

// The menu's VIP button (opens "VIPPopup") and the coin burst shown after the VIP bonus, placed
// in the middle of `container`, with the component that refreshes them. The menu sets its
// settings popup source (MenuPurchaseButtons::settingsPopUp) itself.
MenuPurchaseButtons& BuildMenuButtons(Corvel::GameObject& container);

}  // namespace ShopView
