/*
 * Builds game API requests on the shared communicator; the result is null when requests can
 * neither go out nor wait, so callers must test it.
 */
#include "backend/session/BrivoApiBase.h"

#include "backend/session/BrivoCommunicator.h"

namespace Corvel::Brivo {

std::shared_ptr<BrivoCommunicatorRequest> BrivoApiBase::CreateRequest(std::string message_type, BrivoObjectPtr data) {
    auto communicator = BrivoCommunicator::Instance();
    if (!communicator->LoggedIn() && !communicator->AllowRequestsToWaitForLogin) return nullptr;
    return communicator->CreateRequest(std::move(message_type), std::move(data));
}

}  // namespace Corvel::Brivo
