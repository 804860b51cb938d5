#include "backend/api/BrivoApiModuleRoom.h"

#include "backend/api/BrivoApiListener.h"

#include <utility>

namespace Corvel::Brivo {

std::shared_ptr<BrivoApiModuleRoom> BrivoApiModuleRoom::Create(const std::shared_ptr<BrivoCommunicator>& communicator) {
    return ListenToMessages<&BrivoApiModuleRoom::OnMessageReceived>(communicator,
                                                     std::make_shared<BrivoApiModuleRoom>(Private{}));
}

void BrivoApiModuleRoom::OnMessageReceived(const std::string& message_type, const std::string& error_code,
                                           const BrivoObjectPtr& data, int) {
    LeftRow::Handle(message_type, error_code, data, Left) || DeadRow::Handle(message_type, error_code, data, Dead);
}

bool BrivoApiModuleRoom::Join(const BrivoApiText& typeID, std::int32_t roomID, JoinCallback callback) {
    return JoinRow::Send(weak_from_this(), std::move(callback), typeID, roomID);
}

bool BrivoApiModuleRoom::Leave(LeaveCallback callback) {
    return LeaveRow::Send(weak_from_this(), std::move(callback));
}

bool BrivoApiModuleRoom::Broadcast(const BrivoApiText& msg, BroadcastCallback callback) {
    return BroadcastRow::Send(weak_from_this(), std::move(callback), msg);
}

bool BrivoApiModuleRoom::Event(const BrivoApiText& actionID, EventCallback callback) {
    return EventRow::Send(weak_from_this(), std::move(callback), actionID);
}

}  // namespace Corvel::Brivo
