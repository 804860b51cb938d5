#pragma once
// WinnerChestProgressController: the winner chest's key bar ("3/5"), shown in the level-complete
// popup and on the start screen. Refresh redraws it from the player's counters and, when the keys
// are complete and showPopupOnFull is set, queues the chest popup ("WinnerChestPopup") unless it
// is already open or waiting. While shown it refreshes on every WinChestAwarded.
// Main thread only.

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Tween.h"

#include <vector>

class WinnerChestProgressController : public Corvel::Component {
public:
    static constexpr const char* POPUP_NAME = "WinnerChestPopup";
    static constexpr const char* CURRENT_LEVEL_KEY = "currentLevel";
    static constexpr double SLIDER_SECONDS = 0.2;

    Corvel::Ref<Corvel::GameObject> winnerChestContainer;
    Corvel::Ref<Corvel::Slider> winnerChestProgressBar;
    Corvel::Ref<Corvel::Text> winnerChestProgressText;
    std::vector<Corvel::Ref<Corvel::GameObject>> additionalObjects;
    bool showPopupOnFull = false;
    int minLevel = -1;

    // True exactly when it opened (queued) the chest popup.
    bool Refresh();
    void OnWinChestAwarded();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Corvel::TweenPtr sliderTween_;
};
