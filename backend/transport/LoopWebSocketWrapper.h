#pragma once
// LoopWebSocketWrapper: the WebSocket wrapper over the plain client WebSocket, used when
// BrivoConfig::WebSocketImplementation is LoopClient. It adds what the plain socket lacks: a send
// queue drained by a send loop, a receive loop that reassembles messages, a limit of
// CONNECTION_TIMEOUT_MS on opening, and callbacks delivered on the scheduler of the thread that
// created it. It cannot ping: Ping answers false at once, so the transport runs no heartbeat with
// it and its connection check closes a link that stays silent after a request.
//
// States: no socket -> connecting (Connect; the opening limit runs) -> open (loops running). Every
// way out of connecting or open except Disconnect calls OnConnectionClosed once, with the reason in
// Analytics::WebSocketDisconnectReason: the connect's error text (also the time-out's), "Connection
// failed", "Server disconnected" (a close frame from the server, answered with a normal closure),
// "Send exception: ..." / "Receive exception: ..." (a socket error), or "Message too big" (a message
// that would pass maxMessageBytes; it is logged and the connection closed instead of the buffer
// growing without bound). Disconnect aborts the socket without a close handshake, stops both loops
// and calls nothing.
//
// Threads: Connect returns at once and runs the attempt on a pool task; the loops run on pool
// tasks. Callbacks run on the creating thread's dispatcher when that is the main thread (the
// calling loop waits until the main thread has run them, so messages reach it one by one),
// otherwise on the loop's own thread. Every member is safe from any thread.

#include "backend/transport/WebSocketWrapper.h"
#include "platform/net/PlainWebSocket.h"
#include "platform/runtime/CancellationToken.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ConcurrentQueue.h"
#include "platform/runtime/Dispatcher.h"
#include "platform/runtime/Semaphore.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Corvel::Brivo {

struct LoopWebSocketWrapperOptions {
    static constexpr std::size_t MAX_MESSAGE_BYTES = 16u << 20;  // largest message reassembled

    // Times the opening limit and the loops' pauses; null means Clock::Default().
    std::shared_ptr<Clock> clock;
    PlainWebSocketOptions socket;
    std::size_t maxMessageBytes = MAX_MESSAGE_BYTES;
};

class LoopWebSocketWrapper final : public WebSocketWrapper,
                                   public std::enable_shared_from_this<LoopWebSocketWrapper> {
public:
    static constexpr std::chrono::milliseconds CONNECTION_TIMEOUT_MS{5000};
    static constexpr std::chrono::milliseconds LOOP_PAUSE_MS{50};
    static constexpr std::size_t RECEIVE_BUFFER_SIZE = 4096;    // bytes per receive call
    static constexpr std::size_t MESSAGE_BUFFER_SIZE = 10240;   // reassembly buffer at start
    static constexpr std::size_t MAX_MESSAGE_BYTES = LoopWebSocketWrapperOptions::MAX_MESSAGE_BYTES;
    static constexpr std::uint16_t NORMAL_CLOSURE = 1000;
    static constexpr const char* SOCKET_NAME = "LoopWebSocketWrapper";
    static constexpr const char* MANUAL_DISCONNECT_REASON = "Manual disconnect";
    static constexpr const char* SERVER_DISCONNECTED_REASON = "Server disconnected";
    static constexpr const char* CONNECTION_FAILED_REASON = "Connection failed";
    static constexpr const char* MESSAGE_TOO_BIG_REASON = "Message too big";

    using Options = LoopWebSocketWrapperOptions;

    static std::shared_ptr<LoopWebSocketWrapper> Create(std::size_t receiveBufferSize = RECEIVE_BUFFER_SIZE,
                                                        std::size_t messageBufferSize = MESSAGE_BUFFER_SIZE,
                                                        Options options = {});
    ~LoopWebSocketWrapper() override;

    void Connect(const std::string& url) override;
    void Disconnect() override;
    void SendRequest(std::span<const std::uint8_t> bytes) override;
    void Ping(PingCallback callback) override;
    bool IsConnected() const override;

    // The reassembly buffer's size (it only grows, to exactly what a message needs).
    std::size_t MessageBufferSize() const;

    struct Private;
    LoopWebSocketWrapper(const Private&, std::size_t receiveBufferSize, std::size_t messageBufferSize, Options options);

private:
    using Socket = std::shared_ptr<PlainWebSocket>;
    struct Segment {
        std::vector<std::uint8_t> array;  // rented from the shared pool
        std::size_t length = 0;
    };

    void StartConnection(const std::string& url, const CancellationToken& cancellation);
    static void SendLoop(const std::weak_ptr<LoopWebSocketWrapper>& weak, const Socket& socket,
                         const CancellationToken& cancellation);
    static void ReceiveLoop(const std::weak_ptr<LoopWebSocketWrapper>& weak, const Socket& socket,
                            const CancellationToken& cancellation);
    // One pass of each loop; false ends the loop.
    bool SendOne(const Socket& socket, const CancellationToken& cancellation);
    bool ReceiveOne(const Socket& socket, const CancellationToken& cancellation, std::size_t& length);
    void OnWebSocketConnected();
    void OnWebSocketClosed(const PlainWebSocket* socket, const std::string& reason);
    void OnWebSocketMessage(std::size_t length);
    void Disconnect(const std::string& reason);
    // Runs fn on the creating thread's scheduler, waiting for it; inline without one.
    void RunOnScheduler(const std::function<void()>& fn) const;

    const Options options_;
    const std::shared_ptr<Clock> clock_;
    Dispatcher* const _taskScheduler;

    mutable std::mutex mutex_;
    Socket _webSocket;
    std::shared_ptr<CancellationSource> _cancellation;

    Semaphore _sendSemaphore{1, 1};
    Semaphore _readSemaphore{1, 1};
    std::vector<std::uint8_t> _receiveBuffer;
    std::vector<std::uint8_t> _receiveMessageBuffer;  // under _readSemaphore
    std::atomic<std::size_t> messageBufferSize_;
    ConcurrentQueue<Segment> _sendQueue;
};

}  // namespace Corvel::Brivo
