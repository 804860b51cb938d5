/*
 * Passes each game-API request to a replacement function when one is set, and otherwise to the
 * request layer.
 */
#include "backend/api/BrivoApiSender.h"

#include "backend/session/BrivoApiBase.h"
#include "backend/session/BrivoCommunicatorRequest.h"

#include <utility>

namespace Corvel::Brivo {

namespace {
// Being a function-local static, the slot is built on first use, so code running during static
// initialisation can already reach it.
BrivoApiSender::SendFunction& Replacement() {
    static BrivoApiSender::SendFunction send;
    return send;
}
}  // namespace

bool BrivoApiSender::Send(const std::string& message_type, const BrivoObjectPtr& data, ResponseHandler handler) {
    if (auto& replacement = Replacement()) return replacement(message_type, data, std::move(handler));
    auto request = BrivoApiBase::CreateRequest(message_type, data);
    if (!request) return false;
    request->Request(std::move(handler));
    return true;
}

void BrivoApiSender::SetSendFunction(SendFunction send) { Replacement() = std::move(send); }

}  // namespace Corvel::Brivo
