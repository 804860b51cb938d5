/*
 * Runs one client socket at a time and turns its events into the base class's opened, closed and
 * message calls. Each Connect makes a new socket whose open, close and message handlers carry its
 * address; an event counts only while that address matches the current socket. The mutex guards
 * the current socket and the cancellation source of the opening wait. Both ways of ending a
 * connection go through DetachLocked, and the calls to the base class are made after the mutex is
 * released.
 */
#include "backend/transport/EventWebSocketWrapper.h"

#include "backend/record/DebugLogger.h"
#include "backend/transport/Analytics.h"
#include "platform/runtime/Delay.h"
#include "platform/runtime/WorkerPool.h"

#include <stdexcept>

namespace Corvel::Brivo {

// Named in the header but defined only here, so other code cannot build one and has to use Create.
// That guarantees a shared_ptr owner, without which weak_from_this in Connect would yield an empty
// pointer.
struct EventWebSocketWrapper::Private {};

std::shared_ptr<EventWebSocketWrapper> EventWebSocketWrapper::Create(WebSocketClientOptions options) {
    return std::make_shared<EventWebSocketWrapper>(Private{}, std::move(options));
}

// The clock is filled in before the options become const, so the sockets and the opening limit run
// on the same clock.
EventWebSocketWrapper::EventWebSocketWrapper(const Private&, WebSocketClientOptions options)
    : options_([&] {
          if (!options.clock) options.clock = Clock::Default();
          return std::move(options);
      }()),
      clock_(options_.clock) {}

EventWebSocketWrapper::~EventWebSocketWrapper() {
    std::shared_ptr<WebSocketClient> socket;
    {
        std::lock_guard lock(mutex_);
        if (_connectionWaitingCancellation) _connectionWaitingCancellation->Cancel();
        socket = std::move(_webSocket);
    }
    // A handler holds a temporary strong reference, which may be the last one, so this destructor
    // can run inside a callback of the same socket. Disposing in place would then wait for itself.
    DisposeLater(std::move(socket));
}

void EventWebSocketWrapper::Connect(const std::string& url) {
    // Ends any earlier connection without a closed call, so connecting again replaces the socket
    // silently.
    Disconnect();
    if (IsDisposed()) return;
    Analytics::TrackSocketStartConnection(SOCKET_NAME);

    // The wrapper owns the socket and the socket owns its handlers, so a strong reference in them
    // would form a cycle that keeps both alive.
    std::weak_ptr<EventWebSocketWrapper> weak = weak_from_this();
    std::shared_ptr<CancellationSource> waiting;
    const WebSocketClient* identity = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (IsDisposed() || _webSocket) return;  // disposed, or another Connect got in first
        auto socket = std::make_shared<WebSocketClient>(url, options_);
        identity = socket.get();
        socket->SetOnOpen([weak, identity] {
            if (auto self = weak.lock()) self->OnWebSocketConnected(identity);
        });
        socket->SetOnClose([weak, identity](std::uint16_t, const std::string& reason) {
            if (auto self = weak.lock()) self->OnWebSocketClosed(identity, reason);
        });
        socket->SetOnMessage([weak, identity](std::vector<std::uint8_t> bytes) {
            if (auto self = weak.lock()) self->OnWebSocketMessage(identity, std::move(bytes));
        });
        socket->SetOnError([weak](const std::string& message) {
            if (auto self = weak.lock()) self->OnWebSocketError(message);
        });
        waiting = std::make_shared<CancellationSource>();
        _connectionWaitingCancellation = waiting;
        // Stored before the attempt starts and with the mutex held throughout. An early open event
        // on the I/O thread waits for the mutex and then finds its socket here; otherwise it would
        // be dropped as stale.
        _webSocket = socket;
        // TCP no-delay is on in the options by default; the client sets it when it connects.
        socket->ConnectAsync();
    }

    // Waits without the mutex, since the open handler needs it to end the wait. The local pointer
    // keeps the source alive even if that handler has already cancelled and reset the member.
    WaitForConnection(waiting->Token(), identity);

    std::lock_guard lock(mutex_);
    // Another Connect may have stored its own source by now, and that one must stay.
    if (_connectionWaitingCancellation == waiting) _connectionWaitingCancellation.reset();
}

void EventWebSocketWrapper::WaitForConnection(const CancellationToken& token, const WebSocketClient* socket) {
    if (!Delay(*clock_, CONNECTION_TIMEOUT_MS, token)) return;
    {
        std::lock_guard lock(mutex_);
        // The socket may have opened or been replaced between the end of the delay and taking the
        // mutex, so the state is checked again.
        if (token.IsCancelled() || _webSocket.get() != socket || _webSocket->IsOpen()) return;
    }
    DebugLogger::Log("[WebSocketWrapper] WaitForConnection - Connection timed out");
    // Takes the mutex itself, which is not recursive, so it is called after the block above has
    // released it.
    OnWebSocketClosed(socket, CONNECTION_TIMED_OUT_REASON);
}

void EventWebSocketWrapper::SetConnectionAnalyticsValues(const WebSocketClient& socket) {
    WebSocketClient::Timings timings = socket.GetTimings();
    Analytics::SetWebSocketTcpClientConnectionTime(timings.tcpConnect);
    Analytics::SetWebSocketSslAuthenticateTime(timings.tlsHandshake);
    Analytics::SetWebSocketHandshakeTime(timings.webSocketHandshake);
}

void EventWebSocketWrapper::OnWebSocketConnected(const WebSocketClient* socket) {
    {
        std::lock_guard lock(mutex_);
        if (_webSocket.get() != socket) return;  // an event of a socket already let go
        if (_connectionWaitingCancellation) _connectionWaitingCancellation->Cancel();
        _connectionWaitingCancellation.reset();
        SetConnectionAnalyticsValues(*_webSocket);
    }
    Analytics::SetWebSocketDisconnectReason(std::nullopt);
    // Called without the mutex, so code reacting to the opening can call SendRequest or
    // IsConnected, which lock it.
    OnConnectionOpened();
}

void EventWebSocketWrapper::OnWebSocketClosed(const WebSocketClient* socket, const std::string& reason) {
    std::shared_ptr<WebSocketClient> detached;
    {
        // Whichever of the library's close and the opening limit comes first detaches the socket;
        // the other then finds it gone, so the close is reported once.
        std::lock_guard lock(mutex_);
        if (_webSocket.get() != socket) return;
        detached = DetachLocked();
    }
    DebugLogger::Log("[WebSocketWrapper] OnWebSocketClosed: " + reason);
    DisposeLater(std::move(detached));
    // Must follow DetachLocked, which records the manual reason; this replaces it with the real
    // one.
    Analytics::SetWebSocketDisconnectReason(reason);
    OnConnectionClosed();
}

void EventWebSocketWrapper::OnWebSocketMessage(const WebSocketClient* socket, std::vector<std::uint8_t> bytes) {
    {
        std::lock_guard lock(mutex_);
        if (_webSocket.get() != socket) return;
    }
    ProcessMessage(std::move(bytes));
}

// Only reports. The connection state changes through the close event or the opening limit, not
// here.
void EventWebSocketWrapper::OnWebSocketError(const std::string& message) {
    DebugLogger::Log("[WebSocketWrapper] OnWebSocketError: " + message);
    Analytics::TrackError("WebSocketError: " + message, std::make_exception_ptr(std::runtime_error(message)),
                          nullptr);
}

// Cancelling the source also releases a worker still blocked in Connect. With no socket, nothing
// is recorded, so the Disconnect at the start of a first Connect leaves the analytics alone.
std::shared_ptr<WebSocketClient> EventWebSocketWrapper::DetachLocked() {
    if (_connectionWaitingCancellation) _connectionWaitingCancellation->Cancel();
    _connectionWaitingCancellation.reset();
    if (!_webSocket) return nullptr;
    SetConnectionAnalyticsValues(*_webSocket);
    Analytics::SetWebSocketDisconnectReason(std::string(MANUAL_DISCONNECT_REASON));
    // The error handler stays: errors of the closing socket are still worth a log line.
    _webSocket->SetOnOpen(nullptr);
    // Removed before CloseAsync, so a close started here does not come back as a close event.
    _webSocket->SetOnClose(nullptr);
    _webSocket->SetOnMessage(nullptr);
    _webSocket->CloseAsync();
    // Moving out leaves the member null, which makes later events of this socket fail the address
    // check.
    return std::move(_webSocket);
}

void EventWebSocketWrapper::DisposeLater(std::shared_ptr<WebSocketClient> socket) {
    if (!socket) return;
    WorkerPool::Shared().Run([socket = std::move(socket)] { socket->Dispose(); });
}

void EventWebSocketWrapper::Disconnect() {
    std::shared_ptr<WebSocketClient> detached;
    {
        std::lock_guard lock(mutex_);
        detached = DetachLocked();
    }
    DisposeLater(std::move(detached));
}

// Without an open socket the bytes are dropped and the caller is not told. Holding the mutex
// during Send keeps Disconnect from detaching the socket midway.
void EventWebSocketWrapper::SendRequest(std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    if (!_webSocket || !_webSocket->IsOpen()) return;
    _webSocket->Send(bytes);
}

void EventWebSocketWrapper::Ping(PingCallback callback) {
    std::shared_ptr<WebSocketClient> socket;
    {
        std::lock_guard lock(mutex_);
        if (_webSocket && _webSocket->IsOpen()) socket = _webSocket;
    }
    if (socket) {
        // Runs outside the mutex; the copied pointer keeps the client alive if Disconnect comes
        // meanwhile.
        socket->Ping(std::move(callback));
    } else if (callback) {
        // Reports failure at once, on the caller's thread, before Ping returns.
        callback(false);
    }
}

// A socket that is still opening counts as not connected.
bool EventWebSocketWrapper::IsConnected() const {
    std::lock_guard lock(mutex_);
    return _webSocket && _webSocket->IsOpen();
}

}  // namespace Corvel::Brivo
