#include "game/services/AdjustManager.h"

#include "platform/sdk/Attribution.h"

void AdjustManager::TrackEvent(const std::string& eventToken) { Corvel::Sdk::Attribution::Shared()->TrackEvent(eventToken); }
