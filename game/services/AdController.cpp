/*
 * A routine waits for consent, finds the ad components and starts the SDK; the SDK's own callback
 * then continues the work in OnSdkInitialized.
 */
#include "game/services/AdController.h"

#include "backend/transport/BrivoPrefs.h"
#include "game/services/ATTInit.h"
#include "game/services/BannerAd.h"
#include "game/services/InterstitialAd.h"
#include "game/services/RewardedAd.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Preferences.h"
#include "platform/runtime/EngineLog.h"
#include "platform/sdk/AdMediation.h"

void AdController::Start() { StartRoutine(StartRoutineBody()); }

void AdController::OnDestroy() {
    // The callback holds a raw this, so it must be cleared before the component goes.
    auto sdk = Corvel::Sdk::AdMediation::Shared();
    sdk->OnSdkInitialized = nullptr;
}

Corvel::Routine AdController::StartRoutineBody() {
    co_await Corvel::WaitUntil([] { return ATTInit::Ready; });
    auto& engine = Corvel::Engine::Current();
    interstitialAd = engine.FindFirstOfType<InterstitialAd>();
    rewardedAd = engine.FindFirstOfType<RewardedAd>();
    bannerAd = engine.FindFirstOfType<BannerAd>();

    auto sdk = Corvel::Sdk::AdMediation::Shared();
    // Set before InitializeSdk, so the report finds its handler and the three references already
    // filled.
    sdk->OnSdkInitialized = [this] { OnSdkInitialized(); };
    sdk->SetSdkKey(SDK_KEY);
    const std::string userId = engine.Prefs().GetString(Corvel::BrivoPrefs::LOGIN_USER_ID(), "");
    if (!userId.empty()) sdk->SetUserId(userId);
    sdk->InitializeSdk();
}

void AdController::OnSdkInitialized() {
    // Consent is passed on before the first Init, hence before the formats ask for ads.
    Corvel::Sdk::AdMediation::Shared()->SetHasUserConsent(true);
    Corvel::EngineLog::Log("Ad SDK initialized");
    if (interstitialAd) interstitialAd->Init();
    if (rewardedAd) rewardedAd->Init();
    if (bannerAd) bannerAd->Init();
}
