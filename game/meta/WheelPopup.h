#pragma once
// WheelPopup: the prize wheel ("WheelPopup"). Ten sectors with coin prizes, one of them empty; a
// spin costs SPIN_PRICE coins or a rewarded advertisement (AD_SPINS_COUNT of them per window of
// AD_SPIN_COOLDOWN seconds, counted from the window's first ad spin). Outcomes follow the fixed
// script SPIN_RESULTS, indexed by the player's lifetime spin counter; an empty sector opens the
// offer popup.
//
// The counters are the player's saved values (UserData): a spin counter outside the script reads
// as 0, a negative ad-spin count counts as none used, and a window stamp later than the clock
// (a clock put back, or a bad saved value) ends the window, so none of them can lock the wheel.
// A popup closed mid-spin still pays the spin's prize. The four tunable statics are replaced
// by remote values (see RewardsWiring).
// Main thread only.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Button.h"
#include "platform/ui/ParticleSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Tween.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

class WheelPopup : public Corvel::Component {
public:
    static constexpr const char* POPUP_NAME = "WheelPopup";
    static constexpr const char* OFFER_POPUP_NAME = "OfferPopup";
    static constexpr const char* CURRENCY_LOCATION = "WheelPopup";
    static constexpr int SECTORS_COUNT = 10;
    static inline int SHOW_FREQUENCY = 3;        // "wheel_show_frequency"
    static inline int SPIN_PRICE = 2;            // "wheel_price"
    static inline int AD_SPINS_COUNT = 5;        // "wheel_freespin_number"
    static inline int AD_SPIN_COOLDOWN = 14400;  // "wheel_freespin_cooldown", seconds
    static constexpr std::array<int, SECTORS_COUNT> SECTORS_REWARDS{1, 4, 2, 20, 0, 1, 4, 2, 8, 40};
    // 1-based sector of spin n.
    static constexpr std::array<int, 125> SPIN_RESULTS{
        7, 3, 5, 9, 8, 6, 1, 2, 5, 8, 8, 6, 2, 5, 1, 3, 7, 8, 6, 4, 5, 1, 6, 8, 1,
        2, 3, 5, 1, 3, 2, 5, 8, 8, 2, 1, 6, 5, 1, 2, 8, 3, 6, 6, 5, 7, 6, 6, 3, 1,
        5, 7, 1, 8, 6, 6, 5, 7, 1, 1, 8, 6, 3, 7, 10, 1, 1, 3, 6, 5, 1, 8, 6, 6, 7,
        3, 1, 5, 6, 3, 1, 7, 5, 1, 6, 7, 8, 1, 5, 5, 2, 1, 1, 6, 5, 1, 1, 1, 6, 8,
        1, 7, 5, 8, 6, 8, 6, 1, 5, 1, 1, 6, 3, 5, 1, 6, 8, 7, 1, 5, 6, 8, 6, 1, 5};
    static constexpr double SPIN_SECONDS = 5;           // scaled
    static constexpr double COUNT_SECONDS = 1;          // scaled
    static constexpr double REFRESH_AFTER_STOP_SECONDS = 1.1;  // scaled
    static constexpr double AD_CHECK_SECONDS = 0.5;     // scaled
    static constexpr float FULL_TURNS_DEGREES = 1080;
    static constexpr float SECTOR_DEGREES = 360.0f / SECTORS_COUNT;

    static bool IsActive() { return isActive_; }
    static bool CheckAdSpinAvailable();
    static bool CheckEnoughCoins();
    static float GetWheelAngle(int sector_index);
    // Degrees the wheel turns clockwise from `fromAngle` (any angle) to stop at sector `sector`.
    static float TurnDegrees(float fromAngle, int sector);
    // The angle in [0, 360) that `angle` points at.
    static float NormalizedAngle(float angle);

    // ---- scene-set
    Corvel::Ref<Corvel::RectTransform> Wheel;
    std::vector<Corvel::Ref<Corvel::ParticleSystem>> WheelSectorsParticles;
    Corvel::Ref<Corvel::Text> UserCoinsText, SpinPriceText;
    Corvel::Ref<Corvel::Button> CommonSpinButton, AdSpinButton;

    int mSectorIndex = 0;
    bool mSpinning = false;

    void RefreshButtons();
    void OnCommonSpinButtonPressed();
    void OnAdSpinButtonPressed();
    void OnRewardReceived(std::string tag);
    void OnAdResult(std::string tag, bool rewarded);
    void OnCurrencyCountChanged(int count);
    void Spin();
    void OnWheelStopped();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    Corvel::Routine WaitForAdIsLoaded();
    Corvel::Routine RefreshLater();
    static bool AdReady();
    void StopWaitingForAd();

    static inline bool isActive_ = false;
    Corvel::RoutineHandle mWaitForAdIsLoadedCoroutine;  // the running ad wait, or none
    Corvel::TweenPtr turn_, count_;
};
