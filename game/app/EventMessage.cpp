/*
 * Maps a message key to the spelling of its enumerator through one switch, so key 1 gives
 * "OnCurrencyCountChanged"; the result points to a string literal, which lives as long as the
 * program and must not be freed.
 */
#include "game/app/EventMessage.h"

const char* EventMessageName(EventMessage message) {
    // There is no default case, so a compiler with switch warnings on can point out a new
    // enumerator that has no name here.
    switch (message) {
        case EventMessage::OnLevelCountUpdated: return "OnLevelCountUpdated";
        case EventMessage::OnCurrencyCountChanged: return "OnCurrencyCountChanged";
        case EventMessage::OnAdCurrencySuccess: return "OnAdCurrencySuccess";
        case EventMessage::OnPurchaseSuccess: return "OnPurchaseSuccess";
        case EventMessage::OnPurchaseFailed: return "OnPurchaseFailed";
        case EventMessage::OnBannerHidden: return "OnBannerHidden";
        case EventMessage::OnBannerShown: return "OnBannerShown";
        case EventMessage::Disconnect: return "Disconnect";
        case EventMessage::OnTablesLoaded: return "OnTablesLoaded";
        case EventMessage::OnServerResponse: return "OnServerResponse";
        case EventMessage::OnMarketOpened: return "OnMarketOpened";
        case EventMessage::OnMarketClosed: return "OnMarketClosed";
        case EventMessage::OnMarketCurrencyGet: return "OnMarketCurrencyGet";
        case EventMessage::OnDataFetched: return "OnDataFetched";
        case EventMessage::WinChestAwarded: return "WinChestAwarded";
        case EventMessage::RewardedAdRewardReceived: return "RewardedAdRewardReceived";
        case EventMessage::RewardedAdResult: return "RewardedAdResult";
        case EventMessage::ForceLoadAD: return "ForceLoadAD";
    }
    // Reached by a value without a case, such as 18 cast to EventMessage.
    return "?";
}
