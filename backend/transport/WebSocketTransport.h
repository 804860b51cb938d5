#pragma once
// WebSocketTransport: carries the message envelope in binary WebSocket frames.
//
// Frames (the server's frames take the first two forms):
//   plain       the MessagePack map of one envelope, when it is shorter than
//               BrivoConfig::MinMessageBytesToCompress or compression is off;
//   compressed  AA BB, then the raw deflate data of the MessagePack map;
//   batch       AA BC, then per message its frame length (3 bytes, little-endian) and its frame
//               (client to server only, from SendBatch).
// Incoming frames of 0 or 1 byte are ignored; a frame that fails to inflate or decode is dropped
// with a log line; one that decodes to anything but a map reaches the client as none; a batch
// frame from the server is not unpacked.
//
// Outgoing messages are queued and sent by a worker task, at most one message (and one batch)
// per SEND_INTERVAL_MS, in order. Once logged in the transport watches the link:
// - heartbeat (event-driven client only): a ping at login, then one whenever
//   HEARTBEAT_SILENCE passed without an incoming frame, tested every HEARTBEAT_TEST_INTERVAL_MS;
//   its round trip becomes Analytics::PingTime (zero when no pong came). It closes nothing.
// - connection check: after a send that leaves the queue empty, CHECK_CONNECTION_WAIT_MS without
//   an incoming frame marks the connection bad and sends a ping (polled every
//   CHECK_CONNECTION_POLL_MS, one ping at a time): a pong clears the mark, a missing pong reports
//   the connection closed. Any incoming frame ends the check.
// All of these run on the transport's clock (Options::clock), so tests can drive them by hand.
//
// Executors: the received frames are decoded and handed over on the transport's strand (a
// serial executor over the worker pool); the send task, the heartbeat and the connection check
// are pool tasks of their own that sleep on the clock between their steps.
//
// Callbacks (see Transport.h for the contract): ConnectionOpenedHandler on the socket's I/O
// thread; ConnectionClosedHandler at most once per transport, on the I/O thread, the worker of
// the opening limit or the connection check's ping; MessageReceivedHandler on the strand, one
// frame at a time in arrival order. A socket that closes without ever having opened moves
// BrivoConfig's WebSocket address on by one before the close is reported. Disconnect reports
// nothing, and after it returns no callback starts. Dropping the last copy of what Create
// returned disconnects on the spot (also from inside a callback), whatever the transport's own
// tasks still hold for a moment.
//
// Threads: every member is safe from any thread; none blocks on the network or on the send task.

#include "backend/transport/Transport.h"
#include "backend/transport/WebSocketWrapper.h"
#include "platform/net/WebSocketClient.h"
#include "platform/runtime/CancellationToken.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ConcurrentQueue.h"
#include "platform/runtime/Strand.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Corvel::Brivo {

class WebSocketTransport final : public Transport, public std::enable_shared_from_this<WebSocketTransport> {
public:
    static constexpr std::uint8_t COMPRESSED_HEADER[2] = {0xAA, 0xBB};
    static constexpr std::uint8_t BATCH_HEADER[2] = {0xAA, 0xBC};
    static constexpr std::chrono::milliseconds SEND_INTERVAL_MS{100};
    static constexpr std::chrono::milliseconds HEARTBEAT_TEST_INTERVAL_MS{5000};
    static constexpr std::chrono::seconds HEARTBEAT_SILENCE{30};
    static constexpr std::chrono::milliseconds CHECK_CONNECTION_WAIT_MS{5000};
    static constexpr std::chrono::milliseconds CHECK_CONNECTION_POLL_MS{100};
    // A batch entry's length field has 3 bytes, so no entry may be this long or longer.
    static constexpr std::size_t BATCH_ENTRY_LIMIT_BYTES = std::size_t{1} << 24;

    struct Options {
        // Times the pacing, the heartbeat, the connection check, the opening limit and the pong
        // wait; null means Clock::Default().
        std::shared_ptr<Clock> clock;
        // Handed to the WebSocket client (CA settings for wss); its clock defaults to `clock`.
        WebSocketClientOptions webSocket;
        // Makes the wrapper for Connect; null picks it by BrivoConfig::WebSocketImplementation.
        std::function<std::shared_ptr<WebSocketWrapper>()> wrapperFactory;
    };

    static std::shared_ptr<WebSocketTransport> Create(Options options = {});
    ~WebSocketTransport() override;

    // Connects to BrivoConfig::GetWebSocketUrl() on a pool task; returns at once.
    void Connect() override;
    void Disconnect() override;
    bool Started() const override;
    bool Connected() const override;

    // Queues one message for the send task (started by the first message).
    void SendMessage(BrivoObjectPtr message);
    // Queues a list of messages that leaves as one batch frame.
    void SendBatch(std::vector<BrivoObjectPtr> messages);
    // Login state: becoming true starts the heartbeat; the connection check runs only while true.
    void SetLoggedIn(bool value);
    bool LoggedIn() const { return _loggedIn.load(); }
    // True while the connection check waits for a pong.
    bool BadConnection() const { return badConnection_.load(); }

    struct Private;
    WebSocketTransport(const Private&, Options options);

private:
    using MessageQueue = ConcurrentQueue<BrivoObjectPtr>;
    using BatchQueue = ConcurrentQueue<std::vector<BrivoObjectPtr>>;

    std::shared_ptr<WebSocketWrapper> CreateWrapper() const;
    std::shared_ptr<WebSocketWrapper> CurrentWrapper() const;

    // Wrapper events.
    void OnWebSocketConnected();
    void OnWebSocketClosed();
    void ProcessWebSocketMessage(std::vector<std::uint8_t> raw_data);

    // Receiving, on the strand.
    void ProcessMessage(const std::vector<std::uint8_t>& raw_data);

    // Sending.
    void StartSendTaskLocked();
    static void SendTask(const std::weak_ptr<WebSocketTransport>& weak, const CancellationToken& token,
                         const std::shared_ptr<MessageQueue>& queue, const std::shared_ptr<Clock>& clock);
    void DoSendRequest(const BrivoObjectPtr& message);
    void DoSendBatch(const std::vector<BrivoObjectPtr>& messages);
    std::vector<std::uint8_t> SerializeMessage(const BrivoObjectPtr& message);
    void StopSendTask();
    void OnSendTaskFailed(const std::shared_ptr<CancellationSource>& task, std::exception_ptr error);

    // Heartbeat.
    void StartHeartbeat();
    static void HeartbeatTask(const std::weak_ptr<WebSocketTransport>& weak, const CancellationToken& token,
                              const std::shared_ptr<Clock>& clock);
    void HeartbeatPing(const std::shared_ptr<WebSocketWrapper>& wrapper);
    void ResetHeartbeatTimer();
    void StopHeartbeat();
    std::int64_t UtcTicks() const;

    // Connection check.
    void StartCheckConnection();
    static void CheckConnectionTask(const std::weak_ptr<WebSocketTransport>& weak, const CancellationToken& token,
                                    const std::shared_ptr<Clock>& clock);
    void OnCheckPong(bool pong, const CancellationToken& token);
    void OnDisconnectDetected();
    void StopCheckConnection();

    // Callback gate: the three client callbacks pass through here.
    bool Admitted() const;
    void RaiseOpened();
    bool ClaimClose(bool& everOpened);
    void RaiseMessage(const BrivoObjectPtr& message);

    const Options options_;
    const std::shared_ptr<Clock> clock_;

    // Held around single sends, SendBatch's enqueue, Disconnect, and every field below it.
    mutable std::mutex _lock;
    std::shared_ptr<WebSocketWrapper> _webSocket;
    std::shared_ptr<MessageQueue> _sendMessages;
    std::shared_ptr<BatchQueue> _batchMessages;
    std::shared_ptr<CancellationSource> mSendTaskCancellation;
    std::shared_ptr<CancellationSource> mHeartbeatCancellation;
    std::shared_ptr<CancellationSource> mCheckConnectionCancellation;
    std::optional<Clock::TimePoint> _pingStopwatch;

    std::atomic<bool> _heartbeatEnabled{true};
    std::atomic<bool> _connected{false};
    std::atomic<bool> _loggedIn{false};
    std::atomic<bool> badConnection_{false};
    std::atomic<std::int64_t> mHeartbeatTriggerTicks{0};

    // Connect holds the gate while it runs, so no callback starts before it returns.
    mutable std::mutex gateMutex_;
    bool detached_ = false;
    bool closeReported_ = false;

    // Decodes the frames in arrival order. Disconnect shuts it down, dropping the frames that
    // still wait.
    Strand strand_;
};

}  // namespace Corvel::Brivo
