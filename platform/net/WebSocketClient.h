#pragma once
// Event-driven WebSocket client (ws:// and wss://) with its own I/O thread.
//
// Contract:
// - Every event (open, message, close, error) and every ping callback runs on the client's own
//   I/O thread, one at a time, never on the caller's thread and never before the call that
//   caused it has returned. No callback is ever called while the client holds its lock, so a
//   callback may call any member (Send, Ping, CloseAsync, even destroy the client).
// - Messages are delivered in arrival order; the next frame is not read before the message
//   callback returns.
// - After ConnectAsync returned true, exactly one close event ends the attempt (failure to
//   connect, close by either side, network error), unless the client is disposed first. An error
//   event, when there is one, comes just before that close event.
// - After CloseAsync returns, no open or message event starts; the close event follows.
// - After Dispose (or the destructor) returns, no callback runs any more, and pending ping
//   callbacks are dropped. Dispose waits for a callback that is running at that moment on the
//   I/O thread, so never dispose from a thread that such a callback may be waiting for (for
//   example the main thread when a callback hands work to it synchronously): hand the client to
//   a worker to destroy it there instead. Disposing from inside the client's own callback is
//   allowed: it returns at once and the I/O thread finishes by itself.
// - A handler replaced with SetOn* is not started after the setter returns; a call of the old
//   handler already under way on the I/O thread may still finish.
// - All members are safe to call from any thread.

#include "platform/runtime/Clock.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Corvel {

struct WebSocketClientOptions {
    // Clock of the pong limit; null means Clock::Default().
    std::shared_ptr<Clock> clock;
    // Trusted CAs for wss: a PEM file and/or a directory of hashed certificates. When both are
    // empty the system's default store is used.
    std::string caFile{};
    std::string caPath{};
    // Largest message accepted; a larger one fails the connection with close code 1009.
    std::size_t maxMessageBytes = 32u * 1024u * 1024u;
    bool tcpNoDelay = true;
};

class WebSocketClient {
public:
    // A ping whose pong has not come within this time answers false.
    static constexpr std::chrono::milliseconds PONG_TIMEOUT_MS{5000};
    // How long disposing an open client waits for the closing handshake (real time).
    static constexpr std::chrono::milliseconds CLOSE_LINGER_MS{1000};

    // Close codes used for ends without a close frame from the peer.
    static constexpr std::uint16_t CLOSE_NORMAL = 1000;
    static constexpr std::uint16_t CLOSE_NO_STATUS = 1005;
    static constexpr std::uint16_t CLOSE_ABNORMAL = 1006;
    static constexpr std::uint16_t CLOSE_PROTOCOL_ERROR = 1002;
    static constexpr std::uint16_t CLOSE_TOO_BIG = 1009;

    enum class State { Idle, Connecting, Open, Closing, Closed };

    // Durations of the steps of the last opening; zero for a step not taken (TLS on ws://).
    // Filled before the open event.
    struct Timings {
        std::chrono::microseconds tcpConnect{0};
        std::chrono::microseconds tlsHandshake{0};
        std::chrono::microseconds webSocketHandshake{0};
    };

    using OpenHandler = std::function<void()>;
    using MessageHandler = std::function<void(std::vector<std::uint8_t> bytes)>;
    using CloseHandler = std::function<void(std::uint16_t code, const std::string& reason)>;
    using ErrorHandler = std::function<void(const std::string& message)>;
    using PingCallback = std::function<void(bool pong)>;

    explicit WebSocketClient(std::string url, WebSocketClientOptions options = {});
    ~WebSocketClient();
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    void SetOnOpen(OpenHandler handler);
    void SetOnMessage(MessageHandler handler);
    void SetOnClose(CloseHandler handler);
    void SetOnError(ErrorHandler handler);

    // Starts connecting without blocking. False when already started or disposed. A bad URL,
    // a failed name lookup, a refused connection, a rejected certificate or a refused handshake
    // all end in error + close events (code 1006).
    bool ConnectAsync();

    // Starts the closing handshake without blocking: messages already accepted by Send go out
    // first. While still connecting it aborts the attempt (close event with code 1006). The close
    // event carries the peer's close code and reason (1005 when its frame had none).
    void CloseAsync(std::uint16_t code = CLOSE_NORMAL, std::string reason = {});

    // Queues one binary message; never blocks on the network. Messages go out in the order of
    // the calls. False (message dropped) when the client is not open.
    bool Send(std::span<const std::uint8_t> bytes);
    bool Send(std::vector<std::uint8_t> bytes);

    // Sends a ping; callback(true) when its pong arrives, callback(false) when none came within
    // PONG_TIMEOUT_MS on the options' clock, when the ping could not go out, when the client is
    // not open or when the connection ends first. The callback is optional.
    void Ping(PingCallback callback);

    bool IsOpen() const;
    State GetState() const;
    Timings GetTimings() const;
    const std::string& Url() const { return url_; }

    // Ends everything: an open connection gets a normal close (waiting at most CLOSE_LINGER_MS
    // for the handshake), then the I/O thread stops. Idempotent; the destructor calls it.
    void Dispose();

    class Impl;

private:
    std::string url_;
    std::shared_ptr<Impl> impl_;
};

}  // namespace Corvel
