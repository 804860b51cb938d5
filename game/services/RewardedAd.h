#pragma once
// RewardedAd: keeps one rewarded video loaded through the ad-mediation SDK, shows it for a reward
// tag, grants the time, skip and coin rewards, tells the other rewards' owners on the bus
// (OnAdCurrencySuccess, RewardedAdResult, RewardedAdRewardReceived), counts the ads watched to the
// reward ("rewardAdCount") and sends the milestones of that count.
//
// Game time stands still (time scale 0) from the ad's display to its dismissal. An ad that fails to
// display puts the game back as it was before ShowAd (time scale 1, MenuLogic::InAd cleared) and
// reports RewardedAdResult(tag, false), so that a caller waiting for the result is not left hanging.
// Load failures retry after 2, 4 and then every 8 s of scaled game time.
//
// The level session (a later part) receives the time and skip rewards through Targets().
// Main thread only; the SDK's callbacks come on the main thread.

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/sdk/AdMediation.h"

#include <functional>
#include <optional>
#include <string>

class RewardedAd : public Corvel::Component {
public:
    static constexpr const char* REWARD_TIME = "time";
    static constexpr const char* REWARD_CURRENCY = "currency";
    static constexpr const char* REWARD_SKIP_LEVEL = "skipLevel";
    static constexpr const char* REWARD_MONEYBOX = "moneybox";
    static constexpr const char* REWARD_WHEEL_SPIN = "wheelSpin";

    static constexpr const char* REWARD_AD_COUNT_KEY = "rewardAdCount";
    static constexpr const char* CURRENCY_LOCATION = "EMPTY";
    static constexpr const char* DEFAULT_AD_UNIT_ID = "3f9a61c0d2b84e57";  // a setting of the ad service
    static constexpr int MAX_RETRY_ATTEMPT = 3;

    struct Milestone {
        int count;
        const char* attributionEvent;  // AdjustManager's event token
        const char* socialEvent;
    };
    // The milestone of a count after its increment; none for other counts.
    static std::optional<Milestone> MilestoneFor(int count);
    // Seconds of scaled game time before the load after the attempt-th failure in a row.
    static double RetryDelaySeconds(int attempt);

    struct Receivers {
        std::function<void()> OnTimeHasAdded;  // LevelController::OnTimeHasAdded
        std::function<void()> SkipLevel;       // LevelController::SkipLevel
    };
    static Receivers& Targets();

    // The cached component, else the first RewardedAd of the loaded scenes (cached; may be null).
    static RewardedAd* Instance();

    std::string RewardedAdUnitId = DEFAULT_AD_UNIT_ID;
    std::string reward;
    bool success = false;
    int rewardedRetryAttempt = 0;
    int rewardCount = 0;
    bool isInitialized = false;

    void Init();
    void LoadRewardedAd();
    bool CheckReady(bool load);
    void ShowAd(const std::string& tag);
    void AddCurrency(int amount);

    // ---- the SDK's callbacks
    void OnLoaded();
    void OnLoadFailed(const Corvel::Sdk::AdError& error);
    void OnDisplayed();
    void OnDisplayFailed(const Corvel::Sdk::AdError& error);
    void OnClicked();
    void OnRewardReceived();
    void OnDismissed();
    void OnRevenuePaid(const Corvel::Sdk::AdInfo& ad);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    Corvel::Routine RetryLoad(double seconds);
    void Grant(const std::string& tag);
    void SendMilestone(int count);
};
