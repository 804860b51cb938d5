/*
 * Carries numbered requests to a game server and turns the decoded messages that come back into
 * events. Connect starts a UDP or a WebSocket transport, SendRequest stamps a copy of the record
 * and passes it to the connected one, and ProcessMessage settles login state before it raises
 * MessageReceived. Each disconnect raises a generation counter, and the open, close and message
 * callbacks compare theirs with it, so late news from an ended link is dropped. The shared state
 * is read and changed under mutex_ in short blocks that end before a transport connects, sends or
 * disconnects and before handlers run, since those paths lock it again. A pool task watches for
 * unanswered requests and shares only a MonitorRun and the clock with the client.
 */
#include "backend/transport/BrivoClient.h"

#include "backend/record/DebugLogger.h"
#include "backend/record/ExceptionText.h"
#include "backend/transport/BrivoConfig.h"
#include "backend/transport/KcpTransport.h"
#include "platform/runtime/Delay.h"
#include "platform/runtime/WorkerPool.h"

#include <exception>
#include <utility>

namespace Corvel::Brivo {

namespace {

std::string ErrorText(const std::exception_ptr& error) { return ExceptionText(error, "unknown error"); }

// The cast drops fractions of a millisecond, so a wait of 3000.9 ms becomes 3000 and does not yet
// count as more than RESPONSE_TIMEOUT_MS.
std::int64_t Milliseconds(Clock::TimePoint::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

// The record stored under "data" when it is one; otherwise a new record takes its place.
BrivoObjectPtr OwnData(BrivoObject& envelope) {
    BrivoObjectPtr data = envelope.SafeGetValue<BrivoObjectPtr>("data", nullptr);
    // The copy goes back into the envelope, so keys set through the returned pointer are sent with
    // the request while the caller's own record keeps its contents.
    data = data ? BrivoObject::CopyOf(*data) : BrivoObject::Create();
    envelope.Set("data", data);
    return data;
}

}  // namespace

// Defined only here: make_shared needs a public constructor, and code that sees just the header
// cannot build the Private argument, so clients come from Create. weak_from_this depends on that
// shared ownership.
struct BrivoClient::Private {};

std::shared_ptr<BrivoClient> BrivoClient::Create() { return Create(Options{}); }

std::shared_ptr<BrivoClient> BrivoClient::Create(Options options) {
    return std::make_shared<BrivoClient>(Private{}, std::move(options));
}

// The parameter has been moved from by the time clock_ is set, so the clock is read from options_.
// This relies on options_ being declared before clock_ in the class, because members are
// initialized in declaration order.
BrivoClient::BrivoClient(const Private&, Options options)
    : options_(std::move(options)), clock_(options_.clock ? options_.clock : Clock::Default()) {}

// Ends the monitor run first, then takes both transports out under the lock and disconnects them
// outside it.
BrivoClient::~BrivoClient() {
    // The callbacks hold weak references, which are already gone: nothing is raised from here.
    StopResponseMonitoring();
    std::shared_ptr<ClientTransport> kcp;
    std::shared_ptr<ClientTransport> webSocket;
    {
        std::lock_guard lock(mutex_);
        ++generation_;
        kcp = std::move(_kcp);
        webSocket = std::move(_webSocket);
    }
    if (kcp) kcp->Base().Disconnect();
    if (webSocket) webSocket->Base().Disconnect();
}

// ---------------------------------------------------------------- state

std::shared_ptr<ClientTransport> BrivoClient::CurrentKcp() const {
    // Returns a counted reference, so the caller can use the transport without holding mutex_, and
    // the object stays alive even if a disconnect takes it out of the member meanwhile.
    std::lock_guard lock(mutex_);
    return _kcp;
}

std::shared_ptr<ClientTransport> BrivoClient::CurrentWebSocket() const {
    std::lock_guard lock(mutex_);
    return _webSocket;
}

bool BrivoClient::UdpClientConnected() const {
    auto kcp = CurrentKcp();
    return kcp && kcp->Base().Connected();
}

bool BrivoClient::WebSocketConnected() const {
    auto webSocket = CurrentWebSocket();
    return webSocket && webSocket->Base().Connected();
}

bool BrivoClient::Connected() const { return UdpClientConnected() || WebSocketConnected(); }

// The flag alone is not enough: it stays set until DisconnectInternal clears it, while the
// transport may already report that it is down. In that gap this returns false.
bool BrivoClient::LoggedIn() const { return _loggedIn.load() && Connected(); }

std::string BrivoClient::ConnectionId() const {
    std::lock_guard lock(mutex_);
    return connectionId_;
}

Analytics::TimeSpan BrivoClient::ServerReaction() const {
    std::lock_guard lock(mutex_);
    return serverReaction_;
}

// ---------------------------------------------------------------- connecting

void BrivoClient::Connect() {
    Dispatcher& main = options_.mainThread ? *options_.mainThread : Dispatcher::Main();
    // Decided afresh on each Connect. A later call from another thread stores null, and
    // RunInMainThread then runs handlers directly on whichever thread raises them.
    _mainThreadScheduler.store(main.IsMainThread() ? &main : nullptr);
    if (BrivoConfig::CheckUdpAvailable()) {
        ConnectUdpClient();
    } else {
        ConnectWebSocket();
    }
}

void BrivoClient::ConnectUdpClient() {
    std::shared_ptr<ClientTransport> kcp;
    {
        std::lock_guard lock(mutex_);
        // The UDP transport is made once and reused, so its handlers are set once and cannot carry
        // the generation of a single attempt. They compare kcpGeneration_ instead, which is set
        // before each connect. The factory runs with mutex_ held and must not call back into the
        // client.
        if (!_kcp) {
            _kcp = options_.kcpFactory
                       ? options_.kcpFactory()
                       : std::make_shared<KcpSide<KcpTransport>>(KcpTransport::Create());
            if (!_kcp) return;
            // The client owns the transport, so a shared reference in its handlers would form a
            // cycle and the destructor would never run.
            std::weak_ptr<BrivoClient> weak = weak_from_this();
            Transport& base = _kcp->Base();
            base.ConnectionOpenedHandler = [weak] {
                if (auto self = weak.lock()) self->OnUdpOpened();
            };
            base.ConnectionClosedHandler = [weak] {
                if (auto self = weak.lock()) self->OnUdpClosed();
            };
            base.MessageReceivedHandler = [weak](BrivoObjectPtr message) {
                if (auto self = weak.lock()) self->OnUdpMessage(message);
            };
            base.MessageSentHandler = [weak](const BrivoObjectPtr& message) {
                if (auto self = weak.lock()) self->OnMessageSent(message);
            };
        }
        kcp = _kcp;
    }
    // A repeated Connect during a running attempt stops here and leaves its generation and its
    // stopwatch as they are.
    if (kcp->Base().Started()) return;
    {
        std::lock_guard lock(mutex_);
        // Must be set before the transport connects, or OnUdpOpened and OnUdpMessage would take
        // this attempt's callbacks for those of an older one. Before the first attempt the values
        // are 0 and 1, which never match.
        kcpGeneration_ = generation_;
        _connectionStopwatch = Stopwatch{};
        _connectionStopwatch.Restart(clock_->Now());
    }
    kcp->Base().Connect();
}

void BrivoClient::OnUdpOpened() {
    Analytics::TimeSpan elapsed{};
    {
        std::lock_guard lock(mutex_);
        if (kcpGeneration_ != generation_) return;
        // Only reads the running stopwatch. OnConnected stops it afterwards and reports the
        // overall connection time from the same start.
        if (_connectionStopwatch.start) elapsed = _connectionStopwatch.Elapsed(clock_->Now());
    }
    Analytics::SetUdpConnectionTime(elapsed);
    OnConnected();
}

void BrivoClient::OnUdpClosed() {
    std::uint64_t generation = 0;
    std::shared_ptr<ClientTransport> kcp;
    {
        std::lock_guard lock(mutex_);
        // Also the close that the KCP transport reports from inside the client's own disconnect.
        if (kcpGeneration_ != generation_) return;
        // Kept from before the handlers run. If a UdpConnectionFailed handler calls Disconnect,
        // generation_ goes from 1 to 2, and both the disconnect and the fallback below, which
        // still carry 1, do nothing.
        generation = generation_;
        kcp = _kcp;
    }
    // Read before the event, because a handler may disconnect or reconnect the transport. The
    // answer chooses between ending the session and falling back to the WebSocket.
    const bool established = kcp && kcp->ConnectionEstablished();
    if (!UdpConnectionFailed.Empty()) {
        RunInMainThread([this] {
            try {
                UdpConnectionFailed.Raise();
            } catch (...) {
                // No guard of its own: the delivery ends and the client goes on.
            }
        });
    }
    if (established) {
        DisconnectInternal(true, generation);
    } else {
        ConnectWebSocket(generation);
    }
}

void BrivoClient::OnUdpMessage(const BrivoObjectPtr& message) {
    {
        std::lock_guard lock(mutex_);
        if (kcpGeneration_ != generation_) return;
    }
    ProcessMessage(message);
}

// Opens a WebSocket under a new generation. For a fallback from UDP generation 1,
// DisconnectInternal moves the client to 2, the new transport's callbacks carry 2, and
// kcpGeneration_ stays at 1, so anything the UDP side still reports is ignored.
void BrivoClient::ConnectWebSocket(std::optional<std::uint64_t> generation) {
    {
        std::lock_guard lock(mutex_);
        if (generation && *generation != generation_) return;
    }
    if (auto existing = CurrentWebSocket(); existing && existing->Base().Started()) return;

    // Clears what is left of an earlier link without raising ConnectionClosed, since the session
    // is only changing transports. An empty result means that another disconnect came first, and
    // this attempt is given up.
    std::optional<std::uint64_t> current = DisconnectInternal(false, generation);
    if (!current) return;

    std::shared_ptr<ClientTransport> webSocket =
        options_.webSocketFactory
            ? options_.webSocketFactory()
            : std::make_shared<WebSocketSide<WebSocketTransport>>(WebSocketTransport::Create(options_.webSocket));
    if (!webSocket) return;
    // Every WebSocket attempt has its own transport, so its generation can be captured by value in
    // the handlers.
    const std::uint64_t mine = *current;
    std::weak_ptr<BrivoClient> weak = weak_from_this();
    Transport& base = webSocket->Base();
    base.ConnectionOpenedHandler = [weak, mine] {
        if (auto self = weak.lock()) self->OnWebSocketOpened(mine);
    };
    base.ConnectionClosedHandler = [weak, mine] {
        if (auto self = weak.lock()) self->DisconnectInternal(true, mine);
    };
    base.MessageReceivedHandler = [weak, mine](BrivoObjectPtr message) {
        if (auto self = weak.lock()) self->OnWebSocketMessage(mine, message);
    };
    // Needs no generation: request numbers go on counting across connections, so a late report
    // from an ended link does not match a request of a newer one.
    base.MessageSentHandler = [weak](const BrivoObjectPtr& message) {
        if (auto self = weak.lock()) self->OnMessageSent(message);
    };
    {
        std::lock_guard lock(mutex_);
        // A disconnect that came while the transport was being made wins.
        if (generation_ != mine) return;
        _webSocket = webSocket;
        // Starts from zero for this attempt, so after a fallback the reported connection time does
        // not include the failed UDP attempt.
        _connectionStopwatch = Stopwatch{};
        _connectionStopwatch.Restart(clock_->Now());
    }
    base.Connect();
}

void BrivoClient::OnWebSocketOpened(std::uint64_t generation) {
    {
        std::lock_guard lock(mutex_);
        if (generation != generation_) return;
    }
    OnConnected();
}

// The check has its own block because ProcessMessage locks mutex_ again, and a std::mutex must not
// be locked twice by one thread.
void BrivoClient::OnWebSocketMessage(std::uint64_t generation, const BrivoObjectPtr& message) {
    {
        std::lock_guard lock(mutex_);
        if (generation != generation_) return;
    }
    ProcessMessage(message);
}

void BrivoClient::OnConnected() {
    Analytics::TimeSpan elapsed{};
    {
        std::lock_guard lock(mutex_);
        if (_connectionStopwatch.start) {
            // Stopping freezes the elapsed time. Without a started stopwatch the reported time is
            // zero.
            _connectionStopwatch.Stop(clock_->Now());
            elapsed = _connectionStopwatch.elapsed;
        }
    }
    Analytics::SetConnectionEstablishmentTime(elapsed);
    if (ConnectionOpened.Empty()) return;
    RunInMainThread([this] {
        RaiseGuarded([this] { ConnectionOpened.Raise(); }, "[BrivoClient] ConnectionOpened invocation error: ",
                     "ConnectionOpened invocation error");
    });
}

// With no generation the disconnect is unconditional: it starts a new generation and, when
// raise_event is set, raises ConnectionClosed even if nothing was connected.
void BrivoClient::Disconnect(bool raise_event) { DisconnectInternal(raise_event, std::nullopt); }

// The single way to end a connection while the client lives. The order matters: state is cleared
// under the lock, then the monitor and the transports are stopped, and ConnectionClosed comes
// last, so its handlers already see a logged-out client with no connection id.
std::optional<std::uint64_t> BrivoClient::DisconnectInternal(bool raise_event,
                                                             std::optional<std::uint64_t> generation) {
    std::shared_ptr<ClientTransport> kcp;
    std::shared_ptr<ClientTransport> webSocket;
    std::uint64_t started = 0;
    {
        std::lock_guard lock(mutex_);
        // A transport's close of a connection that is already over (or being ended) is not a
        // second close: one Disconnect(true) gives exactly one ConnectionClosed.
        if (generation && *generation != generation_) return std::nullopt;
        // Raised before the transports are told to disconnect, so a close they report in response
        // carries an older generation and cannot come back in here.
        started = ++generation_;
        _loggedIn.store(false);
        connectionId_.clear();
        _connectionStopwatch.Stop(clock_->Now());
        kcp = _kcp;
        // The move leaves the member null, so the next WebSocket attempt builds a new transport.
        webSocket = std::move(_webSocket);
    }
    Analytics::SetPingTime(Analytics::TimeSpan::zero());
    StopResponseMonitoring();
    if (kcp) kcp->Base().Disconnect();  // kept for later connects
    if (webSocket) webSocket->Base().Disconnect();
    if (raise_event) RaiseConnectionClosedEvent();
    return started;
}

void BrivoClient::RaiseConnectionClosedEvent() {
    if (ConnectionClosed.Empty()) return;
    RunInMainThread([this] {
        RaiseGuarded([this] { ConnectionClosed.Raise(); }, "[BrivoClient] ConnectionClosed invocation error: ",
                     "ConnectionClosed invocation error");
    });
}

// ---------------------------------------------------------------- main thread

void BrivoClient::RunInMainThread(const std::function<void()>& action) {
    // Handlers may block or call back into the client, so no caller holds mutex_ here. Because the
    // call returns only after the action has run or been dropped, the actions may capture the
    // caller's locals by reference.
    Dispatcher* main = _mainThreadScheduler.load();
    if (!main) {
        action();
        return;
    }
    // False only when the main queue is shut down: the event is dropped with it.
    main->RunSync(action);
}

// Keeps a handler's exception from reaching the transport thread or the rest of the caller. The
// properties callback runs only after a failure, so a normal delivery does not build the extra
// record.
void BrivoClient::RaiseGuarded(const std::function<void()>& raise, const std::string& logPrefix,
                               const std::string& errorName, const std::function<BrivoObjectPtr()>& properties) {
    try {
        raise();
    } catch (...) {
        std::exception_ptr error = std::current_exception();
        DebugLogger::LogError(logPrefix + ErrorText(error));
        Analytics::TrackError(errorName, error, properties ? properties() : nullptr);
    }
}

// ---------------------------------------------------------------- sending

int BrivoClient::SendRequest(const std::string& message_type, const BrivoObjectPtr& data) {
    if (!Connected()) return 0;
    auto message = BrivoObject::Create({{"t", message_type}});
    if (data) message->Set("data", data);
    return SendRequest(message);
}

// The first request of a new client gets number 1. Sent while logged out as a record with only
// "t", it leaves with "id" 1 and a new "data" that holds "ckey".
int BrivoClient::SendRequest(const BrivoObjectPtr& message) {
    // Tested before the counter moves, so a refused call returns 0 and uses up no number.
    if (!message || !Connected()) return 0;
    const int request_id = ++mRequestId;
    BrivoObjectPtr envelope = BrivoObject::CopyOf(*message);
    envelope->Set("id", request_id);

    BrivoObjectPtr data;
    if (!LoggedIn()) {
        data = OwnData(*envelope);
        data->Set("ckey", BrivoConfig::ClientKey());
    }
    if (std::optional<std::string> debugId = BrivoConfig::DebugId()) {
        // Reuses the copy made for "ckey" if there is one. While logged in with no debug id,
        // neither branch runs and "data" goes out as the caller gave it.
        if (!data) data = OwnData(*envelope);
        data->Set("debugID", *debugId);
    }

    if (_batchMode) {
        _batchedRequests.Enqueue(envelope);
        if (_batchedRequests.Size() >= BATCH_SIZE) FlushBatchedRequests();
    } else {
        DoSendRequest(envelope, request_id);
    }
    return request_id;
}

void BrivoClient::DoSendRequest(const BrivoObjectPtr& message, int request_id) {
    if (!message || !Connected()) return;
    if (DebugLogger::IsEnabled) {
        DebugLogger::Log("[BrivoClient] SendRequest - " + DebugLogger::MessageText(message, DebugLogger::JsonForm::Own));
    }
    const std::string message_type = message->SafeGetString("t", "");

    // UDP has priority, and the WebSocket is used only when UDP is not connected, so a request
    // goes out on one transport at most.
    if (auto kcp = CurrentKcp(); kcp && kcp->Base().Connected()) {
        kcp->Send(message);
    } else if (auto webSocket = CurrentWebSocket(); webSocket && webSocket->Base().Connected()) {
        webSocket->Send(message);
    }
    {
        std::lock_guard lock(mutex_);
        // Restarted by every request, so the reaction counts from the latest one: with requests at
        // 100 and 150 ms and a message at 200 ms it is 50 ms.
        _serverReactionStopwatch.Restart(clock_->Now());
    }
    AddResponseMonitoringItem(request_id, message_type);
}

void BrivoClient::FlushBatchedRequests() {
    if (_batchedRequests.Empty()) return;
    // Held until the batch is handed over, so one flush at a time drains the queue. A flush that
    // finds it already drained passes an empty list, which DoSendBatch ignores.
    std::lock_guard batch(_batchLock);
    std::vector<BrivoObjectPtr> messages;
    messages.reserve(BATCH_SIZE);
    while (auto message = _batchedRequests.TryDequeue()) messages.push_back(std::move(*message));
    DoSendBatch(std::move(messages));
}

void BrivoClient::DoSendBatch(std::vector<BrivoObjectPtr> messages) {
    if (messages.empty() || !Connected()) return;
    DebugLogger::Log("[BrivoClient] DoSendBatch - " + std::to_string(messages.size()) + " items");
    if (auto kcp = CurrentKcp(); kcp && kcp->Base().Connected()) {
        kcp->SendBatch(std::move(messages));
    } else if (auto webSocket = CurrentWebSocket(); webSocket && webSocket->Base().Connected()) {
        webSocket->SendBatch(std::move(messages));
    }
}

// ---------------------------------------------------------------- receiving

void BrivoClient::ProcessMessage(const BrivoObjectPtr& message) {
    if (!message) return;
    {
        std::lock_guard lock(mutex_);
        if (_serverReactionStopwatch.start) {
            // Any message stops the watch, a push included. Later ones find it stopped and leave
            // the value alone until another request restarts it.
            _serverReactionStopwatch.Stop(clock_->Now());
            serverReaction_ = _serverReactionStopwatch.elapsed;
        }
    }
    const std::string message_type = message->SafeGetString("t", "");
    const std::string error_code = message->SafeGetString("errorCode", "");
    // A message without an id gets 0. Numbering starts at 1, so such a push does not match a
    // waiting request.
    const int request_id = message->SafeGetValue<std::int32_t>("id", 0);
    const BrivoObjectPtr data = message->SafeGetValue<BrivoObjectPtr>("data", nullptr);

    // Done before any handler, because a worker waits for the main thread to run them, and an
    // answered request could otherwise pass the timeout in the meantime.
    RemoveResponseMonitoringItem(request_id, message_type);

    if (DebugLogger::IsEnabled) {
        DebugLogger::Log("[BrivoClient] [" + ConnectionId() + "] ProcessMessage - " + std::to_string(request_id) +
                         " - " + message_type + " " + error_code + " " +
                         (data ? DebugLogger::MessageText(data, DebugLogger::JsonForm::Standard) : std::string()));
    }

    // Only a reply that arrives while logged out changes the login state. A further login reply is
    // just passed on to MessageReceived.
    if (!_loggedIn.load() && message_type == LOGIN_MESSAGE_TYPE) {
        if (error_code == "ok" || error_code == "alreadyLoggedIn") {
            DebugLogger::Log("[BrivoClient] [" + ConnectionId() + "] ProcessMessage - Login Succeeded");
            // Set before LoginSucceeded is raised, as is the connection id, so a request sent from
            // that callback no longer gets "ckey" and ConnectionId() already returns the new
            // value.
            _loggedIn.store(true);
            // Null when the login came over UDP, in which case there is no WebSocket to tell.
            if (auto webSocket = CurrentWebSocket()) webSocket->SetLoggedIn(true);
            {
                std::lock_guard lock(mutex_);
                connectionId_ = data ? data->SafeGetString("connectionID", "") : std::string();
            }
            if (LoginSucceeded) {
                RunInMainThread([this] {
                    RaiseGuarded([this] { LoginSucceeded(); },
                                 "[BrivoClient] [" + ConnectionId() + "] ProcessMessage - LoginSucceeded invocation error: ",
                                 "LoginSucceeded invocation error");
                });
            }
        } else {
            DebugLogger::Log("[BrivoClient] [" + ConnectionId() + "] ProcessMessage - Login Failed");
            if (LoginFailed) {
                RunInMainThread([this, &error_code] {
                    RaiseGuarded([this, &error_code] { LoginFailed(error_code); },
                                 "[BrivoClient] [" + ConnectionId() + "] ProcessMessage - LoginFailed invocation error: ",
                                 "LoginFailed invocation error");
                });
            }
        }
    }

    if (MessageReceived.Empty()) {
        DebugLogger::Log("[BrivoClient] [" + ConnectionId() + "] ProcessMessage - no MessageReceived listeners");
        return;
    }
    RunInMainThread([&] {
        RaiseGuarded([&] { MessageReceived.Raise(message_type, error_code, data, request_id); },
                     "[BrivoClient] [" + ConnectionId() + "] ProcessMessage - MessageReceived invocation error: ",
                     "MessageReceived invocation error", [&] {
                         return BrivoObject::Create({{"messageType", message_type}, {"errorCode", error_code}});
                     });
    });
}

// ---------------------------------------------------------------- response monitoring

void BrivoClient::AddResponseMonitoringItem(int request_id, const std::string& message_type) {
    if (message_type == LOGIN_MESSAGE_TYPE) return;
    std::shared_ptr<MonitorRun> run;
    std::int64_t time = 0;
    {
        std::lock_guard lock(mutex_);
        const Clock::TimePoint now = clock_->Now();
        // Set once and kept across disconnects. Times in the map and in the loop are both counted
        // from this origin, so they can be compared directly.
        if (!_responseMonitoringStopwatch) _responseMonitoringStopwatch = now;
        run = monitorRun_ ? monitorRun_ : StartResponseMonitoringLocked();
        time = Milliseconds(now - *_responseMonitoringStopwatch);
    }
    // Done outside mutex_ on the map of the run fetched above. If a disconnect comes in between,
    // the entry lands in the cancelled run and not in its successor.
    run->items.Set(request_id, ResponseMonitoringItem{time, message_type});
}

void BrivoClient::OnMessageSent(const BrivoObjectPtr& message) {
    // The reply is awaited from when the request left for the socket, not from when a queue took it.
    const int request_id = message ? message->SafeGetValue<std::int32_t>("id", 0) : 0;
    // A message without a request number has no entry whose time could be moved.
    if (request_id == 0) return;
    std::shared_ptr<MonitorRun> run;
    std::int64_t time = 0;
    {
        std::lock_guard lock(mutex_);
        if (!monitorRun_ || !_responseMonitoringStopwatch) return;
        run = monitorRun_;
        time = Milliseconds(clock_->Now() - *_responseMonitoringStopwatch);
    }
    // A request added at 500 ms that leaves for the socket at 2000 ms is then overdue after 5000
    // ms instead of after 3500 ms.
    run->items.TryUpdate(request_id, [time](ResponseMonitoringItem& item) { item.time = time; });
}

void BrivoClient::RemoveResponseMonitoringItem(int request_id, const std::string& message_type) {
    try {
        std::shared_ptr<MonitorRun> run;
        {
            std::lock_guard lock(mutex_);
            run = monitorRun_;
        }
        if (!run) return;
        // The entry goes even when the type is wrong, because the number has been answered. For
        // example, a "b" reply to request 7 of type "a" is reported as a mismatch and not as a
        // missing response later.
        std::optional<ResponseMonitoringItem> item = run->items.TryRemove(request_id);
        if (item && item->message_type != message_type) {
            Analytics::TrackEvent("Wrong response type", BrivoObject::Create({{"request_id", request_id},
                                                                              {"request_type", item->message_type},
                                                                              {"response_type", message_type}}));
        }
    } catch (...) {
        // A failing report must not stop the message.
    }
}

// The caller must hold mutex_ and must have set _responseMonitoringStopwatch, which is
// dereferenced here.
std::shared_ptr<BrivoClient::MonitorRun> BrivoClient::StartResponseMonitoringLocked() {
    auto run = std::make_shared<MonitorRun>();
    run->stopwatchStart = *_responseMonitoringStopwatch;
    monitorRun_ = run;
    std::shared_ptr<Clock> clock = clock_;
    // The task captures the run and the clock but not the client, so the loop does not keep the
    // client alive, and the destructor can run and cancel it.
    WorkerPool::Shared().Run([run, clock] { ResponseMonitoring(run, clock); });
    return run;
}

void BrivoClient::StopResponseMonitoring() {
    std::shared_ptr<MonitorRun> run;
    {
        std::lock_guard lock(mutex_);
        // Taking the run out lets one caller stop it, while a second finds null and returns. The
        // next monitored request starts a new run with an empty map.
        run = std::move(monitorRun_);
    }
    if (!run) return;
    // Emptied before the cancel, so a scan already in progress fails at TryRemove and reports
    // nothing for the forgotten requests.
    run->items.Clear();
    run->cancellation.Cancel();
}

// The scan is periodic, so a report comes some time after the limit. With scans near 3000 and 4000
// ms, a request sent at 400 ms has waited 2600 ms at the first and 3600 ms at the second, where it
// is reported.
void BrivoClient::ResponseMonitoring(const std::shared_ptr<MonitorRun>& run, const std::shared_ptr<Clock>& clock) {
    const CancellationToken token = run->cancellation.Token();
    for (;;) {
        if (token.IsCancelled()) {
            DebugLogger::Log("[BrivoClient] ResponseMonitoring - finish");
            return;
        }
        if (!Delay(*clock, RESPONSE_MONITORING_INTERVAL_MS, token)) return;
        // Uses the run's own copy of the start time, so the loop needs neither mutex_ nor the
        // client.
        const std::int64_t now = Milliseconds(clock->Now() - run->stopwatchStart);
        for (const auto& [request_id, item] : run->items.Items()) {
            // Taken out before the report, so that a late reply is no longer compared and a
            // request is reported once.
            if (now - item.time > RESPONSE_TIMEOUT_MS && run->items.TryRemove(request_id)) {
                Analytics::TrackEvent("Response not found", BrivoObject::Create({{"request_id", request_id},
                                                                                 {"message_type", item.message_type}}));
            }
        }
    }
}

}  // namespace Corvel::Brivo
