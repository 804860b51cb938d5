/*
 * Sends the clan requests and passes clan messages from the communicator on to Msg. Replies go to
 * the callback given with the request, whereas pushed lines go to the one shared Msg handler,
 * which is reached only through the subscription made in Create.
 */
#include "backend/api/BrivoApiModuleClan.h"

#include "backend/api/BrivoApiListener.h"

#include <utility>

namespace Corvel::Brivo {

std::shared_ptr<BrivoApiModuleClan> BrivoApiModuleClan::Create(const std::shared_ptr<BrivoCommunicator>& communicator) {
    return ListenToMessages<&BrivoApiModuleClan::OnMessageReceived>(communicator,
                                                     std::make_shared<BrivoApiModuleClan>(Private{}));
}

// Messages meant for other modules arrive here too, so the row gets the message type to pick out
// "clan.msg". The request id is ignored.
void BrivoApiModuleClan::OnMessageReceived(const std::string& message_type, const std::string& error_code,
                                           const BrivoObjectPtr& data, int) {
    MsgRow::Handle(message_type, error_code, data, Msg);
}

bool BrivoApiModuleClan::Login(LoginCallback callback) {
    return LoginRow::Send(weak_from_this(), std::move(callback));
}

bool BrivoApiModuleClan::Last(LastCallback callback) {
    return LastRow::Send(weak_from_this(), std::move(callback));
}

bool BrivoApiModuleClan::Say(const BrivoApiText& line, SayCallback callback) {
    return SayRow::Send(weak_from_this(), std::move(callback), line);
}

bool BrivoApiModuleClan::Get(GetCallback callback) {
    return GetRow::Send(weak_from_this(), std::move(callback));
}

bool BrivoApiModuleClan::Info(std::int32_t id, InfoCallback callback) {
    return InfoRow::Send(weak_from_this(), std::move(callback), id);
}

// The search fields travel as a list of records under "fields", and the results are read as the
// same ClanInfo type that Info uses.
bool BrivoApiModuleClan::Search(const std::vector<ClanSearchField>& fields, SearchCallback callback) {
    return SearchRow::Send(weak_from_this(), std::move(callback), fields);
}

}  // namespace Corvel::Brivo
