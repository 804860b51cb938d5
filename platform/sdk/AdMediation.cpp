/*
 * Provides the shared ad SDK slot and the local implementation that fills it by default. Loads and
 * banner calls fire their callbacks inside the call itself, while Show fires Displayed and
 * RevenuePaid at once and leaves the reward and Hidden to a delayed task on the main dispatcher.
 * The optional showing_ links the two halves: it is set in Show, cleared by the delayed task, and
 * makes IsReady false in between.
 */
#include "platform/sdk/AdMediation.h"

#include "platform/runtime/Dispatcher.h"
#include "platform/runtime/EngineLog.h"
#include "platform/runtime/SharedInstance.h"

#include <chrono>

namespace Corvel::Sdk {

namespace {
// The slot is a function-local static, so it is built on first use and does not depend on the
// initialization order of other files.
SharedInstance<AdMediation>& SharedSlot() {
    static SharedInstance<AdMediation> slot(
        []() -> std::shared_ptr<AdMediation> { return std::make_shared<LocalAdMediation>(); });
    return slot;
}

void Log(const std::string& text) { EngineLog::Log("[Ads] " + text); }

template <class... A, class F>
void Fire(const F& callback, const A&... args) {
    if (callback) callback(args...);
}
}  // namespace

const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Rewarded: return "rewarded";
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Banner: return "banner";
    }
    return "unknown";
}

std::shared_ptr<AdMediation> AdMediation::Shared() { return SharedSlot().Get(); }
void AdMediation::SetShared(std::shared_ptr<AdMediation> sdk) { SharedSlot().Set(std::move(sdk)); }

// ---- the stand-in

AdInfo LocalAdMediation::InfoFor(const std::string& adUnitId) const {
    return AdInfo{adUnitId, "Local", "", STAND_IN_REVENUE};
}

void LocalAdMediation::SetSdkKey(const std::string&) { Log("setSdkKey"); }  // the key is not logged
void LocalAdMediation::SetUserId(const std::string& userId) { Log("setUserId " + userId); }
void LocalAdMediation::InitializeSdk() {
    Log("initializeSdk");
    Fire(OnSdkInitialized);
}
void LocalAdMediation::SetHasUserConsent(bool consent) { Log(std::string("setHasUserConsent ") + (consent ? "true" : "false")); }

void LocalAdMediation::Load(AdFormat format, const std::string& adUnitId) {
    Log(std::string("load ") + AdFormatName(format) + " " + adUnitId);
    Fire(Callbacks(format).Loaded, adUnitId, InfoFor(adUnitId));
}

// Readiness ignores the format and the unit, since one full-screen ad blocks the others; no
// earlier Load is needed.
bool LocalAdMediation::IsReady(AdFormat, const std::string&) const { return !showing_; }

void LocalAdMediation::Show(AdFormat format, const std::string& adUnitId) {
    Log(std::string("show ") + AdFormatName(format) + " " + adUnitId);
    if (showing_) {
        Fire(Callbacks(format).DisplayFailed, adUnitId, AdError{-1, "another ad is on screen"}, InfoFor(adUnitId));
        return;
    }
    // Set before the callbacks run, so a handler that asks IsReady gets false and one that calls
    // Show gets DisplayFailed.
    showing_ = format;
    Fire(Callbacks(format).Displayed, adUnitId, InfoFor(adUnitId));
    Fire(Callbacks(format).RevenuePaid, adUnitId, InfoFor(adUnitId));
    // The delayed task holds only a weak pointer, so a pending ad does not keep the object alive;
    // if it is destroyed first, neither the reward nor Hidden fires. The object must be owned by a
    // shared_ptr, otherwise the weak pointer is empty and showing_ is not cleared.
    std::weak_ptr<LocalAdMediation> weak = weak_from_this();
    Dispatcher::Main().PostAfter(std::chrono::milliseconds(SHOW_MS), [weak, format, adUnitId] {
        auto self = weak.lock();
        if (!self) return;
        // Cleared before the callbacks so that a Hidden handler can show the next ad straight
        // away.
        self->showing_.reset();
        if (format == AdFormat::Rewarded) Fire(self->Callbacks(format).RewardReceived, adUnitId, self->InfoFor(adUnitId));
        Log(std::string("hidden ") + AdFormatName(format) + " " + adUnitId);
        Fire(self->Callbacks(format).Hidden, adUnitId, self->InfoFor(adUnitId));
    });
}

void LocalAdMediation::CreateBanner(const std::string& adUnitId, BannerPosition) { Log("createBanner " + adUnitId); }
void LocalAdMediation::SetBannerBackgroundColor(const std::string&, BannerColor) {}
void LocalAdMediation::LoadBanner(const std::string& adUnitId) {
    Log("loadBanner " + adUnitId);
    Fire(Callbacks(AdFormat::Banner).Loaded, adUnitId, InfoFor(adUnitId));
}
void LocalAdMediation::ShowBanner(const std::string& adUnitId) {
    Log("showBanner " + adUnitId);
    // Revenue is reported only when the banner goes from hidden to visible: show, show pays once,
    // while show, hide, show pays twice. The flag is one for all units.
    if (!bannerVisible_) Fire(Callbacks(AdFormat::Banner).RevenuePaid, adUnitId, InfoFor(adUnitId));
    bannerVisible_ = true;
}
void LocalAdMediation::HideBanner(const std::string& adUnitId) {
    Log("hideBanner " + adUnitId);
    bannerVisible_ = false;
}
void LocalAdMediation::DestroyBanner(const std::string& adUnitId) {
    Log("destroyBanner " + adUnitId);
    bannerVisible_ = false;
}
std::optional<AdInfo> LocalAdMediation::GetAdInfo(const std::string& adUnitId) const { return InfoFor(adUnitId); }

}  // namespace Corvel::Sdk
