#pragma once
// RecordingAdMediation: the test fake of the ad-mediation SDK. Every call but the queries goes
// into the shared Recorder as "<service>.<call>(<args>)" with texts in RecordedValue form:
//   ads.setSdkKey(...)  ads.setUserId("u1")  ads.initializeSdk()  ads.setHasUserConsent(true)
//   ads.load("rewarded", "unit")  ads.show("interstitial", "unit")
//   ads.createBanner("unit")  ads.setBannerBackgroundColor("unit")  ads.loadBanner("unit")
//   ads.showBanner("unit")  ads.hideBanner("unit")  ads.destroyBanner("unit")
// (the key is recorded as its length only: it is a setting, not for logs).
// Nothing answers by itself: the test scripts readiness and the ad information and fires the
// callbacks through Fire* (or Callbacks(format) directly). Main thread only, like the SDK.

#include "platform/sdk/AdMediation.h"
#include "platform/sdk/Recorder.h"

#include <map>
#include <memory>

namespace Corvel::Sdk {

class RecordingAdMediation : public AdMediation {
public:
    static constexpr const char* DEFAULT_SERVICE = "ads";
    static constexpr const char* UNIT_INFO_NETWORK = "TestNetwork";

    explicit RecordingAdMediation(std::shared_ptr<Recorder> recorder, std::string service = DEFAULT_SERVICE);

    // ---- the script
    void SetReady(AdFormat format, bool ready) { ready_[format] = ready; }
    // The answer of GetAdInfo (none: no current ad).
    void SetAdInfo(std::optional<AdInfo> info) { adInfo_ = std::move(info); }
    void SetCountryCode(std::string code) { country_ = std::move(code); }
    // Fire one callback of a format with an ad of `unit` (revenue `revenue`).
    void FireLoaded(AdFormat format, const std::string& unit);
    void FireLoadFailed(AdFormat format, const std::string& unit, int code = 204);
    void FireDisplayed(AdFormat format, const std::string& unit);
    void FireDisplayFailed(AdFormat format, const std::string& unit, int code = -23);
    void FireHidden(AdFormat format, const std::string& unit);
    void FireReward(const std::string& unit);
    void FireRevenue(AdFormat format, const std::string& unit, double revenue);
    void FireSdkInitialized();
    static AdInfo Info(const std::string& unit, double revenue = -1.0);

    // ---- the SDK
    void SetSdkKey(const std::string& key) override;
    void SetUserId(const std::string& userId) override;
    void InitializeSdk() override;
    void SetHasUserConsent(bool consent) override;
    std::string CountryCode() const override { return country_; }
    void Load(AdFormat format, const std::string& adUnitId) override;
    bool IsReady(AdFormat format, const std::string& adUnitId) const override;
    void Show(AdFormat format, const std::string& adUnitId) override;
    void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
    void SetBannerBackgroundColor(const std::string& adUnitId, BannerColor color) override;
    void LoadBanner(const std::string& adUnitId) override;
    void ShowBanner(const std::string& adUnitId) override;
    void HideBanner(const std::string& adUnitId) override;
    void DestroyBanner(const std::string& adUnitId) override;
    std::optional<AdInfo> GetAdInfo(const std::string& adUnitId) const override;

    Recorder& GetRecorder() const { return *recorder_; }
    const std::string& Service() const { return service_; }
    BannerColor LastBannerColor() const { return bannerColor_; }

private:
    void Record(const char* method, std::vector<std::string> args = {});

    std::shared_ptr<Recorder> recorder_;
    std::string service_;
    std::map<AdFormat, bool> ready_;
    std::optional<AdInfo> adInfo_;
    std::string country_ = "US";
    BannerColor bannerColor_;
};

}  // namespace Corvel::Sdk
