#pragma once
// BrivoClient: the request/response client over one connection to the game server.
//
// Envelope. Every request, reply and push is one record {"t": type, "id": request number,
// "data": record (may be absent), "errorCode": result ("ok" is success), server to client}.
// The client numbers its requests from 1 for its whole life (reconnections go on counting) and
// adds inside "data": "ckey" = BrivoConfig::ClientKey() on every request sent while not logged in,
// and "debugID" = BrivoConfig::DebugId() on every request while a debug id is set. A request whose
// "data" is not a record gets a new record when one of these keys is added. The caller's records
// are not changed: the envelope and its data are copied before they are stamped, since the
// transport encodes them later on a worker.
//
// Transport. Connect tries KCP over UDP when BrivoConfig::CheckUdpAvailable(), else the
// WebSocket; a UDP attempt that closes before its handshake falls back to the WebSocket once, an
// established UDP link that closes disconnects the client. The client never reconnects by itself
// otherwise. Both transports come from factories (Options), so the KCP transport plugs in there;
// by default UDP leads to KcpTransport (on Clock::Default()).
//
// Login. The first "user.login" reply "ok" or "alreadyLoggedIn" while not logged in logs the
// client in, takes "connectionID" of its data as ConnectionId and tells the WebSocket transport
// (which starts its heartbeat); any other code raises LoginFailed and the client stays connected.
//
// Response monitor. Every request but "user.login" waits in a map for its reply. A loop on a pool
// task scans the map every RESPONSE_MONITORING_INTERVAL_MS on the client's clock and reports each
// request still unanswered more than RESPONSE_TIMEOUT_MS after it left for the socket (the
// transport's MessageSentHandler; until a transport reports it, from the request call), once, as the analytics
// event "Response not found" ("request_id", "message_type"); a reply whose type differs from its
// request's is reported as "Wrong response type" ("request_id", "request_type", "response_type").
// Disconnect forgets pending requests without a report.
//
// Logs. Requests and replies are logged (only while DebugLogger::IsEnabled) with the values of
// "ckey", "auth", "authInt" and "password" masked at any depth.
//
// Events, all raised on the main thread: the dispatcher that Connect captures when it is called on
// that dispatcher's thread (Options::mainThread, default Dispatcher::Main()); called elsewhere,
// the events run on the thread that raises them. A worker that raises an event waits until the
// main thread has run it (so a slow main thread slows the decoding of the next message); on the
// main thread it runs inline. The handlers of one event are called in subscription order; an
// exception ends that delivery, is logged and reported as the analytics error named after the
// event (UdpConnectionFailed: silently).
//   MessageReceived(type, errorCode, data, requestId)  every decoded message, after the login handling
//   ConnectionOpened()       the transport opened (UDP: after its handshake)
//   ConnectionClosed()       Disconnect(true): an explicit Disconnect(), a closed WebSocket, a
//                            closed UDP link that had been established; exactly once per close
//   UdpConnectionFailed()    the UDP link closed, before the fallback or the disconnect
//   LoginSucceeded / LoginFailed(errorCode)  plain callbacks; set them before Connect
//
// Threads: Connect, Disconnect and SendRequest are meant for the main thread; every member is
// safe from any thread. Transport callbacks come on worker threads; callbacks of a connection
// that has been disconnected or replaced are ignored. The client is held by shared_ptr (Create):
// transports and the monitor keep only weak references. Never call Disconnect, Connect or
// SendRequest while holding a lock that a main-thread handler of these events takes.

#include "backend/record/BrivoObject.h"
#include "backend/transport/Analytics.h"
#include "backend/transport/ClientTransport.h"
#include "backend/transport/WebSocketTransport.h"
#include "platform/runtime/CancellationToken.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ConcurrentMap.h"
#include "platform/runtime/ConcurrentQueue.h"
#include "platform/runtime/Dispatcher.h"
#include "platform/runtime/Event.h"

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

class BrivoClient : public std::enable_shared_from_this<BrivoClient> {
public:
    static constexpr std::int64_t RESPONSE_TIMEOUT_MS = 3000;
    static constexpr Clock::Duration RESPONSE_MONITORING_INTERVAL_MS{1000};
    // In batch mode the fifth queued request sends the batch.
    static constexpr std::size_t BATCH_SIZE = 5;
    static constexpr const char* LOGIN_MESSAGE_TYPE = "user.login";

    using MessageReceivedHandler =
        Event<const std::string& /*message_type*/, const std::string& /*error_code*/, const BrivoObjectPtr& /*data*/,
              int /*request_id*/>;
    using TransportFactory = std::function<std::shared_ptr<ClientTransport>()>;

    struct ResponseMonitoringItem {
        std::int64_t time = 0;  // ms on the monitor's stopwatch when the request left for the socket
        std::string message_type;
    };

    struct Options {
        // Times the stopwatches and the response monitor; null means Clock::Default().
        std::shared_ptr<Clock> clock;
        // The dispatcher Connect captures when it is called on its thread; null means Dispatcher::Main().
        Dispatcher* mainThread = nullptr;
        // Settings of the WebSocket transports that the default WebSocket factory makes (their own
        // clock defaults to Clock::Default(), not to `clock`).
        WebSocketTransport::Options webSocket;
        // Make a new WebSocket transport for every WebSocket attempt; null: WebSocketTransport.
        TransportFactory webSocketFactory;
        // Makes the one UDP transport of the client's life, at the first UDP attempt; null:
        // KcpTransport.
        TransportFactory kcpFactory;
    };

    struct Private;
    static std::shared_ptr<BrivoClient> Create();
    static std::shared_ptr<BrivoClient> Create(Options options);
    BrivoClient(const Private&, Options options);
    ~BrivoClient();
    BrivoClient(const BrivoClient&) = delete;
    BrivoClient& operator=(const BrivoClient&) = delete;

    // Starts a connection attempt and returns at once; the outcome arrives as ConnectionOpened,
    // ConnectionClosed or UdpConnectionFailed.
    void Connect();
    void Disconnect() { Disconnect(true); }
    // Ends the connection; with raise_event, ConnectionClosed follows on the main thread.
    void Disconnect(bool raise_event);

    // Builds the envelope ("data" only when data is not null) and sends it. The request number,
    // or 0 when not connected (no number is used up then).
    int SendRequest(const std::string& message_type, const BrivoObjectPtr& data);
    // Sends a prepared envelope (its "id" is replaced); the request number, or 0.
    int SendRequest(const BrivoObjectPtr& message);

    bool Connected() const;
    bool UdpClientConnected() const;
    bool WebSocketConnected() const;
    bool LoggedIn() const;
    std::string ConnectionId() const;
    // Time from the last sent request to the next received message.
    Analytics::TimeSpan ServerReaction() const;
    bool BatchMode() const { return _batchMode; }

    MessageReceivedHandler MessageReceived;
    Event<> ConnectionOpened;
    Event<> ConnectionClosed;
    Event<> UdpConnectionFailed;
    std::function<void()> LoginSucceeded;
    std::function<void(const std::string& error_code)> LoginFailed;

private:
    // A monotonic stopwatch on the client's clock.
    struct Stopwatch {
        std::optional<Clock::TimePoint> start;
        Clock::TimePoint::duration elapsed{};
        bool running = false;

        void Restart(Clock::TimePoint now) {
            start = now;
            running = true;
        }
        void Stop(Clock::TimePoint now) {
            if (running) elapsed = now - *start;
            running = false;
        }
        Clock::TimePoint::duration Elapsed(Clock::TimePoint now) const { return running ? now - *start : elapsed; }
    };
    // One run of the monitoring loop with its map; a new run starts with an empty map.
    struct MonitorRun {
        ConcurrentMap<int, ResponseMonitoringItem> items;
        CancellationSource cancellation;
        Clock::TimePoint stopwatchStart;
    };

    void ConnectUdpClient();
    // `generation`: only while no disconnect came since that generation (the UDP fallback).
    void ConnectWebSocket(std::optional<std::uint64_t> generation = std::nullopt);
    void OnConnected();
    void OnUdpOpened();
    void OnUdpClosed();
    void OnUdpMessage(const BrivoObjectPtr& message);
    void OnWebSocketOpened(std::uint64_t generation);
    void OnWebSocketMessage(std::uint64_t generation, const BrivoObjectPtr& message);
    // The generation the disconnect started, or nothing when `generation` was given and is over.
    std::optional<std::uint64_t> DisconnectInternal(bool raise_event, std::optional<std::uint64_t> generation);
    void RaiseConnectionClosedEvent();
    void RunInMainThread(const std::function<void()>& action);
    // Raises an event under its guard: an exception is logged and reported as `errorName`.
    void RaiseGuarded(const std::function<void()>& raise, const std::string& logPrefix, const std::string& errorName,
                      const std::function<BrivoObjectPtr()>& properties = nullptr);

    void DoSendRequest(const BrivoObjectPtr& message, int request_id);
    void FlushBatchedRequests();
    void DoSendBatch(std::vector<BrivoObjectPtr> messages);
    void ProcessMessage(const BrivoObjectPtr& message);

    void AddResponseMonitoringItem(int request_id, const std::string& message_type);
    void RemoveResponseMonitoringItem(int request_id, const std::string& message_type);
    // The transport handed the message to its socket: its monitored wait starts again from now.
    void OnMessageSent(const BrivoObjectPtr& message);
    std::shared_ptr<MonitorRun> StartResponseMonitoringLocked();
    void StopResponseMonitoring();
    static void ResponseMonitoring(const std::shared_ptr<MonitorRun>& run, const std::shared_ptr<Clock>& clock);

    std::shared_ptr<ClientTransport> CurrentKcp() const;
    std::shared_ptr<ClientTransport> CurrentWebSocket() const;

    const Options options_;
    const std::shared_ptr<Clock> clock_;

    std::atomic<Dispatcher*> _mainThreadScheduler{nullptr};
    // Changed only by SendRequest; atomic because the monitor and the logs may read it elsewhere.
    std::atomic<std::int32_t> mRequestId{0};
    std::atomic<bool> _loggedIn{false};
    const bool _batchMode = false;
    ConcurrentQueue<BrivoObjectPtr> _batchedRequests;
    std::mutex _batchLock;

    // Guards everything below. Never held while a transport or a handler is called.
    mutable std::mutex mutex_;
    std::shared_ptr<ClientTransport> _webSocket;
    std::shared_ptr<ClientTransport> _kcp;
    // Every disconnect starts a new generation; a transport callback of an older one is ignored.
    std::uint64_t generation_ = 1;
    std::uint64_t kcpGeneration_ = 0;  // the generation of the UDP attempt under way
    std::string connectionId_;
    Stopwatch _connectionStopwatch;
    Stopwatch _serverReactionStopwatch;
    Analytics::TimeSpan serverReaction_{};
    std::optional<Clock::TimePoint> _responseMonitoringStopwatch;
    std::shared_ptr<MonitorRun> monitorRun_;
};

}  // namespace Corvel::Brivo
