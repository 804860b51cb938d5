#pragma once
// InterstitialAd: a full-screen advertisement between levels and, under an A/B switch, on the
// return from the background. One interstitial is kept loaded; ShowAd shows it only when at least
// "ad_timeout" whole seconds have passed since the last dismissal or ResetTimer (the first show is
// never held back), the SDK has one ready and "NoAds" is 0. Game time stands still while it is up.
//
// An interstitial that fails to display puts the game back as it was (time scale 1,
// MenuLogic::InAd cleared), logs the SDK's code and loads another.
// Load failures retry after 2, 4 and then every 8 s of scaled game time.
// Main thread only; the SDK's callbacks come on the main thread.

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/sdk/AdMediation.h"

#include <chrono>
#include <optional>
#include <string>

class InterstitialAd : public Corvel::Component {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    static constexpr const char* DEFAULT_AD_UNIT_ID = "8d24c7e1a05bf396";  // a setting of the ad service
    static constexpr const char* NO_ADS_KEY = "NoAds";
    static constexpr const char* CURRENT_LEVEL_KEY = "currentLevel";
    static constexpr int MAX_RETRY_ATTEMPT = 3;
    static constexpr double RETURN_DELAY_SECONDS = 1.0;  // scaled game time after a resume

    // The cached component, else the first InterstitialAd of the loaded scenes (cached; may be null).
    static InterstitialAd* Instance();
    // Restarts the pause of the cached component; looks nothing up.
    static void ResetTimer();
    // Whole seconds from `from` to `to` as the pause rule counts them: truncated, the largest int
    // when there is no `from` or the value is beyond the int range.
    static int ElapsedWholeSeconds(std::optional<TimePoint> from, TimePoint to);

    std::string InterstitialAdUnitId = DEFAULT_AD_UNIT_ID;
    std::optional<TimePoint> viewedTime;  // none: never shown, so the pause is open
    int interstitialRetryAttempt = 0;

    void Init();
    void LoadInterstitial();
    void ShowAd();

    // ---- the SDK's callbacks
    void OnLoaded();
    void OnLoadFailed(const Corvel::Sdk::AdError& error);
    void OnHidden();
    void OnDisplayFailed(const Corvel::Sdk::AdError& error);
    void OnRevenuePaid(const Corvel::Sdk::AdInfo& ad);

protected:
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    Corvel::Routine RetryLoad(double seconds);
    Corvel::Routine ShowAfterReturn();
    bool initialized_ = false;
};
