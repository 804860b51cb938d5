/*
 * Checks that a bonus is due, queues its popup and carries the coin grant to the end of that
 * popup's hide. OpenIfReady asks Ready first, then attaches the grant to a popup that is already
 * there or leaves it in the static list behind VipBonusPopup::Pending. Awake moves that list onto
 * the popup it wakes on, which is why Template adds the component to the popup it builds.
 */
#include "game/meta/VipBonus.h"

#include "game/app/Currency.h"
#include "game/app/PlayerPrefsHelper.h"
#include "game/meta/IAPManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Preferences.h"
#include "platform/runtime/EngineLog.h"
#include "platform/ui/ParticleSystem.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupManager.h"

#include <charconv>
#include <string>

using namespace Corvel;

namespace VipBonus {

namespace {

// Rewrites a stamp that lies in the future with the current time.
void ClampFutureStamp() {
    const std::string text = Preferences::Current()->GetString(PlayerPrefsHelper::SUBSCRIPTION_REWARD_TS, "");
    std::int64_t stored = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), stored);
    // The whole text must be one number: "12x" stops from_chars before the end and is left as it
    // is, like an empty stamp.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return;
    const std::int64_t now = PlayerPrefsHelper::GetTimestamp(Engine::Current().UtcNow());
    if (stored <= now) return;
    EngineLog::Warning("[VipBonus] the stored bonus time " + text + " is later than now (" + std::to_string(now) +
                       "); it counts as now");
    PlayerPrefsHelper::SaveSubscriptionRewardReceivedTime();
}

}  // namespace

bool Ready() {
    // Without an active subscription the stored stamp is not touched.
    if (!PlayerPrefsHelper::CheckSubscriptionActive()) return false;
    ClampFutureStamp();
    return PlayerPrefsHelper::CheckSubscriptionRewardReady();
}

bool OpenIfReady(Ref<GameObject> prizeAnimation) {
    if (!Ready()) return false;
    auto& popups = PopupManager::Current();
    popups.Enqueue(POPUP_NAME, true);
    // The queued popup exists only once it opens: the coins wait for the end of its hide.
    auto give = [prizeAnimation] {
        if (auto* wallet = Currency::Instance())
            wallet->Add(IAPManager::VIP_SUBSCRIPTION_DAILY_COINS_AMOUNT, COIN_LOCATION);
        if (auto* animation = prizeAnimation.Get()) {
            animation->SetActive(true);
            // Shown again on later days: its particles start again each time.
            if (auto* particles = animation->GetComponent<ParticleSystem>()) particles->Play();
        }
    };
    // If the popup opened at once, its Awake has already run and would not see a grant put in the
    // list now.
    if (auto* popup = popups.Find(POPUP_NAME); popup && popup->GetComponent<VipBonusPopup>())
        popup->AddHideEndAction(give);
    else
        VipBonusPopup::Pending().push_back(give);
    // Stamped before the coins arrive, so another call while the popup waits or shows finds no
    // bonus ready.
    PlayerPrefsHelper::SaveSubscriptionRewardReceivedTime();
    return true;
}

PopupTemplate Template(std::function<void(Popup&)> look) {
    return PopupTemplate(POPUP_NAME, [look](Popup& popup) {
        if (look) look(popup);
        popup.gameObject().AddComponent<VipBonusPopup>();
    });
}

}  // namespace VipBonus

std::vector<std::function<void()>>& VipBonusPopup::Pending() {
    static std::vector<std::function<void()>> pending;
    return pending;
}

void VipBonusPopup::Awake() {
    auto* popup = GetComponent<Popup>();
    if (!popup) return;
    auto actions = std::move(Pending());
    // A moved-from vector has no promised content; clear makes sure that a later popup can't run
    // the same grants again.
    Pending().clear();
    for (auto& action : actions) popup->AddHideEndAction(std::move(action));
}
