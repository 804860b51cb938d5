#pragma once
// WinnerChestPopup: the winner chest ("WinnerChestPopup"). A full chest shows its coins, may be
// doubled once by a rewarded advertisement ("moneybox"), and pays on the close or collect button:
// the keys go back to 0, the chest count goes up, the coins go to the wallet and WinChestAwarded
// is raised. A locked chest (keys short) pays nothing and its button only hides the popup.
//
// The chest pays once per popup: a second press while the payout counts down does nothing, and a
// doubling still running when the chest pays stops where it is (that value is paid).
// Main thread only.

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/Tween.h"

#include <string>

class WinnerChestPopup : public Corvel::Component {
public:
    static constexpr const char* CURRENCY_LOCATION = "WinnerChest";
    static constexpr double AD_CHECK_SECONDS = 0.5;  // scaled
    static constexpr double TWEEN_SECONDS = 1;

    Corvel::Ref<Corvel::GameObject> panelLocked, panelReady, panelUserCoins;
    Corvel::Ref<Corvel::Text> rewardCoinsText, userCoinsText;
    Corvel::Ref<Corvel::GameObject> rewardCoinsParticles;
    Corvel::Ref<Corvel::Button> buttonDouble;

    int Reward() const { return _reward; }
    bool Awarded() const { return awarded_; }

    void OnButtonCloseClick() { Award(); }
    void Award();
    void OnButtonDoubleClick();
    void OnRewardedAdResult(std::string tag, bool success);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    Corvel::Routine WaitForAd();
    void HidePopup();
    void ShowReward();

    int _reward = 0;
    int _startUserCurrency = 0;
    bool awarded_ = false;
    Corvel::TweenPtr doubleTween_, payTween_;
};
