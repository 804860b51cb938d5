/*
 * Runs a plain WebSocket as a self-driving connection. Connect drops the previous socket and hands
 * the attempt to a pool task, which reports the opening and then starts a send loop and a receive
 * loop. SendRequest only queues a copy for the send loop, while the receive loop joins parts in a
 * buffer and hands over whole messages. Failures of the attempt or of either loop meet in
 * OnWebSocketClosed, which tears down through Disconnect before it reports. mutex_ guards the
 * current socket and its cancellation source, whose token ties an attempt and its loops to one
 * connection.
 */
#include "backend/transport/LoopWebSocketWrapper.h"

#include "backend/record/DebugLogger.h"
#include "backend/transport/Analytics.h"
#include "platform/runtime/BytePool.h"
#include "platform/runtime/Delay.h"
#include "platform/runtime/WorkerPool.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace Corvel::Brivo {

namespace {

// Gives back a semaphore slot already taken (with a cancellable wait) when the scope ends.
struct SlotRelease {
    // Held by reference, so the semaphore must outlive the scope. Declare it only after Wait
    // returned true, or a slot never taken is given back.
    Semaphore& semaphore;
    ~SlotRelease() { semaphore.Release(); }
};

}  // namespace

// Defined only here, so other files cannot build one: the constructor is public for make_shared,
// yet Create stays the way in. Shared ownership matters because weak_from_this gives Connect's
// task an empty pointer without it.
struct LoopWebSocketWrapper::Private {};

std::shared_ptr<LoopWebSocketWrapper> LoopWebSocketWrapper::Create(std::size_t receiveBufferSize,
                                                                   std::size_t messageBufferSize, Options options) {
    return std::make_shared<LoopWebSocketWrapper>(Private{}, receiveBufferSize, messageBufferSize, std::move(options));
}

// The callback thread is settled once, here, by asking whether this is the main thread. A receive
// buffer of 0 becomes 1 byte, as an empty one could take in no data; a message buffer of 0 may
// stay, since it grows on demand.
LoopWebSocketWrapper::LoopWebSocketWrapper(const Private&, std::size_t receiveBufferSize, std::size_t messageBufferSize,
                                           Options options)
    : options_(std::move(options)),
      clock_(options_.clock ? options_.clock : Clock::Default()),
      _taskScheduler(Dispatcher::Main().IsMainThread() ? &Dispatcher::Main() : nullptr),
      _receiveBuffer(std::max<std::size_t>(receiveBufferSize, 1)),
      _receiveMessageBuffer(messageBufferSize),
      messageBufferSize_(messageBufferSize) {}

LoopWebSocketWrapper::~LoopWebSocketWrapper() {
    std::lock_guard lock(mutex_);
    // A loop in its pause holds the socket but not the wrapper, so it can outlive this object; the
    // cancelled token tells it to stop.
    if (_cancellation) _cancellation->Cancel();
    if (_webSocket) _webSocket->Abort();
}

// ---------------------------------------------------------------- connection

void LoopWebSocketWrapper::Connect(const std::string& url) {
    Disconnect();
    // Tested after the Disconnect, so a disposed wrapper still drops its old link but starts no
    // new one.
    if (IsDisposed()) return;
    Analytics::TrackSocketStartConnection(SOCKET_NAME);
    auto cancellation = std::make_shared<CancellationSource>();
    {
        // Published before the task is queued, so that a Disconnect arriving before the attempt
        // starts has something to cancel.
        std::lock_guard lock(mutex_);
        _cancellation = cancellation;
    }
    std::weak_ptr<LoopWebSocketWrapper> weak = weak_from_this();
    WorkerPool::Shared().Run([weak, url, token = cancellation->Token()] {
        if (auto self = weak.lock()) self->StartConnection(url, token);
    });
}

void LoopWebSocketWrapper::StartConnection(const std::string& url, const CancellationToken& cancellation) {
    auto socket = std::make_shared<PlainWebSocket>(options_.socket);
    {
        std::lock_guard lock(mutex_);
        // Tested under the lock that Disconnect cancels under: either the cancel is seen here, or
        // Disconnect finds the stored socket and aborts it. Otherwise a stale attempt could
        // overwrite a newer connection's socket.
        if (cancellation.IsCancelled()) return;
        _webSocket = socket;
    }

    // The connect ends at the opening limit or when the wrapper disconnects, whichever is first.
    auto connectCancel = std::make_shared<CancellationSource>();
    // Ends the timer task as soon as the connect returns, instead of leaving it asleep for the
    // rest of the 5 seconds.
    auto timerStop = std::make_shared<CancellationSource>();
    CancelRegistration disconnected = cancellation.OnCancel([connectCancel] { connectCancel->Cancel(); });
    WorkerPool::Shared().Run([clock = clock_, connectCancel, timerStop] {
        // Delay gives false when it was stopped, so only a limit that really ran out cancels the
        // connect.
        if (Delay(*clock, CONNECTION_TIMEOUT_MS, timerStop->Token())) connectCancel->Cancel();
    });
    std::optional<std::string> failure;
    try {
        socket->Connect(url, connectCancel->Token());
    } catch (const std::exception& e) {
        failure = e.what();
    }
    timerStop->Cancel();
    disconnected.Reset();

    if (cancellation.IsCancelled()) return;  // Disconnect came first: nothing to report
    if (failure) {
        DebugLogger::Log(std::string("[") + SOCKET_NAME + "] Connection failed: " + *failure);
        OnWebSocketClosed(socket.get(), *failure);
        return;
    }
    if (socket->GetState() != PlainWebSocket::State::Open) {
        DebugLogger::Log(std::string("[") + SOCKET_NAME + "] Connection failed");
        OnWebSocketClosed(socket.get(), CONNECTION_FAILED_REASON);
        return;
    }
    // Opened is told before the loops start, so that no message reaches the transport first.
    OnWebSocketConnected();
    std::weak_ptr<LoopWebSocketWrapper> weak = weak_from_this();
    WorkerPool::Shared().Run([weak, socket, cancellation] { SendLoop(weak, socket, cancellation); });
    WorkerPool::Shared().Run([weak, socket, cancellation] { ReceiveLoop(weak, socket, cancellation); });
}

void LoopWebSocketWrapper::OnWebSocketConnected() {
    // Cleared before the callback, which would otherwise still see the reason of the previous
    // connection.
    Analytics::SetWebSocketDisconnectReason(std::nullopt);
    RunOnScheduler([this] { OnConnectionOpened(); });
}

void LoopWebSocketWrapper::OnWebSocketClosed(const PlainWebSocket* socket, const std::string& reason) {
    {
        // The first of the loops' and the connect's reports ends the socket; later ones find it gone.
        std::lock_guard lock(mutex_);
        // Comparing pointers also turns away a late report about a socket that Connect has since
        // replaced.
        if (!_webSocket || _webSocket.get() != socket) return;
    }
    DebugLogger::Log("[WebSocketWrapper] OnWebSocketClosed: " + reason);
    // Done before the callback, so that OnConnectionClosed already finds the reason set.
    Disconnect(reason);
    RunOnScheduler([this] { OnConnectionClosed(); });
}

void LoopWebSocketWrapper::Disconnect() { Disconnect(MANUAL_DISCONNECT_REASON); }

void LoopWebSocketWrapper::Disconnect(const std::string& reason) {
    Socket socket;
    {
        std::lock_guard lock(mutex_);
        // Cancelled even without a socket, because a queued attempt has a source before it has a
        // socket.
        if (_cancellation) _cancellation->Cancel();
        _cancellation.reset();
        socket = std::move(_webSocket);
    }
    // A repeated Disconnect ends here and keeps the earlier reason: "Server disconnected" is not
    // overwritten by "Manual disconnect".
    if (!socket) return;
    Analytics::SetWebSocketDisconnectReason(reason);
    socket->Abort();
}

void LoopWebSocketWrapper::RunOnScheduler(const std::function<void()>& fn) const {
    // Do not call this with mutex_ held: the callback may use the wrapper from the main thread and
    // would wait for a lock whose holder is waiting for it.
    if (_taskScheduler) {
        _taskScheduler->RunSync(fn);
    } else {
        fn();
    }
}

// ---------------------------------------------------------------- sending

void LoopWebSocketWrapper::SendRequest(std::span<const std::uint8_t> bytes) {
    if (!IsConnected()) return;
    Segment segment{BytePool::Shared().Rent(bytes.size()), bytes.size()};
    // An empty span may have a null pointer, which memcpy must not get even for 0 bytes. The empty
    // request is queued all the same.
    if (!bytes.empty()) std::memcpy(segment.array.data(), bytes.data(), bytes.size());
    _sendQueue.Enqueue(std::move(segment));
}

void LoopWebSocketWrapper::SendLoop(const std::weak_ptr<LoopWebSocketWrapper>& weak, const Socket& socket,
                                    const CancellationToken& cancellation) {
    while (socket->GetState() == PlainWebSocket::State::Open && !cancellation.IsCancelled()) {
        {
            auto self = weak.lock();
            if (!self || !self->SendOne(socket, cancellation)) return;
        }
        // Between passes the loop holds no reference, so a wrapper let go ends it.
        auto self = weak.lock();
        if (!self) return;
        auto clock = self->clock_;
        self.reset();
        // One segment goes out per pass, so ten queued requests take nine pauses, about 450 ms.
        if (!Delay(*clock, LOOP_PAUSE_MS, cancellation)) return;
    }
}

bool LoopWebSocketWrapper::SendOne(const Socket& socket, const CancellationToken& cancellation) {
    if (!_sendSemaphore.Wait(cancellation)) return false;
    SlotRelease release{_sendSemaphore};
    // Checked before dequeuing, so a cancelled loop takes nothing from the queue.
    if (cancellation.IsCancelled()) return false;
    std::optional<Segment> segment = _sendQueue.TryDequeue();
    if (!segment) return true;
    try {
        socket->Send(std::span<const std::uint8_t>(segment->array.data(), segment->length), cancellation);
    } catch (const std::exception& e) {
        BytePool::Shared().Return(std::move(segment->array));
        // After a cancel the error is only the echo of the abort, so it is not reported.
        if (!cancellation.IsCancelled()) OnWebSocketClosed(socket.get(), std::string("Send exception: ") + e.what());
        return false;
    }
    BytePool::Shared().Return(std::move(segment->array));
    return true;
}

// ---------------------------------------------------------------- receiving

void LoopWebSocketWrapper::ReceiveLoop(const std::weak_ptr<LoopWebSocketWrapper>& weak, const Socket& socket,
                                       const CancellationToken& cancellation) {
    // Kept by the loop rather than the wrapper, so half a message from a lost link is never joined
    // to the next connection's data.
    std::size_t length = 0;  // bytes of the current message received so far
    while (socket->GetState() == PlainWebSocket::State::Open && !cancellation.IsCancelled()) {
        std::shared_ptr<Clock> clock;
        {
            auto self = weak.lock();
            if (!self || !self->ReceiveOne(socket, cancellation, length)) return;
            clock = self->clock_;
        }
        // In the middle of a message the next part is read at once.
        if (length == 0 && !Delay(*clock, LOOP_PAUSE_MS, cancellation)) return;
    }
}

bool LoopWebSocketWrapper::ReceiveOne(const Socket& socket, const CancellationToken& cancellation, std::size_t& length) {
    // Both receive buffers belong to the wrapper, so the slot keeps an old connection's loop and a
    // new one from using them together.
    if (!_readSemaphore.Wait(cancellation)) return false;
    SlotRelease release{_readSemaphore};
    if (cancellation.IsCancelled()) return false;
    try {
        PlainWebSocket::ReceiveResult result = socket->Receive(_receiveBuffer, cancellation);
        if (result.kind == PlainWebSocket::MessageKind::Close) {
            // Must precede OnWebSocketClosed, whose abort would leave no socket to answer the
            // server's close on.
            socket->Close(NORMAL_CLOSURE, SERVER_DISCONNECTED_REASON, cancellation);
            OnWebSocketClosed(socket.get(), SERVER_DISCONNECTED_REASON);
            return false;
        }
        if (cancellation.IsCancelled()) return false;
        if (length + result.count > options_.maxMessageBytes) {
            DebugLogger::LogError(std::string("[") + SOCKET_NAME + "] A message of more than " +
                                  std::to_string(options_.maxMessageBytes) + " bytes - closing the connection");
            OnWebSocketClosed(socket.get(), MESSAGE_TOO_BIG_REASON);
            return false;
        }
        // With 10240 bytes at the start, a message of 10241 read as 4096, 4096 and 2049 grows the
        // buffer on the third part, to exactly 10241. Resizing keeps the parts already joined.
        if (_receiveMessageBuffer.size() < length + result.count) {
            _receiveMessageBuffer.resize(length + result.count);
            messageBufferSize_ = _receiveMessageBuffer.size();
        }
        std::memcpy(_receiveMessageBuffer.data() + length, _receiveBuffer.data(), result.count);
        length += result.count;
        if (result.endOfMessage) {
            OnWebSocketMessage(length);
            length = 0;
        }
    } catch (const std::exception& e) {
        // The try also covers the message callback, so an exception it throws inline ends the
        // connection as a receive error.
        if (!cancellation.IsCancelled()) OnWebSocketClosed(socket.get(), std::string("Receive exception: ") + e.what());
        return false;
    }
    return true;
}

void LoopWebSocketWrapper::OnWebSocketMessage(std::size_t length) {
    std::vector<std::uint8_t> bytes(_receiveMessageBuffer.begin(),
                                    _receiveMessageBuffer.begin() + static_cast<std::ptrdiff_t>(length));
    // Capturing the local by reference works only because RunOnScheduler waits until fn has run.
    RunOnScheduler([this, &bytes] { ProcessMessage(std::move(bytes)); });
}

std::size_t LoopWebSocketWrapper::MessageBufferSize() const { return messageBufferSize_.load(); }

// ---------------------------------------------------------------- the rest

void LoopWebSocketWrapper::Ping(PingCallback callback) {
    if (callback) callback(false);
}

bool LoopWebSocketWrapper::IsConnected() const {
    std::lock_guard lock(mutex_);
    // The socket is stored before it connects, so its presence alone does not mean open.
    return _webSocket && _webSocket->GetState() == PlainWebSocket::State::Open;
}

}  // namespace Corvel::Brivo
