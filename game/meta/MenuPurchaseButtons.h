#pragma once
// MenuPurchaseButtons: the main menu's purchase buttons. RefreshVipButton shows the VIP button
// while the VIP offer is on and the subscription is not active, and opens the VIP daily bonus
// when it is ready (VipBonus); the menu calls it when it starts, on every OnPurchaseSuccess and
// after a progress conflict is resolved. DisableBuyBt runs after ad removal was bought: 0.6 s
// of real time later, the first button of an open settings popup is hidden.
// Main thread only.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

#include <functional>

namespace Corvel {
class Button;
class GameObject;
class Popup;
}  // namespace Corvel

class MenuPurchaseButtons : public Corvel::Component {
public:
    static constexpr double DISABLE_BUY_DELAY_SECONDS = 0.6;  // real time

    // ---- scene-set (each may be empty)
    Corvel::Ref<Corvel::GameObject> vipBt;
    Corvel::Ref<Corvel::GameObject> vipPrizeAnimation;
    // The menu's settings popup while it is open (the menu owns it).
    std::function<Corvel::Popup*()> settingsPopUp;

    // The menu's buttons of the loaded scenes, or nullptr.
    static MenuPurchaseButtons* Instance();

    void RefreshVipButton();
    // On the menu's buttons, when there are any.
    static void DisableBuyBt();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnPurchaseSuccess(std::string productId);
    Corvel::Routine DisableBuy();
};
