#include "game/services/AdjustManager.h"

#include "platform/sdk/Attribution.h"

void AdjustManager::TrackEvent(const std::string& eventToken) { Corvel::Sdk::Attribution::Shared()->TrackEvent(eventToken); }
void AdjustManager::TrackEvent(const std::string& eventToken,
                               const std::vector<std::pair<std::string, std::string>>& callbackParameters) {
    Corvel::Sdk::Attribution::Shared()->TrackEvent(eventToken, callbackParameters);
}
