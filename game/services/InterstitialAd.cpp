/*
 * Runs the load, show and dismiss cycle of the interstitial on the SDK's callbacks. Init hooks up
 * the callbacks and asks for the first ad; OnHidden and OnDisplayFailed each ask for the next one,
 * and a failed load comes back through the RetryLoad routine. ShowAd stops game time and sets
 * MenuLogic::InAd, so both closing callbacks have to undo the two together. viewedTime links the
 * calls: OnHidden and ResetTimer write it, and ShowAd measures the pause from it.
 */
#include "game/services/InterstitialAd.h"

#include "game/app/EventController.h"
#include "game/app/SceneInstance.h"
#include "game/app/MenuLogic.h"
#include "game/app/TestLogic.h"
#include "game/services/AdRevenueReport.h"
#include "game/services/AnalyticCore.h"
#include "game/services/RewardedAd.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Preferences.h"
#include "platform/runtime/EngineLog.h"

#include <cmath>
#include <limits>

using Corvel::EngineLog;
using Corvel::Sdk::AdFormat;
using Corvel::Sdk::AdMediation;

InterstitialAd* InterstitialAd::Instance() { return SceneInstance<InterstitialAd>::Find(); }

// Has no effect until Instance() has found the component once, so a caller that relies on the
// restart must have asked for it before.
void InterstitialAd::ResetTimer() {
    if (auto* ad = SceneInstance<InterstitialAd>::Cached().Get()) ad->viewedTime = Corvel::Engine::Current().UtcNow();
}

int InterstitialAd::ElapsedWholeSeconds(std::optional<TimePoint> from, TimePoint to) {
    if (!from) return std::numeric_limits<int>::max();
    const float seconds = std::chrono::duration<float>(to - *from).count();
    // INT_MAX as a float rounds up to 2147483648, so any value that passes fits an int; converting
    // one out of range would be undefined. The negated test also sends NaN to the largest int.
    if (!(seconds < static_cast<float>(std::numeric_limits<int>::max()))) return std::numeric_limits<int>::max();
    if (seconds <= static_cast<float>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(std::trunc(seconds));
}

void InterstitialAd::Init() {
    auto& callbacks = AdMediation::Shared()->Callbacks(AdFormat::Interstitial);
    callbacks.Loaded = [this](const std::string&, const auto&) { OnLoaded(); };
    callbacks.LoadFailed = [this](const std::string&, const auto& error) { OnLoadFailed(error); };
    callbacks.DisplayFailed = [this](const std::string&, const auto& error, const auto&) { OnDisplayFailed(error); };
    callbacks.Hidden = [this](const std::string&, const auto&) { OnHidden(); };
    callbacks.RevenuePaid = [this](const std::string&, const auto& ad) { OnRevenuePaid(ad); };
    EventController::AddListener(EventMessage::ForceLoadAD,
                                 EventListener<>::Bind<&InterstitialAd::LoadInterstitial>(*this), false);
    // Tells OnDestroy that the callbacks are this component's to empty.
    initialized_ = true;
    LoadInterstitial();
}

void InterstitialAd::OnDestroy() {
    // The callbacks capture this, so they must not outlive the component.
    if (initialized_) AdMediation::Shared()->Callbacks(AdFormat::Interstitial) = {};
}

void InterstitialAd::LoadInterstitial() {
    EngineLog::Log("Загрузка межстраничной рекламы");
    AdMediation::Shared()->Load(AdFormat::Interstitial, InterstitialAdUnitId);
}

void InterstitialAd::ShowAd() {
    auto& engine = Corvel::Engine::Current();
    const int elapsed = ElapsedWholeSeconds(viewedTime, engine.UtcNow());
    EngineLog::Log("Время с предыдущего показа = " + std::to_string(elapsed) + "c");
    // With no viewedTime, elapsed is the largest int and the pause test passes. A refusal changes
    // neither the time scale nor InAd.
    if (elapsed < TestLogic::GetAdTimeout() || !AdMediation::Shared()->IsReady(AdFormat::Interstitial, InterstitialAdUnitId) ||
        engine.Prefs().GetInt(NO_ADS_KEY, 0) != 0) {
        EngineLog::Log("Межстраничная реклама не готова");
        return;
    }
    EngineLog::Log("Показ рекламы (межстраничная)");
    // State is set before Show, so a callback that came during the call would still have the last
    // word.
    MenuLogic::InAd = true;
    engine.SetTimeScale(0.0f);
    AdMediation::Shared()->Show(AdFormat::Interstitial, InterstitialAdUnitId);
}

void InterstitialAd::OnLoaded() {
    EngineLog::Log("Interstitial loaded");
    interstitialRetryAttempt = 0;
}

void InterstitialAd::OnLoadFailed(const Corvel::Sdk::AdError&) {
    // The count stops at 3, which holds the delay at its longest step; OnLoaded sets it back to 0.
    if (interstitialRetryAttempt < MAX_RETRY_ATTEMPT) ++interstitialRetryAttempt;
    StartRoutine(RetryLoad(RewardedAd::RetryDelaySeconds(interstitialRetryAttempt)));
}

Corvel::Routine InterstitialAd::RetryLoad(double seconds) {
    co_await Corvel::WaitSeconds(seconds);
    LoadInterstitial();
}

void InterstitialAd::OnHidden() {
    auto& engine = Corvel::Engine::Current();
    engine.SetTimeScale(1.0f);
    // The stored level counts from 0, so an unset preference is reported as level 1.
    if (auto* analytics = AnalyticCore::Instance())
        analytics->CastAdShown("INTERSTITIAL", "", engine.Prefs().GetInt(CURRENT_LEVEL_KEY, 0) + 1);
    // The pause runs from the dismissal, so time spent watching does not count towards it.
    viewedTime = engine.UtcNow();
    MenuLogic::InAd = false;
    LoadInterstitial();
}

void InterstitialAd::OnDisplayFailed(const Corvel::Sdk::AdError& error) {
    EngineLog::Log("Interstitial failed to display with error code: " + std::to_string(error.Code));
    EngineLog::Log("Загрузка межстраничной рекламы");
    Corvel::Engine::Current().SetTimeScale(1.0f);
    // Nothing is on screen: a flag left set would keep the pause screen shut for the rest of the run.
    MenuLogic::InAd = false;
    LoadInterstitial();
}

void InterstitialAd::OnRevenuePaid(const Corvel::Sdk::AdInfo& ad) {
    const double revenue = AdRevenueReport::CurrentOrCallbackRevenue(InterstitialAdUnitId, ad);
    // The line is logged only when Send returns true.
    if (AdRevenueReport::Send(AdRevenueReport::INTERSTITIAL, revenue, ad)) AdRevenueReport::LogLine(revenue, ad);
}

void InterstitialAd::OnApplicationPause(bool paused) {
    if (!paused && TestLogic::GetAdOnAppUnpauseEnabled()) StartRoutine(ShowAfterReturn());
}

// Goes through ShowAd, so the pause, readiness and "NoAds" rules hold on a return as well.
Corvel::Routine InterstitialAd::ShowAfterReturn() {
    co_await Corvel::WaitSeconds(RETURN_DELAY_SECONDS);
    ShowAd();
}
