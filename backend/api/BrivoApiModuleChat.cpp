/*
 * Sends the chat requests and turns incoming chat lines into calls of Msg. Requests go out through
 * their row's Send with a weak reference to the module, while pushes come in through the
 * subscription that Create makes.
 */
#include "backend/api/BrivoApiModuleChat.h"

#include "backend/api/BrivoApiListener.h"

#include <utility>

namespace Corvel::Brivo {

// With a null communicator the module is still made and returned, but it gets no subscription, so
// Msg is not raised.
std::shared_ptr<BrivoApiModuleChat> BrivoApiModuleChat::Create(const std::shared_ptr<BrivoCommunicator>& communicator) {
    return ListenToMessages<&BrivoApiModuleChat::OnMessageReceived>(communicator,
                                                     std::make_shared<BrivoApiModuleChat>(Private{}));
}

void BrivoApiModuleChat::OnMessageReceived(const std::string& message_type, const std::string& error_code,
                                           const BrivoObjectPtr& data, int) {
    MsgRow::Handle(message_type, error_code, data, Msg);
}

bool BrivoApiModuleChat::Last(LastCallback callback) {
    return LastRow::Send(weak_from_this(), std::move(callback));
}

bool BrivoApiModuleChat::Leave(LeaveCallback callback) {
    return LeaveRow::Send(weak_from_this(), std::move(callback));
}

bool BrivoApiModuleChat::Join(std::int32_t channelID, JoinCallback callback) {
    return JoinRow::Send(weak_from_this(), std::move(callback), channelID);
}

bool BrivoApiModuleChat::Say(const BrivoApiText& line, SayCallback callback) {
    return SayRow::Send(weak_from_this(), std::move(callback), line);
}

// The values must follow the order of the row's Fields. userID and time have the same type, so
// swapping them would still compile and send each under the other's name.
bool BrivoApiModuleChat::Mute(std::int32_t userID, std::int32_t time, const BrivoApiText& reason, MuteCallback callback) {
    return MuteRow::Send(weak_from_this(), std::move(callback), userID, time, reason);
}

}  // namespace Corvel::Brivo
