#include "apps/game/GameServices.h"

#include "apps/game/AdPlaceholder.h"
#include "apps/game/CoinCounterView.h"
#include "apps/game/GameScenes.h"
#include "apps/game/ReviewPromptView.h"
#include "game/level/LevelTuning.h"

#include "game/app/StringsLoader.h"
#include "game/services/AdController.h"
#include "game/services/BannerAd.h"
#include "game/services/CurrencyWiring.h"
#include "game/services/InterstitialAd.h"
#include "game/services/NotificationsManager.h"
#include "game/services/RewardedAd.h"
#include "platform/engine/DataFolder.h"
#include "platform/engine/FilePreferences.h"
#include "platform/engine/GameObject.h"
#include "platform/host/MainThreadHttp.h"
#include "platform/net/HttpClient.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Dispatcher.h"
#include "platform/sdk/LocalReviewPrompt.h"

namespace GameServices {

Corvel::HostServices ProgramHost(Clocking clocking) {
    Corvel::HostServices services;
    services.dataFolder = Corvel::DataFolder::Current();
    auto prefs = std::make_shared<Corvel::FilePreferences>(services.dataFolder);
    Corvel::Preferences::SetCurrent(prefs);
    services.preferences = prefs;
    // The HTTP library starts once, here on the main thread rather than in the first worker that
    // fetches: its start is not safe beside other threads, and it leaves state in the thread it
    // ran on.
    Corvel::HttpClient::IsValidUrl("http://127.0.0.1/");
    services.http = std::make_shared<Corvel::EngineHttpGet>(Corvel::Dispatcher::Main());
    if (clocking == Clocking::Stepped) services.clock = std::make_shared<Corvel::ManualClock>();
    return services;
}

void UseWallClockForTimers() { Corvel::Dispatcher::Main().SetClock(Corvel::Clock::Default()); }

void BuildScenes(Corvel::Engine& engine) {
    // The window's level view zooms: the zoom switch is on here.
    LevelTuning::SetSource([](std::string_view key, bool defaultValue) { return key == "picture_zoom" ? true : defaultValue; });
    // The store-review prompt is a dialog the window draws, unless another prompt was installed.
    if (std::dynamic_pointer_cast<Corvel::Sdk::LoggingReviewPrompt>(Corvel::Sdk::ReviewPrompt::Shared()))
        Corvel::Sdk::ReviewPrompt::SetShared(std::make_shared<Corvel::Sdk::LocalReviewPrompt>());
    GameScenes::Options options;
    options.addToMainScene = [](Corvel::Engine& e) {
        CoinCounterView::Build(e);
        ReviewPromptView::Build(e);
        AdPlaceholder::Build(e);
    };
    GameScenes::Build(engine, options);
}

Corvel::GameObject& Add(Corvel::Engine& engine) {
    // The wallet reports to analytics; its server push waits for progress synchronisation.
    CurrencyWiring::Connect();
    auto& services = engine.CreateObject("Services");
    services.AddComponent<StringsLoader>();
    // The three formats first: the controller finds them once consent is settled and initialises
    // them (interstitial, rewarded, banner) when the ad SDK is up.
    services.AddComponent<InterstitialAd>();
    services.AddComponent<RewardedAd>();
    services.AddComponent<BannerAd>();
    services.AddComponent<AdController>();
    // Before the level sequencer, which finds it when it wakes.
    services.AddComponent<NotificationsManager>();
    return services;
}

}  // namespace GameServices
