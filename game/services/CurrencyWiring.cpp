/*
 * Fills the wallet's static targets with small forwarding functions, and empties them again.
 */
#include "game/services/CurrencyWiring.h"

#include "game/app/Currency.h"
#include "game/services/AnalyticCore.h"

namespace CurrencyWiring {

void Connect(PushHook push) {
    auto& targets = Currency::Targets();
    // Captures no instance: the core is looked up at each change, so it may be created or
    // destroyed after Connect.
    targets.CastCurrencyIncreased = [](const std::string& location, int value) {
        if (auto* analytics = AnalyticCore::Instance()) analytics->CastCurrencyIncreased(location, value);
    };
    targets.CastCurrencyDecreased = [](const std::string& location, int value) {
        if (auto* analytics = AnalyticCore::Instance()) analytics->CastCurrencyDecreased(location, value);
    };
    targets.PushData = std::move(push);
}

void Disconnect() { Currency::Targets() = {}; }

}  // namespace CurrencyWiring
