/*
 * Sends the logic tree requests and sorts the incoming logic pushes among three handlers. Requests
 * carry a weak reference to the module and their own callback, while a push passes through one
 * message handler that offers it to the push rows in turn.
 */
#include "backend/api/BrivoApiModuleLogic.h"

#include "backend/api/BrivoApiListener.h"

#include <utility>

namespace Corvel::Brivo {

std::shared_ptr<BrivoApiModuleLogic> BrivoApiModuleLogic::Create(const std::shared_ptr<BrivoCommunicator>& communicator) {
    return ListenToMessages<&BrivoApiModuleLogic::OnMessageReceived>(communicator,
                                                     std::make_shared<BrivoApiModuleLogic>(Private{}));
}

void BrivoApiModuleLogic::OnMessageReceived(const std::string& message_type, const std::string& error_code,
                                            const BrivoObjectPtr& data, int) {
    // The || chain stops at the first row whose Handle returns true, so a message taken by
    // ExitNodeRow is not offered to the other two.
    ExitNodeRow::Handle(message_type, error_code, data, ExitNode) ||
        ProgressRow::Handle(message_type, error_code, data, Progress) ||
        ExitReadyRow::Handle(message_type, error_code, data, ExitReady);
}

bool BrivoApiModuleLogic::Get(bool noDump, GetCallback callback) {
    return GetRow::Send(weak_from_this(), std::move(callback), noDump);
}

// treeID and amount share a type, so their order must match the row's Fields: IncVar("a", 2, 5,
// ...) sends treeID 2 and amount 5.
bool BrivoApiModuleLogic::IncVar(const BrivoApiText& name, std::int32_t treeID, std::int32_t amount, IncVarCallback callback) {
    return IncVarRow::Send(weak_from_this(), std::move(callback), name, treeID, amount);
}

bool BrivoApiModuleLogic::Fail(std::int32_t treeID, FailCallback callback) {
    return FailRow::Send(weak_from_this(), std::move(callback), treeID);
}

bool BrivoApiModuleLogic::Confirm(std::int32_t treeID, ConfirmCallback callback) {
    return ConfirmRow::Send(weak_from_this(), std::move(callback), treeID);
}

}  // namespace Corvel::Brivo
