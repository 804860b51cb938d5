#pragma once
// EventWebSocketWrapper: the WebSocket wrapper over the event-driven client (the default one).
// It adds a limit of CONNECTION_TIMEOUT_MS on opening, records the connection timings and the
// disconnect reason for analytics, and offers the client's ping with a result callback (false
// when no pong came within the client's 5 s), on which the transport's heartbeat and connection
// check rely.
//
// States: no socket -> opening (Connect; the opening limit runs) -> open (open event). Every way
// out of opening or open except Disconnect calls OnConnectionClosed once: the library's close
// event, or CONNECTION_TIMEOUT_MS without opening (reason "WebSocketWrapper - Connection timed
// out"). Disconnect calls nothing, and events of the socket it ended are dropped.
//
// Threads: events come on the client's I/O thread; the opening limit fires on the worker that
// runs Connect. Connect blocks that worker until the socket opened, failed, was disconnected or
// the limit passed. The client is disposed on a pool task, never on the caller's thread (its
// disposal waits for a running callback, which may be waiting for the main thread).

#include "backend/transport/WebSocketWrapper.h"
#include "platform/net/WebSocketClient.h"
#include "platform/runtime/CancellationToken.h"
#include "platform/runtime/Clock.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

namespace Corvel::Brivo {

class EventWebSocketWrapper final : public WebSocketWrapper,
                                    public std::enable_shared_from_this<EventWebSocketWrapper> {
public:
    static constexpr std::chrono::milliseconds CONNECTION_TIMEOUT_MS{5000};
    static constexpr const char* SOCKET_NAME = "EventWebSocketWrapper";
    static constexpr const char* CONNECTION_TIMED_OUT_REASON = "WebSocketWrapper - Connection timed out";
    static constexpr const char* MANUAL_DISCONNECT_REASON = "Manual disconnect";

    // `options` go to every client socket (their clock, null for Clock::Default(), also times
    // the opening limit; their CA settings verify wss servers).
    static std::shared_ptr<EventWebSocketWrapper> Create(WebSocketClientOptions options = {});
    ~EventWebSocketWrapper() override;

    void Connect(const std::string& url) override;
    void Disconnect() override;
    void SendRequest(std::span<const std::uint8_t> bytes) override;
    void Ping(PingCallback callback) override;
    bool IsConnected() const override;

    struct Private;
    EventWebSocketWrapper(const Private&, WebSocketClientOptions options);

private:
    void WaitForConnection(const CancellationToken& token, const WebSocketClient* socket);
    static void SetConnectionAnalyticsValues(const WebSocketClient& socket);
    void OnWebSocketConnected(const WebSocketClient* socket);
    void OnWebSocketClosed(const WebSocketClient* socket, const std::string& reason);
    void OnWebSocketMessage(const WebSocketClient* socket, std::vector<std::uint8_t> bytes);
    void OnWebSocketError(const std::string& message);

    // Detaches the current socket (the Disconnect steps) and returns it for disposal; null when
    // there is none. Called with mutex_ held.
    std::shared_ptr<WebSocketClient> DetachLocked();
    static void DisposeLater(std::shared_ptr<WebSocketClient> socket);

    const WebSocketClientOptions options_;
    const std::shared_ptr<Clock> clock_;
    mutable std::mutex mutex_;
    std::shared_ptr<WebSocketClient> _webSocket;
    std::shared_ptr<CancellationSource> _connectionWaitingCancellation;
};

}  // namespace Corvel::Brivo
