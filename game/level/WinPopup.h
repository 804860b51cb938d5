#pragma once
// WinPopup: the component of the popup shown after a won level. It shows the player's coins,
// offers one coin for a rewarded advertisement (the button waits, checking every 0.5 s of game
// time, until an ad is ready), plays the coin animation when the reward arrives, and keeps its
// content clear of the banner. The level session fills levelText and binds exitButton; the
// template binds nextLevelButton to the game event "OnNextLevelClick".
//
// Set the fields on the popup template; the component wakes when the popup is first shown.
// While the application is paused its routines stop; on resume the wait for an ad starts again.
// Main thread only.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <string>

class WinPopup : public Corvel::Component {
public:
    static constexpr float BANNER_BOTTOM = 130, NO_BANNER_BOTTOM = 0, TOP = 390;  // container offsets
    static constexpr double AD_CHECK_SECONDS = 0.5;   // scaled
    static constexpr double REWARD_STEP_SECONDS = 1;  // scaled

    Corvel::Ref<Corvel::RectTransform> container;
    Corvel::Ref<Corvel::Button> buyHintButton, nextLevelButton, exitButton;
    Corvel::Ref<Corvel::Text> levelText;
    Corvel::Ref<Corvel::GameObject> tipsCounter;
    Corvel::Ref<Corvel::Text> userCoinsText;
    Corvel::Ref<Corvel::GameObject> rewardCoinsParticles;

    void OnBuyHintButtonPressed();
    void OnRewardReceived(std::string tag);
    void OnBannerShown();
    void OnBannerHidden();

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    void ShowCoins(int count);
    void StopListening();
    Corvel::Routine WaitForAd();
    Corvel::Routine RewardAnimation();

    int coinsBeforeReward_ = 0;
};
