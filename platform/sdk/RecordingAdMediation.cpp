/*
 * Stands in for the ad SDK in tests by splitting traffic in two directions. Commands from the code
 * under test become Recorder entries through the private Record, while the Fire methods call back
 * into handlers that the code under test has installed. Nothing links the two: a Load never leads
 * to a loaded callback, so the test must fire it. The queries answer from values scripted
 * beforehand and leave no entry in the record.
 */
#include "platform/sdk/RecordingAdMediation.h"

namespace Corvel::Sdk {

using RecordedValue::Text;

// A null recorder is replaced with a private one, so recorder_ is never null here and the methods
// use it unchecked. Such a record can be reached only through GetRecorder.
RecordingAdMediation::RecordingAdMediation(std::shared_ptr<Recorder> recorder, std::string service)
    : recorder_(recorder ? std::move(recorder) : std::make_shared<Recorder>()), service_(std::move(service)) {}

void RecordingAdMediation::Record(const char* method, std::vector<std::string> args) {
    recorder_->Record(service_, method, std::move(args));
}

AdInfo RecordingAdMediation::Info(const std::string& unit, double revenue) {
    return AdInfo{unit, UNIT_INFO_NETWORK, "", revenue};
}

// Each Fire method does nothing when its callback is not set, so a test may fire events nobody
// listens to.
void RecordingAdMediation::FireLoaded(AdFormat format, const std::string& unit) {
    if (auto& cb = Callbacks(format).Loaded) cb(unit, Info(unit));
}
void RecordingAdMediation::FireLoadFailed(AdFormat format, const std::string& unit, int code) {
    if (auto& cb = Callbacks(format).LoadFailed) cb(unit, AdError{code, "no fill"});
}
void RecordingAdMediation::FireDisplayed(AdFormat format, const std::string& unit) {
    if (auto& cb = Callbacks(format).Displayed) cb(unit, Info(unit));
}
// Unlike a load failure, a display failure carries both the error and the ad information.
void RecordingAdMediation::FireDisplayFailed(AdFormat format, const std::string& unit, int code) {
    if (auto& cb = Callbacks(format).DisplayFailed) cb(unit, AdError{code, "display failed"}, Info(unit));
}
void RecordingAdMediation::FireHidden(AdFormat format, const std::string& unit) {
    if (auto& cb = Callbacks(format).Hidden) cb(unit, Info(unit));
}
// Takes no format because the reward callback is looked up under Rewarded alone.
void RecordingAdMediation::FireReward(const std::string& unit) {
    if (auto& cb = Callbacks(AdFormat::Rewarded).RewardReceived) cb(unit, Info(unit));
}
void RecordingAdMediation::FireRevenue(AdFormat format, const std::string& unit, double revenue) {
    if (auto& cb = Callbacks(format).RevenuePaid) cb(unit, Info(unit, revenue));
}
void RecordingAdMediation::FireSdkInitialized() {
    if (OnSdkInitialized) OnSdkInitialized();
}

// A four-character key is recorded as setSdkKey(4); the text of the key never reaches the record.
void RecordingAdMediation::SetSdkKey(const std::string& key) { Record("setSdkKey", {RecordedValue::Int(key.size())}); }
void RecordingAdMediation::SetUserId(const std::string& userId) { Record("setUserId", {Text(userId)}); }
void RecordingAdMediation::InitializeSdk() { Record("initializeSdk"); }
void RecordingAdMediation::SetHasUserConsent(bool consent) { Record("setHasUserConsent", {RecordedValue::Bool(consent)}); }
void RecordingAdMediation::Load(AdFormat format, const std::string& adUnitId) {
    Record("load", {Text(AdFormatName(format)), Text(adUnitId)});
}
// Readiness is held per format, so the unit id is ignored. A format that was never scripted counts
// as not ready, and find leaves the map unchanged, as a const method must.
bool RecordingAdMediation::IsReady(AdFormat format, const std::string&) const {
    auto it = ready_.find(format);
    return it != ready_.end() && it->second;
}
void RecordingAdMediation::Show(AdFormat format, const std::string& adUnitId) {
    Record("show", {Text(AdFormatName(format)), Text(adUnitId)});
}
void RecordingAdMediation::CreateBanner(const std::string& adUnitId, BannerPosition) { Record("createBanner", {Text(adUnitId)}); }
// The colour is left out of the recorded text; a test reads it from LastBannerColor, which holds
// just the latest one for all units.
void RecordingAdMediation::SetBannerBackgroundColor(const std::string& adUnitId, BannerColor color) {
    bannerColor_ = color;
    Record("setBannerBackgroundColor", {Text(adUnitId)});
}
void RecordingAdMediation::LoadBanner(const std::string& adUnitId) { Record("loadBanner", {Text(adUnitId)}); }
void RecordingAdMediation::ShowBanner(const std::string& adUnitId) { Record("showBanner", {Text(adUnitId)}); }
void RecordingAdMediation::HideBanner(const std::string& adUnitId) { Record("hideBanner", {Text(adUnitId)}); }
void RecordingAdMediation::DestroyBanner(const std::string& adUnitId) { Record("destroyBanner", {Text(adUnitId)}); }
// Gives the same scripted answer whatever unit is asked for.
std::optional<AdInfo> RecordingAdMediation::GetAdInfo(const std::string&) const { return adInfo_; }

}  // namespace Corvel::Sdk
