#pragma once
// PopupDaily: the daily-reward popup ("PopupDailyBonus"): seven day buttons (DailyButton, day 0
// first), the player's coins, and a button that gives a coin for a rewarded advertisement.
//
// At its start it labels and colours the days from DailyController, listens on the bus until it
// is disabled (ad coin, coin count, banner shown and hidden), and every 0.5 s of real time makes
// the ad button pressable exactly when an ad is ready. Only the current day's take button is
// pressable, and only while its gift is available. Make it from a template that destroys the
// popup when hidden, so that each opening starts afresh.
// Main thread only.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Button.h"
#include "platform/ui/ParticleSystem.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Tween.h"

#include <vector>

// One day of the cycle, as the scene sets it up.
class DailyButton : public Corvel::Component {
public:
    static constexpr int TO_TAKE = 1, TAKEN = 2;  // progress values; later days keep their own
    static constexpr double PROGRESS_SECONDS = 0.3;

    Corvel::Ref<Corvel::Text> coinCount;
    Corvel::Ref<Corvel::ProgressIndicator> progressor;  // shows the value over TAKEN
    Corvel::Ref<Corvel::Button> takeButton;
    Corvel::Ref<Corvel::ParticleSystem> coinParticles;

    int ProgressValue() const { return progressValue_; }
    void SetProgress(int value, bool animated);

private:
    int progressValue_ = 0;
    Corvel::TweenPtr tween_;
};

class PopupDaily : public Corvel::Component {
public:
    static constexpr float BANNER_BOTTOM = 130, NO_BANNER_BOTTOM = 0, TOP = 390;  // container offsets
    static constexpr double REFRESH_SECONDS = 0.5;                                // real time
    static constexpr double COUNT_SECONDS = 1, PULSE_SECONDS = 0.3;
    static constexpr float PULSE_SCALE = 1.3f;

    std::vector<Corvel::Ref<DailyButton>> dailyButtons;
    Corvel::Ref<Corvel::Button> adButton;
    Corvel::Ref<Corvel::ParticleSystem> adPs;
    Corvel::Ref<Corvel::Text> coinText;
    Corvel::Ref<Corvel::RectTransform> container;
    bool updating = false;
    int tweenedValue = 0;

    void OnAdCurrencySuccess();
    void OnCurrencyCountChanged(int count);
    void OnBannerShown();
    void OnBannerHidden();
    // The press on day `day`'s take button.
    void TakeReward(int day);

protected:
    void Start() override;
    void OnDisable() override;

private:
    void RefreshStates(bool animated);
    void Listen(bool on);
    Corvel::Routine RefreshRoutine();

    Corvel::TweenPtr _tweenerCore;
    Corvel::TweenPtr pulse_;
    bool listening_ = false;
};
