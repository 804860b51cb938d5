/*
 * Redraws the winner chest's key bar from the player's counters and decides whether a full chest
 * queues its popup. Awake gives the slider a neutral range; enabling refreshes once and then
 * listens for awards, so a paid chest runs the same Refresh and shows the next chest's need.
 * Disabling removes the listener through the same binding it was added with.
 */
#include "game/meta/WinnerChestProgressController.h"

#include "backend/api/UserData.h"
#include "game/app/EventController.h"
#include "game/app/TestLogic.h"
#include "game/meta/WinnerChestController.h"
#include "platform/engine/Preferences.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupManager.h"

#include <algorithm>
#include <string>

using namespace Corvel;

void WinnerChestProgressController::Awake() {
    if (auto* slider = winnerChestProgressBar.Get()) {
        slider->minValue = 0;
        slider->maxValue = 1;
        slider->SetValue(0);
    }
}

void WinnerChestProgressController::OnEnable() {
    Refresh();
    EventController::AddListener(EventMessage::WinChestAwarded,
                                 EventListener<>::Bind<&WinnerChestProgressController::OnWinChestAwarded>(*this), false);
}

void WinnerChestProgressController::OnDisable() {
    EventController::RemoveListener(EventMessage::WinChestAwarded,
                                    EventListener<>::Bind<&WinnerChestProgressController::OnWinChestAwarded>(*this));
}

void WinnerChestProgressController::OnWinChestAwarded() { Refresh(); }

bool WinnerChestProgressController::Refresh() {
    const bool enabled = TestLogic::GetWinnerChestEnabled();
    if (auto* root = winnerChestContainer.Get()) {
        // A minLevel of 0 or less, such as the default -1, skips the preference and uses level 0,
        // which passes the comparison below.
        const int level = minLevel > 0 ? Preferences::Current()->GetInt(CURRENT_LEVEL_KEY, 0) : 0;
        root->SetActive(enabled && level >= minLevel);
    }
    for (auto& object : additionalObjects)
        if (auto* o = object.Get()) o->SetActive(enabled);
    if (!enabled) return false;

    auto* data = UserData::Instance();
    // Runs before the keys and the need are read, so both come from the refreshed counters.
    WinnerChestController::RefreshCounters();
    const int keys = std::max(0, data->chestWinKeysCount());
    const int need = WinnerChestController::GetCurrentChestKeys();
    if (auto* slider = winnerChestProgressBar.Get()) {
        slider->minValue = 0;
        slider->maxValue = static_cast<float>(need);
        // Only one tween may drive the slider: an earlier one still running would pull it toward
        // the old key count.
        if (sliderTween_) sliderTween_->Kill();
        sliderTween_ = Tween::SliderValue(*slider, static_cast<float>(keys), SLIDER_SECONDS);
    }
    if (auto* text = winnerChestProgressText.Get()) text->SetText(std::to_string(keys) + "/" + std::to_string(need));
    // Exactly enough keys make a full chest: 5 of 5 goes on, 4 of 5 stops here.
    if (keys < need || !showPopupOnFull) return false;
    auto& popups = PopupManager::Of(engine());
    const auto queued = popups.Queued();
    // One chest popup at a time: several widgets may see the same full chest.
    if (popups.Find(POPUP_NAME) || std::find(queued.begin(), queued.end(), POPUP_NAME) != queued.end()) return false;
    popups.Enqueue(POPUP_NAME);
    return true;
}
