#include "backend/api/BrivoApiModuleMatchmaking.h"

#include "backend/session/BrivoCommunicator.h"

#include <utility>

namespace Corvel::Brivo {

std::shared_ptr<BrivoApiModuleMatchmaking> BrivoApiModuleMatchmaking::Create(const std::shared_ptr<BrivoCommunicator>& communicator) {
    auto module = std::make_shared<BrivoApiModuleMatchmaking>(Private{});
    // Held weakly, the subscription ends with the module.
    if (communicator)
        communicator->MessageReceived.Add(
            BrivoCommunicator::MessageReceivedEvent::Bind<&BrivoApiModuleMatchmaking::OnMessageReceived>(module));
    return module;
}

void BrivoApiModuleMatchmaking::OnMessageReceived(const std::string& message_type, const std::string& error_code,
                                                  const BrivoObjectPtr& data, int) {
    StartRow::Handle(message_type, error_code, data, Start);
}

bool BrivoApiModuleMatchmaking::Add(const BrivoApiText& typeID, AddCallback callback) {
    return AddRow::Send(weak_from_this(), std::move(callback), typeID);
}

bool BrivoApiModuleMatchmaking::Remove(RemoveCallback callback) {
    return RemoveRow::Send(weak_from_this(), std::move(callback));
}

}  // namespace Corvel::Brivo
