/*
 * Marks a wrapper disposed under a lock, then silences and disconnects it.
 */
#include "backend/transport/WebSocketWrapper.h"

namespace Corvel::Brivo {

void WebSocketWrapper::Dispose() {
    {
        // Released before Disconnect, since an override calling IsDisposed would otherwise
        // deadlock on this non-recursive mutex.
        std::lock_guard lock(disposeMutex_);
        disposed_ = true;
    }
    OnConnectionOpened = nullptr;
    OnConnectionClosed = nullptr;
    ProcessMessage = nullptr;
    Disconnect();
}

bool WebSocketWrapper::IsDisposed() const {
    std::lock_guard lock(disposeMutex_);
    return disposed_;
}

}  // namespace Corvel::Brivo
