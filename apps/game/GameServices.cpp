#include "apps/game/GameServices.h"

#include "game/app/StringsLoader.h"
#include "game/services/RewardedAd.h"
#include "platform/engine/GameObject.h"

namespace GameServices {

Corvel::GameObject& Add(Corvel::Engine& engine) {
    auto& services = engine.CreateObject("Services");
    services.AddComponent<StringsLoader>();
    services.AddComponent<RewardedAd>().Init();
    return services;
}

}  // namespace GameServices
