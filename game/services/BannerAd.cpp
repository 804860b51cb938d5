/*
 * Runs the bottom banner: creates it, shows or hides it by context and ad permission, reloads it
 * after failures and adds up its revenue. SDK callbacks and game events drive the class after
 * Init, and bannerIsShowing ties the SDK state to the canvas and view layout. Revenue goes two
 * ways, as a report per impression and as a sum kept in preferences, which is sent to analytics
 * when the application loses focus.
 */
#include "game/services/BannerAd.h"

#include "game/app/EventController.h"
#include "game/app/SceneInstance.h"
#include "game/app/PlayerPrefsHelper.h"
#include "game/services/AdRevenueReport.h"
#include "game/services/AnalyticCore.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Preferences.h"
#include "platform/runtime/EngineLog.h"

#include <cmath>

using Corvel::EngineLog;
using Corvel::Sdk::AdFormat;
using Corvel::Sdk::AdMediation;

BannerAd* BannerAd::Instance() { return SceneInstance<BannerAd>::Find(); }

void BannerAd::SetCanChangeState(bool value) {
    mCanChangeState = value;
    Refresh();
}

void BannerAd::SetVisibleByContext(bool value) {
    mVisibleByContext = value;
    Refresh();
}

void BannerAd::Init() {
    auto& engine = Corvel::Engine::Current();
    const float stored = engine.Prefs().GetFloat(PREFS_CUMULATIVE_BANNER_REVENUE, 0.0f);
    if (std::isfinite(stored) && stored >= 0.0f) {
        _cumulativeBannerRevenue = stored;
    } else {
        // A sum no impression can make: report nothing rather than a broken number.
        EngineLog::Error("BannerAd: stored \"" + std::string(PREFS_CUMULATIVE_BANNER_REVENUE) + "\" " +
                         std::to_string(stored) + " is not a revenue; dropped");
        _cumulativeBannerRevenue = 0;
    }
    auto sdk = AdMediation::Shared();
    sdk->CreateBanner(BannerAdUnitId, Corvel::Sdk::BannerPosition::BottomCenter);
    sdk->SetBannerBackgroundColor(BannerAdUnitId, BACKGROUND);
    auto& callbacks = sdk->Callbacks(AdFormat::Banner);
    // The callbacks capture this, so they must not outlive the object; OnDestroy clears them.
    callbacks.RevenuePaid = [this](const std::string&, const auto& info) { OnRevenuePaid(info); };
    EventController::AddListener(EventMessage::ForceLoadAD, EventListener<>::Bind<&BannerAd::LoadBanner>(*this), false);
    callbacks.Loaded = [this](const std::string&, const auto&) { OnLoaded(); };
    callbacks.LoadFailed = [this](const std::string&, const auto&) { OnLoadFailed(); };
    initialized_ = true;
    // Brings the flag, the layout and the listeners of the hidden event to one known starting
    // state.
    HideBanner();
    EventController::AddListener(EventMessage::OnPurchaseSuccess,
                                 EventListener<std::string>::Bind<&BannerAd::OnPurchaseSuccess>(*this), false);
}

void BannerAd::OnDestroy() {
    EventController::RemoveListener(EventMessage::OnPurchaseSuccess,
                                    EventListener<std::string>::Bind<&BannerAd::OnPurchaseSuccess>(*this));
    // Skipped when Init never ran, as no callbacks were set then.
    if (initialized_) AdMediation::Shared()->Callbacks(AdFormat::Banner) = {};
}

void BannerAd::OnPurchaseSuccess(std::string) { Refresh(); }

// Showing needs context, permission and mCanChangeState together; hiding ignores mCanChangeState.
// With changes locked, a visible banner still goes away when the context ends, but a hidden one
// stays hidden.
void BannerAd::Refresh() {
    if (mVisibleByContext && PlayerPrefsHelper::CheckAdsAllowed()) {
        if (!bannerIsShowing && mCanChangeState) ShowBanner();
    } else if (bannerIsShowing) {
        HideBanner();
    }
}

void BannerAd::ShowBanner() {
    // Repeated here because OnLoaded calls this method directly and not through Refresh.
    if (!PlayerPrefsHelper::CheckAdsAllowed()) return;
    EventController::Invoke(EventMessage::OnBannerShown);
    AdMediation::Shared()->ShowBanner(BannerAdUnitId);
    bannerIsShowing = true;
    AdjusttUi();
}

void BannerAd::HideBanner() {
    EventController::Invoke(EventMessage::OnBannerHidden);
    AdMediation::Shared()->HideBanner(BannerAdUnitId);
    bannerIsShowing = false;
    AdjusttUi();
}

// Follows bannerIsShowing, so callers must set the flag first. Empty entries in either list are
// skipped.
void BannerAd::AdjusttUi() {
    const Layout& layout = bannerIsShowing ? SHOWING_LAYOUT : HIDDEN_LAYOUT;
    for (auto& canvas : scalableCanvases) {
        if (!canvas) continue;
        canvas->referenceWidth = layout.referenceWidth;
        canvas->referenceHeight = layout.referenceHeight;
    }
    for (auto& view : adjustableViews) {
        if (!view) continue;
        view->bottom = layout.bottom;
        view->top = layout.top;
    }
}

void BannerAd::OnLoaded() {
    // A success ends the failure streak, so the next failure waits one second again.
    _retryAttempt = 0;
    ShowBanner();
    EngineLog::Log("Banner loaded: " + BannerAdUnitId);
}

void BannerAd::OnLoadFailed() {
    // One retry at a time: a failure reported while a retry is pending neither adds a second one
    // nor lengthens the wait.
    if (_delayedLoadingRoutine) return;
    _delayedLoadingRoutine = StartRoutine(DelayedLoad());
}

// The wait grows by a second per failure in a row, 1, 2, 3 and so on, up to MAX_RETRY_ATTEMPT
// seconds.
Corvel::Routine BannerAd::DelayedLoad() {
    if (_retryAttempt < MAX_RETRY_ATTEMPT) ++_retryAttempt;
    co_await Corvel::WaitSeconds(_retryAttempt);
    // Cleared before the load, or LoadBanner would find the handle and stop the very routine it is
    // running in.
    _delayedLoadingRoutine.reset();
    LoadBanner();
}

void BannerAd::LoadBanner() {
    // A forced load replaces a waiting retry, which would otherwise destroy and reload the new
    // banner shortly afterwards.
    if (_delayedLoadingRoutine) {
        StopRoutine(*_delayedLoadingRoutine);
        _delayedLoadingRoutine.reset();
    }
    auto sdk = AdMediation::Shared();
    sdk->DestroyBanner(BannerAdUnitId);
    sdk->CreateBanner(BannerAdUnitId, Corvel::Sdk::BannerPosition::BottomCenter);
    sdk->LoadBanner(BannerAdUnitId);
}

void BannerAd::OnRevenuePaid(const Corvel::Sdk::AdInfo& info) {
    const double reported = AdRevenueReport::CurrentOrCallbackRevenue(BannerAdUnitId, info);
    EngineLog::Log("Banner revenue: " + std::to_string(reported));
    const bool sent = AdRevenueReport::Send(AdRevenueReport::BANNER, reported, info);
    IncreaseBannerRevenue(info.Revenue);
    if (sent) AdRevenueReport::LogLine(reported, info);
}

void BannerAd::IncreaseBannerRevenue(double revenue) {
    // One NaN or infinite amount would spoil the sum for good, and a negative one would cancel
    // revenue already counted.
    if (!std::isfinite(revenue) || revenue < 0) {
        EngineLog::Error("BannerAd: revenue " + std::to_string(revenue) + " from the ad SDK dropped");
        return;
    }
    // The running sum stays a double and is narrowed only for storage, so rounding does not build
    // up within a session.
    _cumulativeBannerRevenue += revenue;
    Corvel::Engine::Current().Prefs().SetFloat(PREFS_CUMULATIVE_BANNER_REVENUE,
                                               static_cast<float>(_cumulativeBannerRevenue));
}

void BannerAd::ResetBannerRevenue() {
    // Memory and preference are cleared together; a leftover stored sum would be loaded by the
    // next Init and reported twice.
    _cumulativeBannerRevenue = 0;
    Corvel::Engine::Current().Prefs().SetFloat(PREFS_CUMULATIVE_BANNER_REVENUE, 0.0f);
}

void BannerAd::TrackCumulativeBannerRevenue() {
    if (_cumulativeBannerRevenue <= 0) return;
    auto* analytics = AnalyticCore::Instance();
    if (!analytics) return;  // kept for the next loss of focus rather than dropped unreported
    // Sent before the reset. Impressions of 0.02 and 0.03 leave as one event of about 0.05, and a
    // second loss of focus without new revenue sends nothing.
    analytics->CastAdRevenue(_cumulativeBannerRevenue, "", "", "Banner", "");
    ResetBannerRevenue();
}

void BannerAd::OnApplicationFocus(bool focused) {
    if (!focused) TrackCumulativeBannerRevenue();
}
