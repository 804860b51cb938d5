#pragma once
// ListenToMessages: subscribes a module's message handler to every message the communicator
// raises. Held weakly, the subscription ends with the module; nothing unsubscribes it.

#include "backend/session/BrivoCommunicator.h"

#include <memory>

namespace Corvel::Brivo {

template <auto Handler, class Module>
std::shared_ptr<Module> ListenToMessages(const std::shared_ptr<BrivoCommunicator>& communicator,
                                         std::shared_ptr<Module> module) {
    if (communicator) communicator->MessageReceived.Add(BrivoCommunicator::MessageReceivedEvent::Bind<Handler>(module));
    return module;
}

}  // namespace Corvel::Brivo
