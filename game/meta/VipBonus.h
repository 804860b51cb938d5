#pragma once
// VipBonus: the VIP subscription's daily coins. While the subscription is active, 30 coins come
// once every 24 hours through the popup "PopupVIPBonus": the stamp is stored when the popup
// opens, the coins arrive when it has finished hiding.
//
// A stored stamp later than now (the device clock was set back) counts as now: it is written
// again with the current time, so the next bonus comes 24 hours from now instead of never.
// Main thread only.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/PopupTemplate.h"

#include <functional>

namespace Corvel {
class GameObject;
class Popup;
}

namespace VipBonus {

inline constexpr const char* POPUP_NAME = "PopupVIPBonus";
inline constexpr const char* COIN_LOCATION = "PopupVIPBonus";

// The bonus is ready (PlayerPrefsHelper::CheckSubscriptionRewardReady, after a stamp in the
// future was set to now).
bool Ready();

// When ready: queues the bonus popup, adds the coins (and then shows `prizeAnimation`, if set)
// to the end of its hide, and stores the stamp at once. True when a popup was queued.
bool OpenIfReady(Corvel::Ref<Corvel::GameObject> prizeAnimation);

// The bonus popup's template: `look` draws it; the popup also gets the VipBonusPopup component,
// which hands the coins to its hide.
Corvel::PopupTemplate Template(std::function<void(Corvel::Popup&)> look);

}  // namespace VipBonus

// On the bonus popup: a queued popup is made only when its turn comes, so the grant waits here
// until the popup wakes and then runs at the end of its hide.
class VipBonusPopup : public Corvel::Component {
public:
    static std::vector<std::function<void()>>& Pending();

protected:
    void Awake() override;
};
