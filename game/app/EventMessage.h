#pragma once
// The messages of the game's event bus (EventController). The value is the message's key; the
// comment gives the arguments every raiser and listener of it uses.

#include <cstdint>

enum class EventMessage : std::int32_t {
    OnLevelCountUpdated = 0,       // int level count
    OnCurrencyCountChanged = 1,    // int coin count
    OnAdCurrencySuccess = 2,       // none
    OnPurchaseSuccess = 3,         // string product id
    OnPurchaseFailed = 4,          // none
    OnBannerHidden = 5,            // none
    OnBannerShown = 6,             // none
    Disconnect = 7,                // bool (always false)
    OnTablesLoaded = 8,            // none
    OnServerResponse = 9,          // string message type, string error code, BrivoObject data, int request id
    OnMarketOpened = 10,           // none
    OnMarketClosed = 11,           // none
    OnMarketCurrencyGet = 12,      // none
    OnDataFetched = 13,            // none
    WinChestAwarded = 14,          // none
    RewardedAdRewardReceived = 15, // string reward tag
    RewardedAdResult = 16,         // string reward tag, bool rewarded
    ForceLoadAD = 17,              // none
};

// The enumerator's name ("OnCurrencyCountChanged"), or its number for a value outside the list.
const char* EventMessageName(EventMessage message);
