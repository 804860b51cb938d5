/*
 * Carries messages over a WebSocket wrapper and reports its events through handlers. Outgoing
 * messages wait in queues that a send task drains at a fixed interval; incoming frames pass
 * through strand_ to be decoded in order. A heartbeat pings after silence, and a connection check,
 * started when the send queue runs empty and stopped by incoming frames, detects a dead link. The
 * tasks hold weak references and cancellation tokens. _lock guards the wrapper, queues and
 * cancellation sources, while gateMutex_ guards detached_ and closeReported_, which decide whether
 * callbacks still pass. Disconnect is final: Connect does nothing afterwards.
 */
#include "backend/transport/WebSocketTransport.h"

#include "backend/record/DebugLogger.h"
#include "backend/record/ExceptionText.h"
#include "backend/record/InvariantNumber.h"
#include "backend/transport/Analytics.h"
#include "backend/transport/BrivoConfig.h"
#include "backend/transport/EventWebSocketWrapper.h"
#include "backend/transport/LoopWebSocketWrapper.h"
#include "platform/runtime/Delay.h"
#include "platform/runtime/WorkerPool.h"

#include <exception>
#include <stdexcept>

namespace Corvel::Brivo {

namespace {
constexpr std::string_view kProcessTag = "[BrivoClient] ProcessWebSocketMessage";
}  // namespace

namespace {
using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;  // 100 ns
}  // namespace

struct WebSocketTransport::Private {};

std::shared_ptr<WebSocketTransport> WebSocketTransport::Create(Options options) {
    auto transport = std::make_shared<WebSocketTransport>(Private{}, std::move(options));
    // The caller gets a reference counted apart from the ones its own tasks take for a moment:
    // when the caller's last one goes the link ends at once, on that thread, even while a task
    // still holds the object. Otherwise a drain task could hand over the next frame after the
    // client let go from inside a callback, merely because the I/O thread held a reference.
    WebSocketTransport* raw = transport.get();
    // The object already has an owner at this point, so weak_from_this stays tied to the inner
    // count. Tasks that lock such a weak pointer therefore do not prolong the caller's reference.
    return std::shared_ptr<WebSocketTransport>(raw, [keep = std::move(transport)](WebSocketTransport*) mutable {
        // Moved into a local so that the inner reference ends with this call. Left in the deleter,
        // it could live as long as the control block, which a caller's weak pointer can prolong.
        std::shared_ptr<WebSocketTransport> last = std::move(keep);
        last->Disconnect();
    });
}

WebSocketTransport::WebSocketTransport(const Private&, Options options)
    : options_([&] {
          // The order matters: the socket's clock falls back to the transport's, which must have
          // its own default by then.
          if (!options.clock) options.clock = Clock::Default();
          if (!options.webSocket.clock) options.webSocket.clock = options.clock;
          return std::move(options);
      }()),
      clock_(options_.clock) {}

// For an object from Create the deleter has already disconnected, and this second pass finds the
// wrapper and the cancellation sources null.
WebSocketTransport::~WebSocketTransport() { Disconnect(); }

// ---------------------------------------------------------------- connection

std::shared_ptr<WebSocketWrapper> WebSocketTransport::CreateWrapper() const {
    // A supplied factory wins over the configuration. Below it, a configured value other than
    // LoopClient leads to EventWebSocketWrapper.
    if (options_.wrapperFactory) return options_.wrapperFactory();
    if (BrivoConfig::WebSocketImplementation() == BrivoConfig::WebSocketImplementations::LoopClient) {
        LoopWebSocketWrapper::Options loop;
        loop.clock = options_.webSocket.clock;
        loop.socket = PlainWebSocketOptions{options_.webSocket.caFile, options_.webSocket.caPath,
                                            options_.webSocket.tcpNoDelay};
        return LoopWebSocketWrapper::Create(LoopWebSocketWrapper::RECEIVE_BUFFER_SIZE,
                                            LoopWebSocketWrapper::MESSAGE_BUFFER_SIZE, std::move(loop));
    }
    return EventWebSocketWrapper::Create(options_.webSocket);
}

// Returns a copy taken under _lock, so a caller can go on using the wrapper unlocked even if
// Disconnect removes it meanwhile.
std::shared_ptr<WebSocketWrapper> WebSocketTransport::CurrentWrapper() const {
    std::lock_guard lock(_lock);
    return _webSocket;
}

bool WebSocketTransport::Started() const { return CurrentWrapper() != nullptr; }

bool WebSocketTransport::Connected() const {
    auto wrapper = CurrentWrapper();
    return wrapper && wrapper->IsConnected();
}

void WebSocketTransport::Connect() {
    // Held to the end of Connect, so Disconnect cannot slip in between the detached_ check and the
    // storing of the wrapper: it comes either first, and Connect returns, or later, and finds the
    // wrapper to dispose. This takes gateMutex_ before _lock; taking them in the opposite order
    // elsewhere could deadlock.
    std::lock_guard gate(gateMutex_);
    if (detached_ || Started()) return;

    std::optional<std::string> url = BrivoConfig::GetWebSocketUrl();
    DebugLogger::Log("[BrivoClient] WebSocket Connect to " + url.value_or(""));

    std::weak_ptr<WebSocketTransport> weak = weak_from_this();
    // The failure goes through the pool because gateMutex_ is held here and ClaimClose needs it.
    // As the attempt never opened, OnWebSocketClosed also calls NextWebSocketUrl.
    if (!url) {
        // Nothing to connect to: the attempt fails like a socket that never opened.
        WorkerPool::Shared().Run([weak] {
            if (auto self = weak.lock()) self->OnWebSocketClosed();
        });
        return;
    }

    auto wrapper = CreateWrapper();
    // The transport owns the wrapper, so handlers that held the transport strongly would form a
    // cycle and neither would be freed.
    wrapper->OnConnectionOpened = [weak] {
        if (auto self = weak.lock()) self->OnWebSocketConnected();
    };
    wrapper->OnConnectionClosed = [weak] {
        if (auto self = weak.lock()) self->OnWebSocketClosed();
    };
    wrapper->ProcessMessage = [weak](std::vector<std::uint8_t> bytes) {
        if (auto self = weak.lock()) self->ProcessWebSocketMessage(std::move(bytes));
    };
    {
        // Stored before the connect task is posted, so even an early callback finds the wrapper
        // through CurrentWrapper.
        std::lock_guard lock(_lock);
        _webSocket = wrapper;
    }
    // The task holds the wrapper but not the transport, so a slow connect does not keep the
    // transport alive.
    WorkerPool::Shared().Run([wrapper, url = *url] {
        Analytics::SetConnectionUrl(url);
        wrapper->Connect(url);
    });
}

void WebSocketTransport::Disconnect() {
    {
        std::lock_guard gate(gateMutex_);
        // Set before anything is torn down: from here on Admitted and ClaimClose turn callbacks
        // away.
        detached_ = true;
    }
    _connected = false;
    _loggedIn = false;
    std::shared_ptr<WebSocketWrapper> wrapper;
    {
        std::lock_guard lock(_lock);
        // Cancelled before the pointer is dropped, because the running task holds its own
        // reference to the source and would not notice the reset.
        if (mSendTaskCancellation) mSendTaskCancellation->Cancel();
        mSendTaskCancellation.reset();
        _sendMessages.reset();
        if (mHeartbeatCancellation) mHeartbeatCancellation->Cancel();
        mHeartbeatCancellation.reset();
        if (mCheckConnectionCancellation) mCheckConnectionCancellation->Cancel();
        mCheckConnectionCancellation.reset();
        badConnection_ = false;
        // Moved out under _lock but disposed of after its release, so the wrapper is not shut down
        // while this lock is held.
        wrapper = std::move(_webSocket);
    }
    strand_.Shutdown();
    // Dispose detaches the handlers before it closes the socket, so nothing of it comes back.
    if (wrapper) wrapper->Dispose();
}

void WebSocketTransport::OnWebSocketConnected() {
    if (!Admitted()) return;
    DebugLogger::Log("[BrivoClient] OnWebSocketConnected");
    {
        std::lock_guard gate(gateMutex_);
        // Written under the gate, where ClaimClose reads it to tell a link that dropped from one
        // that never opened.
        _connected = true;
    }
    RaiseOpened();
}

void WebSocketTransport::OnWebSocketClosed() {
    bool everOpened = false;
    // Both the wrapper's close event and the connection check end up here; the claim lets the
    // first through and drops the second.
    if (!ClaimClose(everOpened)) return;
    DebugLogger::Log("[BrivoClient] OnWebSocketClosed");
    _loggedIn = false;
    // A link that opened and later dropped skips this call, so only an attempt that never opened
    // affects the choice of URL.
    if (!everOpened) BrivoConfig::NextWebSocketUrl();
    if (ConnectionClosedHandler) ConnectionClosedHandler();
}

void WebSocketTransport::SetLoggedIn(bool value) {
    // exchange returns the old value, so repeating the same state does nothing and a second login
    // report does not restart the heartbeat.
    if (_loggedIn.exchange(value) == value) return;
    if (value && _heartbeatEnabled) StartHeartbeat();
}

// ---------------------------------------------------------------- callback gate

bool WebSocketTransport::Admitted() const {
    // The gate is released before the caller acts on the answer, so the handlers run without it
    // and may call Disconnect, which takes the same mutex.
    std::lock_guard gate(gateMutex_);
    return !detached_ && !closeReported_;
}

void WebSocketTransport::RaiseOpened() {
    if (!Admitted()) return;
    if (ConnectionOpenedHandler) ConnectionOpenedHandler();
}

// Checks and sets closeReported_ in one locked step, so of two closes arriving together exactly
// one gets true. everOpened is written only in that case.
bool WebSocketTransport::ClaimClose(bool& everOpened) {
    std::lock_guard gate(gateMutex_);
    if (detached_ || closeReported_) return false;
    closeReported_ = true;
    // Read under the gate: a Disconnect racing with this close clears it only after the gate.
    everOpened = _connected;
    return true;
}

void WebSocketTransport::RaiseMessage(const BrivoObjectPtr& message) {
    if (!Admitted()) return;
    if (MessageReceivedHandler) MessageReceivedHandler(message);
}

// ---------------------------------------------------------------- receiving

void WebSocketTransport::ProcessWebSocketMessage(std::vector<std::uint8_t> raw_data) {
    // ProcessMessage reads bytes 0 and 1 without checking the size and relies on this test. A
    // frame of one byte stops here and does not end the connection check.
    if (raw_data.size() < 2) {
        LogUnusableFrameOnce(UnusableFrame::TooShort, kProcessTag,
                             "frame of " + std::to_string(raw_data.size()) + " bytes ignored");
        return;
    }
    if (!Admitted()) return;
    StopCheckConnection();  // any incoming frame proves the link alive
    // One strand decodes and hands over the frames in the order they came; a task per frame
    // would let a later frame overtake an earlier one.
    std::weak_ptr<WebSocketTransport> weak = weak_from_this();
    auto frame = std::make_shared<const std::vector<std::uint8_t>>(std::move(raw_data));
    // The weak pointer keeps queued frames from holding the transport alive; a frame whose
    // transport is gone is skipped.
    strand_.Post([weak, frame] {
        if (auto self = weak.lock()) self->ProcessMessage(*frame);
    });
}

void WebSocketTransport::ProcessMessage(const std::vector<std::uint8_t>& raw_data) {
    DebugLogger::Log("ProcessWebSocketMessage");
    const bool compressed = raw_data[0] == COMPRESSED_HEADER[0] && raw_data[1] == COMPRESSED_HEADER[1];
    std::span<const std::uint8_t> payload(raw_data);
    // A plain frame has no marker and is payload from its first byte. A compressed frame of 50
    // bytes leaves 48 to decode.
    if (compressed) payload = payload.subspan(2);
    BrivoObjectPtr message;
    const bool batch = raw_data[0] == BATCH_HEADER[0] && raw_data[1] == BATCH_HEADER[1];
    try {
        if (batch)
            LogUnusableFrameOnce(UnusableFrame::ServerBatch, kProcessTag,
                                 "batch frame from the server not unpacked (" + std::to_string(raw_data.size()) +
                                     " bytes)");
        else
            message = DecodeMessage(payload, compressed, kProcessTag);
    } catch (const std::exception& e) {
        // A frame that cannot be decoded neither moves the heartbeat nor reaches the handler. The
        // exception ends here.
        DebugLogger::Log(std::string("[BrivoClient] ProcessWebSocketMessage - frame dropped (") +
                         std::to_string(raw_data.size()) + " bytes): " + e.what());
        return;
    }
    // Before the hand-over: whoever sees the message also sees the heartbeat moved on.
    if (_heartbeatEnabled) ResetHeartbeatTimer();
    RaiseMessage(message);
}

// ---------------------------------------------------------------- sending

void WebSocketTransport::SendMessage(BrivoObjectPtr message) {
    if (!message) return;
    std::lock_guard lock(_lock);
    if (!_webSocket) return;  // not connected or already disconnected
    // A null queue means that no send task has been started since the last stop. Creating it and
    // enqueuing under one lock keeps StopSendTask from dropping the queue in between.
    if (!_sendMessages) StartSendTaskLocked();
    _sendMessages->Enqueue(std::move(message));
}

void WebSocketTransport::SendBatch(std::vector<BrivoObjectPtr> messages) {
    std::lock_guard lock(_lock);
    if (!_webSocket) return;
    // Unlike _sendMessages, this queue survives StopSendTask, so the next send task picks up the
    // batches still waiting.
    if (!_batchMessages) _batchMessages = std::make_shared<BatchQueue>();
    _batchMessages->Enqueue(std::move(messages));
    // Batches leave from the send task too.
    if (!_sendMessages) StartSendTaskLocked();
}

// The caller must hold _lock. Each task gets its own queue and cancellation source, so a cancelled
// task that is still finishing cannot take messages meant for its successor.
void WebSocketTransport::StartSendTaskLocked() {
    if (mSendTaskCancellation) mSendTaskCancellation->Cancel();
    auto queue = std::make_shared<MessageQueue>();
    auto task = std::make_shared<CancellationSource>();
    _sendMessages = queue;
    mSendTaskCancellation = task;
    std::weak_ptr<WebSocketTransport> weak = weak_from_this();
    WorkerPool::Shared().Run([weak, task, queue, clock = clock_] {
        try {
            SendTask(weak, task->Token(), queue, clock);
        } catch (...) {
            if (auto self = weak.lock()) self->OnSendTaskFailed(task, std::current_exception());
        }
    });
}

void WebSocketTransport::SendTask(const std::weak_ptr<WebSocketTransport>& weak, const CancellationToken& token,
                                  const std::shared_ptr<MessageQueue>& queue, const std::shared_ptr<Clock>& clock) {
    while (true) {
        {
            // The strong reference lives only inside this block. It is gone before the Delay
            // below, so the wait between two passes does not keep the transport alive.
            auto self = weak.lock();
            if (!self || token.IsCancelled()) return;
            auto wrapper = self->CurrentWrapper();
            if (!wrapper || !wrapper->IsConnected()) return;

            std::shared_ptr<BatchQueue> batches;
            {
                std::lock_guard lock(self->_lock);
                batches = self->_batchMessages;
            }
            if (batches) {
                // A pass sends at most one batch and then one message. With two batches and three
                // messages queued, the first two passes send one of each and the third sends the
                // last message.
                if (auto batch = batches->TryDequeue(); batch && !batch->empty()) self->DoSendBatch(*batch);
            }
            if (auto message = queue->TryDequeue()) self->DoSendRequest(*message);
        }
        if (!Delay(*clock, SEND_INTERVAL_MS, token)) return;
    }
}

void WebSocketTransport::DoSendRequest(const BrivoObjectPtr& message) {
    // Encoding and compression happen before _lock is taken, so they do not hold up threads that
    // are enqueuing.
    std::vector<std::uint8_t> frame = SerializeMessage(message);
    bool queueEmpty = false;
    bool sent = false;
    {
        std::lock_guard lock(_lock);
        if (_webSocket) {
            // Sent under _lock, so Disconnect cannot take the wrapper away between the check and
            // the call.
            _webSocket->SendRequest(frame);
            sent = true;
        }
        // The message was dequeued before this call, so an empty queue means it was the last one
        // waiting, and the link is then checked for a sign of life.
        queueEmpty = _sendMessages && _sendMessages->Empty();
    }
    // Called without _lock, because a handler that sends a follow-up message needs it. What it
    // enqueues no longer changes queueEmpty.
    if (sent && MessageSentHandler) MessageSentHandler(message);
    if (queueEmpty) StartCheckConnection();
}

std::vector<std::uint8_t> WebSocketTransport::SerializeMessage(const BrivoObjectPtr& message) {
    return WithEncodedMessage(*message, [this](std::span<const std::uint8_t> bytes) {
        const auto threshold = BrivoConfig::MinMessageBytesToCompress();
        // The threshold itself is included: with a minimum of 100 bytes, 99 go out plain and 100
        // are compressed. The size is made signed so that both sides compare as signed numbers.
        if (BrivoConfig::CompressionEnabled() && static_cast<std::int64_t>(bytes.size()) >= threshold) {
            DebugLogger::Log("[BrivoClient] compress message");
            std::vector<std::uint8_t> compressed = _messageCompressor.Compress(bytes);
            std::vector<std::uint8_t> frame;
            frame.reserve(compressed.size() + 2);
            frame.insert(frame.end(), std::begin(COMPRESSED_HEADER), std::end(COMPRESSED_HEADER));
            frame.insert(frame.end(), compressed.begin(), compressed.end());
            return frame;
        }
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    });
}

// Builds one frame from the two-byte batch header and, for each message, a three-byte length
// followed by its serialized frame, which may itself be compressed. Frames of 5 and 300 bytes give
// 2 + 8 + 303 = 313 bytes.
void WebSocketTransport::DoSendBatch(const std::vector<BrivoObjectPtr>& messages) {
    std::vector<std::vector<std::uint8_t>> frames;
    frames.reserve(messages.size());
    std::size_t length = 2;
    for (const auto& message : messages) {
        if (!message) continue;
        std::vector<std::uint8_t> frame = SerializeMessage(message);
        if (frame.size() >= BATCH_ENTRY_LIMIT_BYTES) {
            // Its length does not fit the 3-byte field; writing it would corrupt the batch.
            DebugLogger::Log("[BrivoClient] DoSendBatch - message of " + std::to_string(frame.size()) +
                             " bytes left out: too long for a batch");
            continue;
        }
        length += frame.size() + 3;
        frames.push_back(std::move(frame));
    }
    // When every message was null or too long, nothing is sent rather than a bare header.
    if (frames.empty()) return;

    std::vector<std::uint8_t> batch;
    batch.reserve(length);
    batch.insert(batch.end(), std::begin(BATCH_HEADER), std::end(BATCH_HEADER));
    for (const auto& frame : frames) {
        const auto n = static_cast<std::uint32_t>(frame.size());
        // The length goes low byte first: 300 is 0x12C and becomes 2C 01 00.
        batch.push_back(static_cast<std::uint8_t>(n & 0xFF));
        batch.push_back(static_cast<std::uint8_t>((n >> 8) & 0xFF));
        batch.push_back(static_cast<std::uint8_t>((n >> 16) & 0xFF));
        batch.insert(batch.end(), frame.begin(), frame.end());
    }
    if (auto wrapper = CurrentWrapper()) wrapper->SendRequest(batch);
}

void WebSocketTransport::StopSendTask() {
    // Called before the guard below because it takes _lock itself.
    StopCheckConnection();
    std::lock_guard lock(_lock);
    if (mSendTaskCancellation) mSendTaskCancellation->Cancel();
    mSendTaskCancellation.reset();
    // Messages still in the queue are discarded with it; the next SendMessage starts a new queue
    // and task.
    _sendMessages.reset();
}

// The cancellation source identifies the failed task, since StartSendTaskLocked creates a new one
// for each task.
void WebSocketTransport::OnSendTaskFailed(const std::shared_ptr<CancellationSource>& task, std::exception_ptr error) {
    DebugLogger::Log("[BrivoClient] [] SendTask Exception: " + ExceptionText(error, "unknown error"));
    Analytics::TrackError("WebSocket SendTask error", error, nullptr);
    bool current;
    {
        std::lock_guard lock(_lock);
        current = mSendTaskCancellation == task;
    }
    // A newer send task, started meanwhile, keeps running.
    if (current) StopSendTask();
}

// ---------------------------------------------------------------- heartbeat

std::int64_t WebSocketTransport::UtcTicks() const {
    // A tick is 100 ns, so one millisecond counts as 10,000.
    return std::chrono::duration_cast<Ticks>(clock_->UtcNow().time_since_epoch()).count();
}

void WebSocketTransport::StartHeartbeat() {
    std::lock_guard lock(_lock);
    if (mHeartbeatCancellation) mHeartbeatCancellation->Cancel();
    mHeartbeatCancellation.reset();
    // An existing wrapper is judged by its actual type, which a factory may have chosen; without
    // one the configured implementation decides. If it cannot ping, the heartbeat is switched off,
    // so later logins and incoming frames skip it as well.
    const bool canPing = _webSocket ? std::dynamic_pointer_cast<EventWebSocketWrapper>(_webSocket) != nullptr
                                    : BrivoConfig::WebSocketImplementation() ==
                                          BrivoConfig::WebSocketImplementations::EventClient;
    if (!canPing) {
        _heartbeatEnabled = false;
        return;
    }
    auto task = std::make_shared<CancellationSource>();
    mHeartbeatCancellation = task;
    std::weak_ptr<WebSocketTransport> weak = weak_from_this();
    WorkerPool::Shared().Run([weak, task, clock = clock_] { HeartbeatTask(weak, task->Token(), clock); });
}

void WebSocketTransport::HeartbeatTask(const std::weak_ptr<WebSocketTransport>& weak, const CancellationToken& token,
                                       const std::shared_ptr<Clock>& clock) {
    if (auto self = weak.lock()) self->mHeartbeatTriggerTicks = 0;  // the first pass pings at once
    while (true) {
        {
            auto self = weak.lock();
            if (!self || token.IsCancelled()) return;
            auto wrapper = self->CurrentWrapper();
            if (!wrapper || !wrapper->IsConnected()) return;
            // Each decoded frame moves the trigger to its own time plus HEARTBEAT_SILENCE, so
            // steady traffic holds the pings off. The trigger is tested once per interval, so a
            // ping can go out somewhat after it is due.
            if (self->UtcTicks() >= self->mHeartbeatTriggerTicks) {
                self->HeartbeatPing(wrapper);
                // Without this the trigger would remain in the past and the next pass would ping
                // again.
                self->ResetHeartbeatTimer();
                DebugLogger::Log("[BrivoClient] [] Heartbeat ping");
            }
        }
        if (token.IsCancelled()) return;
        if (!Delay(*clock, HEARTBEAT_TEST_INTERVAL_MS, token)) return;
    }
}

void WebSocketTransport::HeartbeatPing(const std::shared_ptr<WebSocketWrapper>& wrapper) {
    {
        std::lock_guard lock(_lock);
        _pingStopwatch = clock_->Now();
    }
    std::weak_ptr<WebSocketTransport> weak = weak_from_this();
    // Called outside _lock: a wrapper that is not open answers at once on this thread.
    wrapper->Ping([weak](bool pong) {
        auto self = weak.lock();
        if (!self || !self->Admitted()) return;
        // Kept to the clock's own resolution: a pong within a millisecond is a pong, not zero.
        Analytics::TimeSpan elapsed{0};
        {
            std::lock_guard lock(self->_lock);
            if (self->_pingStopwatch) {
                elapsed = std::chrono::duration_cast<Analytics::TimeSpan>(self->clock_->Now() - *self->_pingStopwatch);
            }
        }
        // A missed pong is recorded as zero and logged, nothing more: closing the link is left to
        // the connection check.
        Analytics::SetPingTime(pong ? elapsed : Analytics::TimeSpan::zero());
        if (pong) {
            const double ms = std::chrono::duration<double, std::milli>(elapsed).count();
            DebugLogger::Log("[BrivoClient] [] Heartbeat pong " + InvariantNumber::FormatDouble(ms) + " ms");
        } else {
            DebugLogger::Log("[BrivoClient] [] Heartbeat pong NOT RECEIVED");
        }
    });
}

void WebSocketTransport::ResetHeartbeatTimer() {
    mHeartbeatTriggerTicks = UtcTicks() + std::chrono::duration_cast<Ticks>(HEARTBEAT_SILENCE).count();
}

void WebSocketTransport::StopHeartbeat() {
    std::lock_guard lock(_lock);
    if (mHeartbeatCancellation) mHeartbeatCancellation->Cancel();
    mHeartbeatCancellation.reset();
}

// ---------------------------------------------------------------- connection check

void WebSocketTransport::StartCheckConnection() {
    // The check runs only for a logged-in link.
    if (!_loggedIn) return;
    std::lock_guard lock(_lock);
    if (!_webSocket) return;
    // A newer check replaces the running one, so the wait starts over whenever a send leaves the
    // queue empty.
    if (mCheckConnectionCancellation) mCheckConnectionCancellation->Cancel();
    auto task = std::make_shared<CancellationSource>();
    mCheckConnectionCancellation = task;
    std::weak_ptr<WebSocketTransport> weak = weak_from_this();
    WorkerPool::Shared().Run([weak, task, clock = clock_] { CheckConnectionTask(weak, task->Token(), clock); });
}

// Waits first and returns if an incoming frame cancels it in that time. Otherwise it marks the
// connection bad and pings until a pong clears the mark, a frame cancels the check, or the link
// closes.
void WebSocketTransport::CheckConnectionTask(const std::weak_ptr<WebSocketTransport>& weak,
                                             const CancellationToken& token, const std::shared_ptr<Clock>& clock) {
    if (auto self = weak.lock()) {
        if (token.IsCancelled()) return;
        self->badConnection_ = false;
    }
    if (!Delay(*clock, CHECK_CONNECTION_WAIT_MS, token)) return;
    {
        auto self = weak.lock();
        if (!self || token.IsCancelled()) return;
        self->badConnection_ = true;
        DebugLogger::Log("[BrivoClient] [] CheckConnectionTask - Bad connection detected");
    }
    // One ping at a time: the next goes out only after the previous one was answered.
    auto pingPending = std::make_shared<std::atomic<bool>>(false);
    while (true) {
        {
            auto self = weak.lock();
            if (!self || !self->Admitted()) return;
            auto wrapper = self->CurrentWrapper();
            // A pong clears badConnection_ in OnCheckPong, and that is how the loop learns that
            // the link recovered.
            if (!wrapper || !wrapper->IsConnected() || !self->badConnection_) return;
            if (token.IsCancelled()) {
                self->badConnection_ = false;
                return;
            }
            // exchange returns the old value, so passes made while a ping is unanswered skip this
            // block and only test the exit conditions. The flag is shared because the pong may
            // arrive after the task has ended.
            if (!pingPending->exchange(true)) {
                std::weak_ptr<WebSocketTransport> weakSelf = weak;
                // Called outside _lock: a wrapper that is not open answers at once on this thread.
                wrapper->Ping([weakSelf, pingPending, token](bool pong) {
                    pingPending->store(false);
                    // The token belongs to this check, so a late pong cannot affect a newer one.
                    if (auto s = weakSelf.lock()) s->OnCheckPong(pong, token);
                });
            }
        }
        if (!Delay(*clock, CHECK_CONNECTION_POLL_MS, token)) return;
    }
}

void WebSocketTransport::OnCheckPong(bool pong, const CancellationToken& token) {
    // A check that an incoming frame ended has nothing more to say: the link proved alive.
    if (token.IsCancelled() || !Admitted()) return;
    if (pong) {
        // Ends the loop in CheckConnectionTask at its next pass.
        badConnection_ = false;
        DebugLogger::Log("[BrivoClient] [] CheckConnectionTask - pong received");
    } else {
        DebugLogger::Log("[BrivoClient] [] CheckConnectionTask - pong NOT received");
        OnDisconnectDetected();
    }
}

void WebSocketTransport::OnDisconnectDetected() {
    auto wrapper = CurrentWrapper();
    if (!wrapper || !wrapper->IsConnected()) return;  // its own close event does the work
    DebugLogger::Log("[BrivoClient] [] CheckConnectionTask - Disconnect detected");
    // The socket still claims to be open, so the close is reported on its behalf. ClaimClose then
    // drops the wrapper's own close event if it follows.
    OnWebSocketClosed();
}

void WebSocketTransport::StopCheckConnection() {
    std::lock_guard lock(_lock);
    // Cancelling also silences a ping already under way, since OnCheckPong tests the same token.
    if (mCheckConnectionCancellation) mCheckConnectionCancellation->Cancel();
    mCheckConnectionCancellation.reset();
    badConnection_ = false;
}

}  // namespace Corvel::Brivo
