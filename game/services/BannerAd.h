#pragma once
// BannerAd: one banner at the bottom centre, shown only where the screen wants it
// (VisibleByContext), while state changes are permitted (CanChangeState) and while ads are
// allowed; when it comes or goes it tells the bus (OnBannerShown/OnBannerHidden) and moves the
// game's layout out of its way. The banner's revenue is summed in "CumulativeBannerRevenue" and
// reported when the game loses focus. Load failures retry after 1, 2 and then every 3 s of scaled
// game time; a forced reload cancels a pending retry.
// Main thread only; the SDK's callbacks come on the main thread.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/sdk/AdMediation.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <optional>
#include <string>
#include <vector>

class BannerAd : public Corvel::Component {
public:
    static constexpr const char* PREFS_CUMULATIVE_BANNER_REVENUE = "CumulativeBannerRevenue";
    static constexpr const char* DEFAULT_AD_UNIT_ID = "b61f0e9c27d4a835";  // a setting of the ad service
    static constexpr int MAX_RETRY_ATTEMPT = 3;
    static constexpr Corvel::Sdk::BannerColor BACKGROUND{0.5803922f, 0.854902f, 1.0f, 0.0f};

    struct Layout {
        float referenceWidth, referenceHeight, bottom, top;
    };
    static constexpr Layout SHOWING_LAYOUT{1080, 2150, 130, 390};
    static constexpr Layout HIDDEN_LAYOUT{1080, 1920, 0, 390};

    // The cached component, else the first BannerAd of the loaded scenes (cached; may be null).
    static BannerAd* Instance();

    std::string BannerAdUnitId = DEFAULT_AD_UNIT_ID;
    std::vector<Corvel::Ref<Corvel::Canvas>> scalableCanvases;
    std::vector<Corvel::Ref<Corvel::RectTransform>> adjustableViews;
    bool bannerIsShowing = false;
    int _retryAttempt = 0;

    bool CanChangeState() const { return mCanChangeState; }
    void SetCanChangeState(bool value);
    bool VisibleByContext() const { return mVisibleByContext; }
    void SetVisibleByContext(bool value);

    void Init();
    void Refresh();
    void ShowBanner();
    void HideBanner();
    void LoadBanner();

    void IncreaseBannerRevenue(double revenue);
    void ResetBannerRevenue();
    void TrackCumulativeBannerRevenue();
    double GetBannerRevenue() const { return _cumulativeBannerRevenue; }

    // ---- the SDK's callbacks
    void OnLoaded();
    void OnLoadFailed();
    void OnRevenuePaid(const Corvel::Sdk::AdInfo& info);

    bool RetryPending() const { return _delayedLoadingRoutine.has_value(); }

protected:
    void OnApplicationFocus(bool focused) override;
    void OnDestroy() override;

private:
    void AdjusttUi();
    void OnPurchaseSuccess(std::string productId);
    Corvel::Routine DelayedLoad();

    bool mCanChangeState = true;
    bool mVisibleByContext = false;
    double _cumulativeBannerRevenue = 0;
    std::optional<Corvel::RoutineHandle> _delayedLoadingRoutine;
    bool initialized_ = false;
};
