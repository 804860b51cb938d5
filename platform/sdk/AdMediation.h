#pragma once
// AdMediation: the advertisement-mediation SDK as the game sees it: start-up (key, user id,
// consent), and per format (rewarded, interstitial, banner) loading, readiness, showing and the
// callbacks, plus the ad information and revenue of each impression.
//
// Contract:
// - Every call is made on the main thread and every callback runs on the main thread. A callback
//   may run inside the call that caused it (the stand-ins load at once), so a caller must set its
//   state before calling.
// - Each format has one set of callbacks (AdCallbacks); setting a member replaces the earlier
//   handler, an empty member is skipped.
// - Show of a format that has no ad ready reports DisplayFailed; it never throws.
// Shared() is the SDK the game uses; until SetShared installs another it is the program's
// stand-in (LocalAdMediation). Shared()/SetShared are safe from any thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Corvel::Sdk {

// What the SDK tells about one ad (revenue in US dollars; -1 when unknown).
struct AdInfo {
    std::string AdUnitIdentifier;
    std::string NetworkName;
    std::string Placement;
    double Revenue = -1.0;
};

struct AdError {
    int Code = 0;
    std::string Message;
};

struct AdCallbacks {
    std::function<void(const std::string& adUnitId, const AdInfo&)> Loaded;
    std::function<void(const std::string& adUnitId, const AdError&)> LoadFailed;
    std::function<void(const std::string& adUnitId, const AdError&, const AdInfo&)> DisplayFailed;
    std::function<void(const std::string& adUnitId, const AdInfo&)> Displayed;
    std::function<void(const std::string& adUnitId, const AdInfo&)> Clicked;
    std::function<void(const std::string& adUnitId, const AdInfo&)> Hidden;
    std::function<void(const std::string& adUnitId, const AdInfo&)> RewardReceived;  // rewarded only
    std::function<void(const std::string& adUnitId, const AdInfo&)> RevenuePaid;
};

enum class AdFormat { Rewarded, Interstitial, Banner };
const char* AdFormatName(AdFormat format);  // "rewarded", "interstitial", "banner"

enum class BannerPosition { BottomCenter };

struct BannerColor {
    float r = 0, g = 0, b = 0, a = 0;
};

class AdMediation {
public:
    virtual ~AdMediation() = default;

    // ---- start-up
    virtual void SetSdkKey(const std::string& key) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void InitializeSdk() = 0;  // then OnSdkInitialized
    virtual void SetHasUserConsent(bool consent) = 0;
    virtual std::string CountryCode() const = 0;
    std::function<void()> OnSdkInitialized;

    // ---- full-screen formats (rewarded, interstitial)
    virtual void Load(AdFormat format, const std::string& adUnitId) = 0;
    virtual bool IsReady(AdFormat format, const std::string& adUnitId) const = 0;
    virtual void Show(AdFormat format, const std::string& adUnitId) = 0;

    // ---- banner
    virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
    virtual void SetBannerBackgroundColor(const std::string& adUnitId, BannerColor color) = 0;
    virtual void LoadBanner(const std::string& adUnitId) = 0;
    virtual void ShowBanner(const std::string& adUnitId) = 0;
    virtual void HideBanner(const std::string& adUnitId) = 0;
    virtual void DestroyBanner(const std::string& adUnitId) = 0;

    // The information of the ad now loaded for the unit; none when there is none.
    virtual std::optional<AdInfo> GetAdInfo(const std::string& adUnitId) const = 0;

    AdCallbacks& Callbacks(AdFormat format) { return callbacks_[static_cast<int>(format)]; }

    static std::shared_ptr<AdMediation> Shared();
    // nullptr puts the program's stand-in back.
    static void SetShared(std::shared_ptr<AdMediation> sdk);

private:
    AdCallbacks callbacks_[3];
};

// The program's stand-in: every ad is ready at once; a full-screen ad is "on screen" for
// SHOW_SECONDS of real time (Displayed at once, then the reward for rewarded ads, then Hidden),
// each call and callback written to the log as "[Ads] ...". The front end draws the placeholder
// while ShowingFormat() is set. Banners load at once and report one small revenue.
class LocalAdMediation : public AdMediation, public std::enable_shared_from_this<LocalAdMediation> {
public:
    static constexpr int SHOW_MS = 1000;
    static constexpr double STAND_IN_REVENUE = 0.001;  // US dollars per impression

    void SetSdkKey(const std::string& key) override;
    void SetUserId(const std::string& userId) override;
    void InitializeSdk() override;
    void SetHasUserConsent(bool consent) override;
    std::string CountryCode() const override { return "ZZ"; }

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

    // The full-screen format now on screen, none between ads.
    std::optional<AdFormat> ShowingFormat() const { return showing_; }
    bool BannerVisible() const { return bannerVisible_; }

private:
    AdInfo InfoFor(const std::string& adUnitId) const;
    std::optional<AdFormat> showing_;
    bool bannerVisible_ = false;
};

}  // namespace Corvel::Sdk
