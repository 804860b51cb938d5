/*
 * Fills the level controller's hook table and the A/B settings' targets with functions and
 * addresses from the wheel and the winner chest. The level code can then ask about chest and wheel
 * through the hooks, without calling those classes itself. A repeated call replaces the hooks and
 * setters and adds no second tuning entry.
 */
#include "game/meta/RewardsWiring.h"

#include "game/app/TestLogic.h"
#include "game/level/LevelController.h"
#include "game/meta/WheelPopup.h"
#include "game/meta/WinnerChestController.h"
#include "game/meta/WinnerChestProgressController.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Popup.h"

#include <algorithm>
#include <string>
#include <utility>

namespace RewardsWiring {

void Connect() {
    auto& hooks = LevelController::Services();
    hooks.HasWinChestProgress = [](Corvel::Popup& winPopup) {
        return winPopup.FindFirst<WinnerChestProgressController>() != nullptr;
    };
    hooks.RefreshWinChestProgress = [](Corvel::Popup& winPopup) {
        auto* widget = winPopup.FindFirst<WinnerChestProgressController>();
        // A win popup without the widget answers false, the same as a widget whose Refresh returns
        // false.
        return widget && widget->Refresh();
    };
    hooks.RefreshStartupChest = [] {
        // The widgets on screen outside popups: the start screen's.
        for (auto* widget : Corvel::Engine::Current().FindAllOfType<WinnerChestProgressController>()) {
            bool inPopup = false;
            // Climbs from the widget's own object through its parents and stops at the first
            // Popup, so a bar nested deep inside a popup is left out too.
            for (auto* o = &widget->gameObject(); o && !inPopup; o = o->Parent()) inPopup = o->GetComponent<Corvel::Popup>();
            if (!inPopup) widget->Refresh();
        }
    };
    hooks.WheelCanSpin = [] { return WheelPopup::CheckAdSpinAvailable() || WheelPopup::CheckEnoughCoins(); };
    // Read at each call, so a value written to SHOW_FREQUENCY later takes effect without
    // connecting again.
    hooks.WheelShowFrequency = [] { return WheelPopup::SHOW_FREQUENCY; };

    auto& targets = TestLogic::Targets();
    targets.SetWinnerChestKeys = &WinnerChestController::SetKeys;
    targets.SetWinnerChestRewards = &WinnerChestController::SetRewards;
    // Each entry pairs a setting's name with the address of the static value it tunes.
    const std::pair<std::string, int*> tuning[] = {{"wheel_show_frequency", &WheelPopup::SHOW_FREQUENCY},
                                                   {"wheel_price", &WheelPopup::SPIN_PRICE},
                                                   {"wheel_freespin_number", &WheelPopup::AD_SPINS_COUNT},
                                                   {"wheel_freespin_cooldown", &WheelPopup::AD_SPIN_COOLDOWN}};
    // This list is appended to, unlike the hooks above, so an entry goes in only if the same name
    // and address are not there yet.
    auto& fetched = targets.FetchedInts;
    for (const auto& entry : tuning)
        if (std::find(fetched.begin(), fetched.end(), entry) == fetched.end()) fetched.push_back(entry);
}

}  // namespace RewardsWiring
