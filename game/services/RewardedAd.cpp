/*
 * Runs the ad in a cycle: Init hooks the SDK's callbacks and loads, ShowAd notes the tag, the
 * callbacks carry the ad through display, reward and end, and the end loads the next one. The
 * steps share reward and success: ShowAd sets both, OnRewardReceived turns success on, and
 * OnDismissed counts by it and clears it. The reward callback therefore has to come before the
 * Hidden one for the ad to count. Start must have read the stored count before the first
 * dismissal, or counting begins again from 0.
 */
#include "game/services/RewardedAd.h"

#include "game/app/Currency.h"
#include "game/app/EventController.h"
#include "game/app/SceneInstance.h"
#include "game/app/FirebaseHelper.h"
#include "game/app/MenuLogic.h"
#include "game/app/PlayerPrefsHelper.h"
#include "game/app/TestLogic.h"
#include "game/services/AdRevenueReport.h"
#include "game/services/AdjustManager.h"
#include "game/services/AnalyticCore.h"
#include "game/services/InterstitialAd.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Preferences.h"
#include "platform/runtime/EngineLog.h"
#include "platform/sdk/SocialSdk.h"

#include <algorithm>

using Corvel::EngineLog;
using Corvel::Sdk::AdFormat;
using Corvel::Sdk::AdMediation;

namespace {

// Counts are matched exactly, not as thresholds: a count of 7 sends nothing, and a milestone that
// was passed is not made up for later.
constexpr RewardedAd::Milestone MILESTONES[] = {
    {1, AdjustManager::EVENT_RW1, "fb_mobile_tutorial_completion"},
    {5, AdjustManager::EVENT_RW5, "fb_mobile_add_to_wishlist"},
    {6, AdjustManager::EVENT_RW6, "fb_mobile_level_achieved"},
    {25, AdjustManager::EVENT_RW25, "fb_mobile_achievement_unlocked"},
    {26, AdjustManager::EVENT_RW26, "fb_mobile_complete_registration"},
    {50, AdjustManager::EVENT_RW50, "fb_mobile_initiated_checkout"},
};


}  // namespace

std::optional<RewardedAd::Milestone> RewardedAd::MilestoneFor(int count) {
    for (const auto& m : MILESTONES)
        if (m.count == count) return m;
    return std::nullopt;
}

// Doubles per failure: attempt 1 gives 2 s, 2 gives 4 s, 3 gives 8 s. The clamp keeps the shift
// within what an int can hold, as a negative or too large shift is undefined.
double RewardedAd::RetryDelaySeconds(int attempt) { return static_cast<double>(1 << std::clamp(attempt, 0, 30)); }

// One set for the whole program, created on the first call. Both functions start empty, which is
// why Grant tests them before calling.
RewardedAd::Receivers& RewardedAd::Targets() {
    static Receivers receivers;
    return receivers;
}

RewardedAd* RewardedAd::Instance() { return SceneInstance<RewardedAd>::Find(); }

void RewardedAd::Start() {
    rewardCount = Corvel::Engine::Current().Prefs().GetInt(REWARD_AD_COUNT_KEY, 0);
}

void RewardedAd::OnDestroy() {
    // A component that never ran Init has hooked nothing, and clearing here would remove the
    // callbacks of another one.
    if (!isInitialized) return;
    // The SDK outlives the scene: its callbacks must not reach a destroyed component.
    AdMediation::Shared()->Callbacks(AdFormat::Rewarded) = {};
}

void RewardedAd::Init() {
    // The lambdas hold a bare this, so isInitialized also tells OnDestroy that they must be
    // removed. A repeated Init skips the hooks and only loads.
    if (!isInitialized) {
        auto& callbacks = AdMediation::Shared()->Callbacks(AdFormat::Rewarded);
        callbacks.Loaded = [this](const std::string&, const auto&) { OnLoaded(); };
        callbacks.LoadFailed = [this](const std::string&, const auto& error) { OnLoadFailed(error); };
        callbacks.DisplayFailed = [this](const std::string&, const auto& error, const auto&) { OnDisplayFailed(error); };
        callbacks.Displayed = [this](const std::string&, const auto&) { OnDisplayed(); };
        callbacks.Clicked = [this](const std::string&, const auto&) { OnClicked(); };
        callbacks.Hidden = [this](const std::string&, const auto&) { OnDismissed(); };
        callbacks.RewardReceived = [this](const std::string&, const auto&) { OnRewardReceived(); };
        callbacks.RevenuePaid = [this](const std::string&, const auto& ad) { OnRevenuePaid(ad); };
        // This message leads straight to LoadRewardedAd, past the CheckAdsAllowed test below.
        EventController::AddListener(EventMessage::ForceLoadAD,
                                     EventListener<>::Bind<&RewardedAd::LoadRewardedAd>(*this), false);
        isInitialized = true;
    }
    if (PlayerPrefsHelper::CheckAdsAllowed()) LoadRewardedAd();
}

void RewardedAd::LoadRewardedAd() {
    EngineLog::Log("LoadRewardedAd");
    AdMediation::Shared()->Load(AdFormat::Rewarded, RewardedAdUnitId);
}

// Returns the state from before any load it starts, so a false stays false for this call even
// though an ad is now on its way.
bool RewardedAd::CheckReady(bool load) {
    const bool ready = AdMediation::Shared()->IsReady(AdFormat::Rewarded, RewardedAdUnitId);
    if (!ready && load) LoadRewardedAd();
    return ready;
}

void RewardedAd::ShowAd(const std::string& tag) {
    EngineLog::Log("ShowAd");
    if (!CheckReady(true)) {
        EngineLog::Log("Реклама за награду НЕДОСТУПНА");
        return;
    }
    // The tag, success and InAd are set before Show, so a callback that fires during that call
    // already finds them. A second ShowAd before the reward replaces the tag, and the grant
    // follows the newer one.
    success = false;
    EngineLog::Log("Реклама за награду ГОТОВА");
    EngineLog::Log("Запуск рекламы за награду");
    MenuLogic::InAd = true;
    reward = tag;
    AdMediation::Shared()->Show(AdFormat::Rewarded, RewardedAdUnitId);
}

void RewardedAd::AddCurrency(int amount) {
    Currency::Instance()->Add(amount, CURRENCY_LOCATION);
    EventController::Invoke(EventMessage::OnAdCurrencySuccess);
}

void RewardedAd::OnLoaded() {
    EngineLog::Log("OnRewardedAdLoadedEvent");
    EngineLog::Log("Rewarded ad loaded");
    rewardedRetryAttempt = 0;
}

void RewardedAd::OnLoadFailed(const Corvel::Sdk::AdError& error) {
    EngineLog::Log("OnRewardedAdFailedEvent");
    (void)error;
    // Counted before the delay is worked out, so the first failure waits 2 s and not 1. The cap of
    // 3 holds later waits at 8 s until OnLoaded resets the count.
    if (rewardedRetryAttempt < MAX_RETRY_ATTEMPT) ++rewardedRetryAttempt;
    StartRoutine(RetryLoad(RetryDelaySeconds(rewardedRetryAttempt)));
}

// Tries once; another failure comes back through OnLoadFailed, which plans the next wait.
Corvel::Routine RewardedAd::RetryLoad(double seconds) {
    co_await Corvel::WaitSeconds(seconds);
    LoadRewardedAd();
}

void RewardedAd::OnDisplayed() {
    Corvel::Engine::Current().SetTimeScale(0.0f);
    EngineLog::Log("OnRewardedAdDisplayedEvent");
    // InAd covers only the gap between the request and the display; from here the stopped time
    // scale holds the game.
    MenuLogic::InAd = false;
    EngineLog::Log("Rewarded ad displayed");
}

void RewardedAd::OnDisplayFailed(const Corvel::Sdk::AdError& error) {
    EngineLog::Log("OnRewardedAdFailedToDisplayEvent");
    EngineLog::Warning("Rewarded ad failed to display with error code: " + std::to_string(error.Code));
    // Nothing is shown: leave no trace of the ad (the game runs, the pause screen may open) and
    // tell the requester that no reward comes.
    Corvel::Engine::Current().SetTimeScale(1.0f);
    MenuLogic::InAd = false;
    success = false;
    EventController::Invoke(EventMessage::RewardedAdResult, reward, false);
    LoadRewardedAd();
}

void RewardedAd::OnClicked() {
    EngineLog::Log("OnRewardedAdClickedEvent");
    EngineLog::Log("Rewarded ad clicked");
}

void RewardedAd::OnRewardReceived() {
    EngineLog::Log("OnRewardedAdReceivedRewardEvent + " + reward);
    // Stays set until OnDismissed, which counts the ad by it. The grant comes before the messages,
    // so their listeners find the coin, time or skip already given.
    success = true;
    Grant(reward);
    EventController::Invoke(EventMessage::RewardedAdResult, reward, true);
    EventController::Invoke(EventMessage::RewardedAdRewardReceived, reward);
}

void RewardedAd::Grant(const std::string& tag) {
    if (tag == REWARD_TIME) {
        if (Targets().OnTimeHasAdded) Targets().OnTimeHasAdded();
    } else if (tag == REWARD_CURRENCY) {
        AddCurrency(1);
    } else if (tag == REWARD_SKIP_LEVEL) {
        if (Targets().SkipLevel) Targets().SkipLevel();
    }
    // "moneybox", "wheelSpin" and unknown tags: their owners act on the messages.
}

void RewardedAd::OnDismissed() {
    EngineLog::Log("OnRewardedAdDismissedEvent");
    if (!TestLogic::AbInterstitialAfterRewarded()) InterstitialAd::ResetTimer();
    Corvel::Engine::Current().SetTimeScale(1.0f);
    MenuLogic::InAd = false;
    // Kept before messages go out: a listener that calls ShowAd would reset success, and the
    // analytics line below must describe this ad.
    const bool wasRewarded = success;
    if (success) {
        ++rewardCount;
        // Both ways write the key that Start reads; the direct one serves when no helper is in the
        // scene.
        if (auto* prefs = PlayerPrefsHelper::Instance()) prefs->SetInt(REWARD_AD_COUNT_KEY, rewardCount);
        else Corvel::Engine::Current().Prefs().SetInt(REWARD_AD_COUNT_KEY, rewardCount);
        SendMilestone(rewardCount);
    } else {
        // Only the cancel is reported here, as a rewarded ad had its true result in
        // OnRewardReceived.
        EventController::Invoke(EventMessage::RewardedAdResult, reward, false);
    }
    // The stored level counts from 0, so a missing key is reported as level 1.
    if (auto* analytics = AnalyticCore::Instance())
        analytics->CastAdShown("REWARDED", wasRewarded ? "success" : "cancel",
                               Corvel::Engine::Current().Prefs().GetInt(InterstitialAd::CURRENT_LEVEL_KEY, 0) + 1);
    success = false;
    LoadRewardedAd();
}

void RewardedAd::OnRevenuePaid(const Corvel::Sdk::AdInfo& ad) {
    // The log line is written only when Send returns true.
    if (AdRevenueReport::Send(AdRevenueReport::REWARDED, ad.Revenue, ad)) AdRevenueReport::LogLine(ad.Revenue, ad);
}

// Takes the count after the increment: the fifth rewarded ad sends the token EVENT_RW5, the social
// event with "5 rewarded", and "RW5".
void RewardedAd::SendMilestone(int count) {
    const auto milestone = MilestoneFor(count);
    if (!milestone) return;
    AdjustManager::TrackEvent(milestone->attributionEvent);
    Corvel::Sdk::SocialSdk::Shared()->LogAppEvent(milestone->socialEvent, 1.0,
                                                  {{"fb_description", std::to_string(count) + " rewarded"}});
    FirebaseHelper::LogEvent("RW" + std::to_string(count));
}
