#pragma once
// AdController: starts the ad-mediation SDK once tracking consent is settled (ATTInit::Ready,
// checked once per frame), with the stored backend login id as the SDK's user id, and when the SDK
// reports it is up initialises the interstitial, rewarded and banner components, in that order.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

class BannerAd;
class InterstitialAd;
class RewardedAd;

class AdController : public Corvel::Component {
public:
    // The SDK's key: a setting of the outside ad service, not a secret of ours.
    static constexpr const char* SDK_KEY =
        "Zq3dV8-kLm2pR7tYw4nB9xCf6hJs1uEa5oGi0vKz-Nc8bXr3mQe7yTd2wLp6sHj4gFu9aKo1iZv5cMn0lPq-Rt";

    Corvel::Ref<InterstitialAd> interstitialAd;
    Corvel::Ref<RewardedAd> rewardedAd;
    Corvel::Ref<BannerAd> bannerAd;

    void OnSdkInitialized();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    Corvel::Routine StartRoutineBody();
};
