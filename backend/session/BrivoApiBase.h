#pragma once
// BrivoApiBase: the request factory of the game API.
//
// CreateRequest takes BrivoCommunicator::Instance() (making it when needed). While its client is
// logged in and connected, or while AllowRequestsToWaitForLogin is on, it returns a new request
// bound to it with the given data; otherwise none, and the caller drops the call without any
// callback. Main thread only.

#include "backend/record/BrivoObject.h"
#include "backend/session/BrivoCommunicatorRequest.h"

#include <memory>
#include <string>

namespace Corvel::Brivo {

class BrivoApiBase {
public:
    static std::shared_ptr<BrivoCommunicatorRequest> CreateRequest(std::string message_type, BrivoObjectPtr data);
};

}  // namespace Corvel::Brivo
