/*
 * Funnels the component's start and each purchase success into one refresh of the VIP button and
 * bonus, and stays subscribed until it is destroyed. The ad removal path is separate: a static
 * call finds the component through the engine and starts a coroutine on it, which looks at the
 * saved state and the settings popup only after its delay.
 */
#include "game/meta/MenuPurchaseButtons.h"

#include "game/app/EventController.h"
#include "game/app/PlayerPrefsHelper.h"
#include "game/app/TestLogic.h"
#include "game/meta/VipBonus.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"

using namespace Corvel;

MenuPurchaseButtons* MenuPurchaseButtons::Instance() {
    auto* engine = Engine::CurrentOrNull();
    return engine ? engine->FindFirstOfType<MenuPurchaseButtons>() : nullptr;
}

void MenuPurchaseButtons::Start() {
    EventController::AddListener(EventMessage::OnPurchaseSuccess,
                                 EventListener<std::string>::Bind<&MenuPurchaseButtons::OnPurchaseSuccess>(*this),
                                 false);
    RefreshVipButton();
}

void MenuPurchaseButtons::OnDestroy() {
    EventController::RemoveListener(EventMessage::OnPurchaseSuccess,
                                    EventListener<std::string>::Bind<&MenuPurchaseButtons::OnPurchaseSuccess>(*this));
}

void MenuPurchaseButtons::OnPurchaseSuccess(std::string) { RefreshVipButton(); }

void MenuPurchaseButtons::RefreshVipButton() {
    // An empty button ref skips only the visibility step; the bonus check below still runs.
    if (auto* button = vipBt.Get()) {
        auto* logic = TestLogic::Instance();
        const bool offer = logic && logic->GetVipSubscriptionAvailable();
        button->SetActive(offer && !PlayerPrefsHelper::CheckSubscriptionActive());
    }
    VipBonus::OpenIfReady(vipPrizeAnimation);
}

void MenuPurchaseButtons::DisableBuyBt() {
    if (auto* menu = Instance()) menu->StartRoutine(menu->DisableBuy());
}

Routine MenuPurchaseButtons::DisableBuy() {
    co_await WaitRealSeconds(DISABLE_BUY_DELAY_SECONDS);
    // Read after the wait, so the popup is the one open then, not at the time of the call. A
    // missing NO_ADS counts as 0 and ends the routine. The std::function is tested before the next
    // line because calling an empty one throws.
    if (Preferences::Current()->GetInt(PlayerPrefsHelper::NO_ADS, 0) != 1 || !settingsPopUp) co_return;
    Popup* settings = settingsPopUp();
    if (!settings || !settings->IsVisible()) co_return;
    if (auto* first = settings->GetButton(0)) first->gameObject().SetActive(false);
}
