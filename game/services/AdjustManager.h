#pragma once
// AdjustManager: the attribution SDK's start and the events other parts send by token. The token
// values belong to the attribution service; they are settings of ours.

#include "platform/engine/Component.h"

#include <string>
#include <utility>
#include <vector>

class AdjustManager : public Corvel::Component {
public:
    static constexpr const char* APP_TOKEN = "k3v9q2m7x1pz";
    static constexpr const char* EVENT_RW1 = "rw1a0q";
    static constexpr const char* EVENT_RW5 = "rw5b1r";
    static constexpr const char* EVENT_RW6 = "rw6c2s";
    static constexpr const char* EVENT_RW25 = "rw25dt";
    static constexpr const char* EVENT_RW26 = "rw26eu";
    static constexpr const char* EVENT_RW50 = "rw50fv";
    static constexpr const char* EVENT_PURCHASE = "purc7w";
    static constexpr const char* LEVEL_START = "lvst8x";
    static constexpr const char* LEVEL_FINISH = "lvfn9y";
    static constexpr const char* EVENT_LVL12 = "lv12z0";

    // One attribution event with that token and no purchase receipt.
    static void TrackEvent(const std::string& eventToken);
    // The same with callback parameters, in the order given.
    static void TrackEvent(const std::string& eventToken,
                           const std::vector<std::pair<std::string, std::string>>& callbackParameters);
};
