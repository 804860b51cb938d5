/*
 * Connects the main scene's buttons to popups and purchases. Start binds the buttons, refreshes
 * the VIP button once and subscribes to purchase successes, each of which refreshes it again;
 * OnDisable ends that subscription.
 */
#include "game/app/MainSceneManager.h"

#include "game/app/EventController.h"
#include "game/app/MenuLogic.h"
#include "game/app/TestLogic.h"
#include "platform/ui/PopupManager.h"

namespace {

// The listener keeps the bare pointer, so the name must outlive the button; the callers pass
// string constants.
void OpenOnPress(Corvel::Button* button, const char* popup) {
    if (button) button->onPointerDown.AddListener([popup] { Corvel::PopupManager::Current().Open(popup); });
}

void RefreshVip() {
    if (const auto& refresh = MenuLogic::Services().RefreshVipButton) refresh();
}

}  // namespace

void MainSceneManager::Start() {
    OpenOnPress(dailyBt.Get(), DAILY_POPUP);
    OpenOnPress(marketBt.Get(), SHOP_POPUP);
    OpenOnPress(coinBt.Get(), SHOP_POPUP);
    if (auto* b = removeAdBt.Get())
        b->onPointerDown.AddListener([] {
            if (const auto& buy = MenuLogic::Services().BuyProduct) buy(DISABLE_ADS_PRODUCT, PURCHASE_LOCATION);
        });
    if (auto* b = vipBt.Get()) {
        auto* logic = TestLogic::Instance();
        // The offer is read once, at start; a later change of it neither adds nor removes this
        // listener.
        if (logic && logic->GetVipSubscriptionAvailable()) OpenOnPress(b, VIP_POPUP);
    }
    RefreshVip();
    EventController::AddListener(EventMessage::OnPurchaseSuccess,
                                 EventListener<std::string>::Bind<&MainSceneManager::OnPurchaseSuccess>(*this), false);
    listening_ = true;
}

void MainSceneManager::OnDisable() {
    // Guards against a disable before Start and against a second one, when there is nothing to
    // remove.
    if (!listening_) return;
    listening_ = false;
    EventController::RemoveListener(EventMessage::OnPurchaseSuccess,
                                    EventListener<std::string>::Bind<&MainSceneManager::OnPurchaseSuccess>(*this));
}

void MainSceneManager::OnPurchaseSuccess(std::string) { RefreshVip(); }

void MainSceneManager::ShowWinnerChestPopup() { Corvel::PopupManager::Current().Open(WINNER_CHEST_POPUP); }
