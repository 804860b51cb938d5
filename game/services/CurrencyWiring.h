#pragma once
// CurrencyWiring: connects the coin wallet (game/app) to the parts built above it: its analytics
// events go to AnalyticCore (the instance of the moment; none drops them) and its server push to
// the hook the program gives, Network::PushData once progress synchronisation exists (an empty
// hook pushes nothing, as before the first server start).
//
// The program calls Connect once at start-up, before the wallet's first change; Disconnect
// empties the wallet's targets again. Main thread only.

#include <functional>
#include <string>

namespace CurrencyWiring {

using PushHook = std::function<void(const std::string& key, int value)>;

void Connect(PushHook push = {});
void Disconnect();

}  // namespace CurrencyWiring
