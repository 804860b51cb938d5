#include "backend/api/BrivoApiModuleMatchmaking.h"

#include "backend/api/BrivoApiListener.h"

#include <utility>

namespace Corvel::Brivo {

std::shared_ptr<BrivoApiModuleMatchmaking> BrivoApiModuleMatchmaking::Create(const std::shared_ptr<BrivoCommunicator>& communicator) {
    return ListenToMessages<&BrivoApiModuleMatchmaking::OnMessageReceived>(communicator,
                                                     std::make_shared<BrivoApiModuleMatchmaking>(Private{}));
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
