#pragma once
// BrivoApiSender: where every game-API request is handed to the request layer.
//
// Send makes the request with BrivoApiBase::CreateRequest and starts it with the reply handler;
// false when no request could be made (then the handler is never called). The request layer calls
// the handler once, on the main thread, with the reply's error code and data record (or a local
// code with an empty record), and catches and logs what the handler throws.
//
// SetSendFunction replaces that hand-over (tests record the request and answer it by hand); an
// empty function restores the request layer. Main thread only.

#include "backend/record/BrivoObject.h"

#include <functional>
#include <string>

namespace Corvel::Brivo {

class BrivoApiSender {
public:
    using ResponseHandler = std::function<void(const std::string& error_code, const BrivoObjectPtr& data)>;
    using SendFunction =
        std::function<bool(const std::string& message_type, const BrivoObjectPtr& data, ResponseHandler handler)>;

    static bool Send(const std::string& message_type, const BrivoObjectPtr& data, ResponseHandler handler);
    static void SetSendFunction(SendFunction send);
};

}  // namespace Corvel::Brivo
