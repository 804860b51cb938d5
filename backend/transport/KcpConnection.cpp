/*
 * Runs one client connection over a datagram socket, with a KCP engine for reliable messages and a
 * raw path for unreliable ones. Connect opens the socket, whose connect event creates the engine
 * and sends a handshake; the peer's handshake then moves the state from Connected to
 * Authenticated, and only then is data delivered. The owner calls Tick regularly: it reads
 * datagrams into the engine, checks time-outs and health, hands out complete messages and lets the
 * engine send. kcpLock_ guards the engine and the send buffers, socketMutex_ guards the socket
 * pointer, and event handlers run with neither held. Whichever path ends the connection first sets
 * closing_, which makes the end final.
 */
#include "backend/transport/KcpConnection.h"

#include "backend/record/DebugLogger.h"
#include "backend/transport/UdpSocketWrapper.h"
#include "platform/runtime/BytePool.h"

#include <algorithm>
#include <utility>
#include <cstring>

namespace Corvel::Brivo {

namespace {

std::string Str(std::uint64_t n) { return std::to_string(n); }

// Returns a pooled array when it goes out of scope, also when a handler throws.
class PooledBuffer {
public:
    // The array may be larger than asked for and hold old bytes, so users keep track of the filled
    // length themselves.
    explicit PooledBuffer(std::size_t minSize) : buffer_(BytePool::Shared().Rent(minSize)) {}
    // Takes over an array that was already rented, as for a joined chunk message, and returns it
    // to the pool in the same way.
    explicit PooledBuffer(std::vector<std::uint8_t>&& buffer) : buffer_(std::move(buffer)) {}
    ~PooledBuffer() { BytePool::Shared().Return(std::move(buffer_)); }
    PooledBuffer(const PooledBuffer&) = delete;
    PooledBuffer& operator=(const PooledBuffer&) = delete;
    std::uint8_t* data() { return buffer_.data(); }

private:
    std::vector<std::uint8_t> buffer_;
};

}  // namespace

// Runs fn under kcpLock_ and reports a socket failure noted meanwhile only after the lock is
// released, because the owner's OnDisconnected handler may call back into methods that take it. If
// fn throws, the report is skipped here and the next locked step or Tick makes it.
template <class F>
void KcpConnection::WithKcpLock(F&& fn) {
    {
        std::lock_guard lock(kcpLock_);
        fn();
    }
    ReportDeferredSocketFailure();
}

// The result is signed: a window of 0 gives -1176. OnSocketConnected casts it to size_t for its
// buffers, so the receive window has to be large enough for a positive result.
int KcpConnection::ReliableMaxMessageSize_Unconstrained(std::uint32_t rcvWnd) {
    return static_cast<int>(rcvWnd) * static_cast<int>(KCP_SEGMENT_PAYLOAD_BYTES) - 1176;
}

// A window above MAX_CHUNKS counts as MAX_CHUNKS, so enlarging the receive window beyond that does
// not raise the limit.
int KcpConnection::ReliableMaxMessageSize(std::uint32_t rcvWnd) {
    return ReliableMaxMessageSize_Unconstrained(std::min<std::uint32_t>(rcvWnd, MAX_CHUNKS));
}

KcpConnection::KcpConnection(std::shared_ptr<Clock> clock, SocketFactory socketFactory)
    : clock_(clock ? std::move(clock) : Clock::Default()),
      socketFactory_(std::move(socketFactory)),
      socketReceiveBuffer_(DATAGRAM_BUFFER_BYTES),
      socketSendBuffer_(DATAGRAM_BUFFER_BYTES) {
    if (!socketFactory_) {
        socketFactory_ = [clock = clock_] { return std::make_shared<UdpSocketWrapper>(clock); };
    }
}

// Raises no OnDisconnected: an owner that just drops the connection hears nothing, and the peer
// gets no disconnect message.
KcpConnection::~KcpConnection() {
    DisposeSocket();
    ReturnChunkBuffers();
}

void KcpConnection::Connect(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout,
                            std::chrono::milliseconds authenticationTimeout) {
    // The socket's handlers hold only this weak pointer, so a pending attempt does not keep a
    // dropped connection alive. That needs shared ownership, which is checked before anything is
    // changed.
    const std::weak_ptr<KcpConnection> weak = weak_from_this();
    if (weak.expired()) throw std::logic_error("KcpConnection must be owned by a std::shared_ptr");
    std::shared_ptr<DatagramSocket> socket;
    {
        std::lock_guard lock(socketMutex_);
        // One attempt per object: a connection that has a socket, or has been ended, stays as it is.
        if (socket_ || closing_) return;
        state_ = KcpState::Disconnected;
        // A negative time-out becomes 0, and an authentication time-out of 0 or less falls back to
        // the general one: 10000 ms and 0 ms give 10000 ms for both.
        timeoutMs_ = static_cast<std::uint32_t>(std::max<std::int64_t>(timeout.count(), 0));
        authenticationTimeoutMs_ =
            authenticationTimeout.count() > 0 ? static_cast<std::uint32_t>(authenticationTimeout.count()) : timeoutMs_;
        socket = socketFactory_();
        // The raw pointer serves to recognise events of a socket that is no longer the current
        // one. A shared pointer here would make the socket own itself through its own handlers.
        DatagramSocket* raw = socket.get();
        socket->OnConnected.Add(Event<>::Make(this, MethodId<&KcpConnection::OnSocketConnected>(), [weak, raw] {
            if (auto self = weak.lock()) self->OnSocketConnected(raw);
        }));
        socket->OnDisconnected.Add(Event<>::Make(this, MethodId<&KcpConnection::OnSocketDisconnected>(), [weak, raw] {
            if (auto self = weak.lock()) self->OnSocketDisconnected(raw);
        }));
        socket_ = socket;
    }
    // Called without socketMutex_, since an event raised from inside Connect leads to handlers
    // that lock it in CurrentSocket.
    socket->Connect(host, port);
}

std::shared_ptr<DatagramSocket> KcpConnection::CurrentSocket() const {
    std::lock_guard lock(socketMutex_);
    return socket_;
}

void KcpConnection::OnSocketConnected(DatagramSocket* from) {
    bool stale = false;
    WithKcpLock([&] {
        // A socket that connects after Disconnect (or that is no longer ours) starts nothing.
        if (closing_ || CurrentSocket().get() != from || kcp_) {
            stale = true;
            return;
        }
        // The engine's output callback runs inside Send, Flush or Update, so always with kcpLock_
        // held; it must therefore lead to a send that does not lock again. The engine is never
        // replaced once created, so code that has seen engineCreated_ may use kcp_ without a null
        // check.
        kcp_ = std::make_unique<Kcp>(KCP_CONVERSATION, [this](std::span<const std::uint8_t> bytes) { SocketSendReliable(bytes); });
        kcp_->SetNoDelay(KCP_NODELAY, KCP_INTERVAL_MS, KCP_FAST_RESEND, KCP_CONGESTION_WINDOW_OFF);
        kcp_->SetWindowSize(KCP_SEND_WINDOW, KCP_RECEIVE_WINDOW);
        kcp_->SetMtu(KCP_MTU);
        kcp_->SetDeadLink(KCP_DEAD_LINK);
        // The extra byte holds the KcpHeader that precedes the content of every reliable message.
        kcpMessageBuffer_.assign(static_cast<std::size_t>(ReliableMaxMessageSize(KCP_RECEIVE_WINDOW)) + 1, 0);
        kcpSendBuffer_.assign(kcpMessageBuffer_.size(), 0);

        // The clock starts before the state says Connected: a tick on another thread reads the
        // state without the lock and must then find the times of this connection.
        refTimeStart_ = clock_->Now();
        lastReceiveTime_ = 0;
        lastPingTime_ = 0;
        engineCreated_ = true;
        state_ = KcpState::Connected;
        DebugLogger::Log("KcpState.Connected");

        // The handshake leaves at once rather than with the next tick.
        SendReliableLocked(KcpHeader::Handshake, {});
        kcp_->Flush();
    });
    // Done after the lock is released, so that disposing the socket cannot run handlers under
    // kcpLock_.
    if (stale) from->Dispose();
}

void KcpConnection::OnSocketDisconnected(DatagramSocket* from) {
    if (CurrentSocket().get() != from) return;  // a late call from a socket already let go
    if (engineCreated_) {
        // Once the engine exists the socket fails only inside a send, and every send runs under
        // the lock: the step that sent reports the failure once it has released the lock.
        socketFailurePending_ = true;
        return;
    }
    ReportSocketFailure();  // the attempt failed, on the socket's completion thread
}

void KcpConnection::ReportDeferredSocketFailure() {
    if (socketFailurePending_.exchange(false)) ReportSocketFailure();
}

// Ends the connection after a socket failure. The exchange on closing_ lets one caller through, so
// a failure seen while Disconnect is sending its last message does not raise OnDisconnected a
// second time. The extra reference keeps the object alive if a handler drops the owner's last one.
void KcpConnection::ReportSocketFailure() {
    auto keep = weak_from_this().lock();
    if (closing_.exchange(true)) return;
    state_ = KcpState::Disconnected;
    DisposeSocket();
    OnDisconnected.Raise();
}

// Taking the pointer out under the mutex means that of two concurrent callers only one gets the
// socket. The handlers are removed before Dispose, so closing it ourselves is not reported back as
// a failure.
void KcpConnection::DisposeSocket() {
    std::shared_ptr<DatagramSocket> socket;
    {
        std::lock_guard lock(socketMutex_);
        socket = std::move(socket_);
    }
    if (!socket) return;
    socket->OnConnected.RemoveOwner(this);
    socket->OnDisconnected.RemoveOwner(this);
    socket->Dispose();
}

// Safe to repeat: only the first call gets past closing_. It tries to tell the peer, then sets the
// state, raises OnDisconnected and lets the socket go. An attempt that never reached Connected
// ends silently.
void KcpConnection::Disconnect() {
    auto keep = weak_from_this().lock();
    bool first = false;
    bool wasConnected = false;
    WithKcpLock([&] {
        if (closing_.exchange(true)) return;
        first = true;
        wasConnected = state_ != KcpState::Disconnected;
        if (!wasConnected || !kcp_) return;
        auto socket = CurrentSocket();
        if (socket && socket->Connected()) {
            try {
                SendReliableLocked(KcpHeader::Disconnect, {});
                // Flushed at once because no later tick will send it: the state is about to become
                // Disconnected, which stops TickOutgoing.
                kcp_->Flush();
            } catch (...) {
                // The server learns of the end by the time-out instead.
            }
        }
    });
    if (!first) return;
    if (!wasConnected) {
        // Still resolving or connecting: give the socket up without a word to the owner.
        DisposeSocket();
        return;
    }
    DebugLogger::Log("KCP Connection: Disconnected.");
    // Set before the event, so a handler that asks Connected gets false.
    state_ = KcpState::Disconnected;
    try {
        OnDisconnected.Raise();
    } catch (...) {
        // A throwing handler must not leave the socket open; the exception still reaches the
        // caller.
        DisposeSocket();
        throw;
    }
    DisposeSocket();
}

// True only after the peer's handshake. While the state is KcpState::Connected, with the socket
// open but the peer unanswered, this returns false.
bool KcpConnection::Connected() const {
    auto socket = CurrentSocket();
    return socket && socket->Connected() && state_ == KcpState::Authenticated;
}

// ---- sending ----

void KcpConnection::SendReliableLocked(KcpHeader header, Bytes content) {
    // The caller holds kcpLock_, which also guards kcpSendBuffer_. Oversized content and engine
    // errors are logged and dropped; the caller is not told and the connection stays up.
    if (!kcp_) return;
    if (content.size() + 1 > KCP_MESSAGE_BUFFER_BYTES) {
        DebugLogger::LogError("Failed to send reliable message of size " + Str(content.size()) +
                              " because it's larger than ReliableMaxMessageSize=" + Str(KCP_MESSAGE_BUFFER_BYTES - 1));
        return;
    }
    kcpSendBuffer_[0] = static_cast<std::uint8_t>(header);
    if (!content.empty()) std::memcpy(kcpSendBuffer_.data() + 1, content.data(), content.size());
    const int result = kcp_->Send(std::span<const std::uint8_t>(kcpSendBuffer_.data(), content.size() + 1));
    if (result < 0) {
        DebugLogger::LogWarning("Send failed with error=" + std::to_string(result) +
                                " for content with length=" + Str(content.size()));
    }
}

// The limit leaves room for the channel byte: content has to be at least one byte shorter than the
// datagram buffer.
void KcpConnection::SendUnreliable(Bytes message) {
    if (message.size() >= DATAGRAM_BUFFER_BYTES) {
        DebugLogger::LogError("Failed to send unreliable message of size " + Str(message.size()) +
                              " because it's larger than UnreliableMaxMessageSize=" + Str(UNRELIABLE_MAX_MESSAGE_BYTES));
        return;
    }
    WithKcpLock([&] { SocketSendLocked(KcpChannel::Unreliable, message); });
}

// Both channels share this last step and socketSendBuffer_, hence the need for kcpLock_. The size
// is not checked here: SendUnreliable limits raw messages, and the engine's MTU limits its
// packets.
void KcpConnection::SocketSendLocked(KcpChannel channel, Bytes data) {
    // Nothing goes out before the socket has connected (see OnSocketDisconnected).
    if (!engineCreated_) return;
    auto socket = CurrentSocket();
    if (!socket) return;
    socketSendBuffer_[0] = static_cast<std::uint8_t>(channel);
    if (!data.empty()) std::memcpy(socketSendBuffer_.data() + 1, data.data(), data.size());
    socket->Send(std::span<const std::uint8_t>(socketSendBuffer_.data(), data.size() + 1));
}

void KcpConnection::SocketSendReliable(Bytes data) {
    SocketSendLocked(KcpChannel::Reliable, data);
}

// Picks the form by size: data up to one segment payload goes out as a single message, and larger
// data is cut into chunks on the reliable channel only. Empty data ends the connection; data too
// large for its channel is logged and dropped.
void KcpConnection::SendData(Bytes data, KcpChannel channel) {
    if (data.empty()) {
        DebugLogger::LogWarning("KcpConnection: tried sending empty message. This should never happen. Disconnecting.");
        Disconnect();
        return;
    }
    if (data.size() <= KCP_SEGMENT_PAYLOAD_BYTES) {
        if (channel == KcpChannel::Reliable)
            WithKcpLock([&] { SendReliableLocked(KcpHeader::Data, data); });
        else
            SendUnreliable(data);
        return;
    }
    if (channel != KcpChannel::Reliable) {
        DebugLogger::LogWarning("KcpConnection: message size is larger than MTU. This is not supported by unreliable channel.");
        return;
    }
    // Rounds up: two full chunks plus one byte give a count of 3, with a last piece of 1 byte.
    const std::size_t count = (data.size() + CHUNK_DATA_BYTES - 1) / CHUNK_DATA_BYTES;
    if (count > MAX_CHUNKS) {
        // The chunk count is one byte: such data cannot be cut into this format.
        DebugLogger::LogError("Failed to send reliable message of size " + Str(data.size()) + " because it needs " +
                              Str(count) + " chunks, more than " + Str(MAX_CHUNKS));
        return;
    }
    PooledBuffer staging(KCP_MTU);  // a chunk message is at most 1175 bytes
    WithKcpLock([&] {
        // The id wraps from 255 to 0. One lock covers the id and all its chunks, so those of two
        // callers do not mix and the receiver sees the indexes in order.
        const std::uint8_t id = ++chunkedMessageId_;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t from = i * CHUNK_DATA_BYTES;
            const std::size_t piece = std::min(CHUNK_DATA_BYTES, data.size() - from);
            staging.data()[0] = id;
            staging.data()[1] = static_cast<std::uint8_t>(i);
            staging.data()[2] = static_cast<std::uint8_t>(count);
            std::memcpy(staging.data() + CHUNK_HEADER_BYTES, data.data() + from, piece);
            SendReliableLocked(KcpHeader::Chunk, Bytes(staging.data(), CHUNK_HEADER_BYTES + piece));
        }
    });
}

void KcpConnection::SendBatchReliable(const std::vector<Bytes>& items) {
    std::size_t start = 0;
    // The pending batch is the items from start up to i. The size is zero only when nothing is
    // pending, since even an empty item adds its length bytes.
    std::size_t size = 0;  // bytes of the pending batch without its header byte
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::size_t itemBytes = BATCH_ITEM_LENGTH_BYTES + items[i].size();
        if (size + itemBytes + 1 <= MAX_BATCH_BYTES) {
            size += itemBytes;
            continue;
        }
        DebugLogger::LogWarning("KcpConnection - SendBatchReliable: batch size is larger than MTU");
        if (i > start)
            SendBatchData(items, start, i - start + 1, size + itemBytes);
        else
            SendBatchItemAlone(items[i]);
        start = i + 1;
        size = 0;
    }
    // Sends what the loop left pending; an empty list sends nothing.
    if (size > 0) SendBatchData(items, start, items.size() - start, size);
}

void KcpConnection::SendBatchData(const std::vector<Bytes>& items, std::size_t startIndex, std::size_t count,
                                  std::size_t bufferLength) {
    // A single item is not worth a batch and goes out in the plain form instead.
    if (count < 2) {
        SendBatchItemAlone(items[startIndex]);
        return;
    }
    PooledBuffer batch(bufferLength);
    std::size_t at = 0;
    for (std::size_t i = startIndex; i < startIndex + count; ++i) {
        const auto length = items[i].size();
        // Three length bytes, lowest first, then the item: a length of 300 is written as 44, 1, 0.
        batch.data()[at++] = static_cast<std::uint8_t>(length);
        batch.data()[at++] = static_cast<std::uint8_t>(length >> 8);
        batch.data()[at++] = static_cast<std::uint8_t>(length >> 16);
        if (length > 0) std::memcpy(batch.data() + at, items[i].data(), length);
        at += length;
    }
    WithKcpLock([&] { SendReliableLocked(KcpHeader::Batch, Bytes(batch.data(), at)); });
}

// Rewrites an item for sending outside a batch: the first byte stays in front, and a four-byte
// length is put between it and the rest.
void KcpConnection::SendBatchItemAlone(Bytes item) {
    if (item.empty()) {
        SendData(item, KcpChannel::Reliable);  // refused there, as any empty message
        return;
    }
    constexpr std::size_t LENGTH_BYTES = 4;
    const std::size_t body = item.size() - 1;
    // The length counts its own four bytes. For the item 7, 8, 9 the body is 2 bytes and the
    // length 6, so the message is 7, 6, 0, 0, 0, 8, 9.
    const auto length = static_cast<std::uint32_t>(body + LENGTH_BYTES);
    PooledBuffer plain(item.size() + LENGTH_BYTES);
    plain.data()[0] = item[0];
    for (std::size_t b = 0; b < LENGTH_BYTES; ++b) plain.data()[1 + b] = static_cast<std::uint8_t>(length >> (8 * b));
    if (body > 0) std::memcpy(plain.data() + 1 + LENGTH_BYTES, item.data() + 1, body);
    SendData(Bytes(plain.data(), item.size() + LENGTH_BYTES), KcpChannel::Reliable);
}

// ---- ticking ----

std::uint32_t KcpConnection::NowMs() const {
    // Milliseconds since OnSocketConnected set refTimeStart_. The receive and ping times use the
    // same origin, so they can be compared directly.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock_->Now() - refTimeStart_.load());
    return static_cast<std::uint32_t>(elapsed.count());
}

void KcpConnection::UpdateLastReceiveTime() {
    lastReceiveTime_ = NowMs();
}

// Input comes before output, so acknowledgements and replies caused by this tick's datagrams can
// leave in the same tick. The extra reference keeps the object valid when a handler releases the
// connection halfway through.
void KcpConnection::Tick() {
    auto keep = weak_from_this().lock();
    ReportDeferredSocketFailure();
    TickIncoming();
    TickOutgoing();
}

void KcpConnection::TickIncoming() {
    // Read before the time is checked: datagrams that waited in the socket during a long pause
    // between ticks renew lastReceiveTime_ first, so a late tick does not time out a live peer.
    SocketReceive();
    if (state_ == KcpState::Disconnected || !engineCreated_) return;
    try {
        const std::uint32_t now = NowMs();
        // Any of these checks may end the connection. The others still run, and the loop below
        // then finds the state Disconnected and only empties the engine.
        HandleTimeout(now);
        HandleDeadLink();
        HandlePing(now);
        HandleChoked();

        KcpHeader header;
        Bytes message;
        // The message is a view into kcpMessageBuffer_, overwritten by the next round, so a
        // handler that needs the bytes later has to copy them.
        while (ReceiveNextReliable(header, message)) {
            const KcpState state = state_.load();
            if (state == KcpState::Disconnected) {
                // Read and discarded; only a disconnect message still stops the loop.
                if (header == KcpHeader::Disconnect) {
                    DebugLogger::Log("KCP: received disconnect message");
                    Disconnect();
                    break;
                }
                continue;
            }
            // While merely Connected, only Ping, Disconnect and Handshake are acceptable. In the
            // switch, continue means handled, whereas break leads to the invalid-header warning
            // below and ends the connection.
            const bool connected = state == KcpState::Connected;
            switch (header) {
            case KcpHeader::Ping:
                continue;
            case KcpHeader::Disconnect:
                DebugLogger::Log("KCP: received disconnect message");
                Disconnect();
                return;
            case KcpHeader::Handshake:
                if (connected) {
                    DebugLogger::Log("KCP: received handshake");
                    // The exchange succeeds only from Connected, so a Disconnect on another thread
                    // is not overwritten and OnAuthenticated is raised at most once.
                    KcpState expected = KcpState::Connected;
                    if (!Closing() && state_.compare_exchange_strong(expected, KcpState::Authenticated)) OnAuthenticated.Raise();
                } else {
                    DebugLogger::LogWarning("KCP: received invalid header " + KcpHeaderName(header) +
                                            " while Authenticated. Disconnecting the connection.");
                    Disconnect();
                }
                continue;
            case KcpHeader::Data:
            case KcpHeader::Chunk:
            case KcpHeader::CompressedChunk:
                if (connected) break;
                if (header == KcpHeader::Data)
                    HandleReliableData(message);
                else
                    HandleReliableChunk(message, header == KcpHeader::CompressedChunk);
                continue;
            default:
                if (connected) break;
                continue;  // None, Batch and unknown values are ignored once authenticated
            }
            DebugLogger::LogWarning("KCP: received invalid header " + KcpHeaderName(header) +
                                    " while Connected. Disconnecting the connection.");
            Disconnect();
            return;
        }
    } catch (const UdpSocketError& e) {
        // Socket errors are expected when a peer goes away and get a plain log line; other
        // exceptions, including those from handlers called in this loop, are logged as errors.
        // Both end the connection.
        DebugLogger::Log(std::string("KCP Connection: Disconnecting because ") + e.what() + ". This is fine.");
        Disconnect();
    } catch (const std::exception& e) {
        DebugLogger::LogError(e.what());
        Disconnect();
    }
}

void KcpConnection::TickOutgoing() {
    if (state_ == KcpState::Disconnected || !engineCreated_) return;
    try {
        const std::uint32_t now = NowMs();
        // Update is what sends queued messages, retransmissions and acknowledgements, through
        // SocketSendReliable and still under the lock.
        WithKcpLock([&] { kcp_->Update(now); });
    } catch (const UdpSocketError& e) {
        DebugLogger::Log(std::string("KCP Connection: Disconnecting because ") + e.what() + ". This is fine.");
        Disconnect();
    } catch (const std::exception& e) {
        DebugLogger::LogError(e.what());
        Disconnect();
    }
}

// Reads until no datagram is waiting. The socket is fetched anew each round because handling a
// datagram may have ended the connection and released it.
void KcpConnection::SocketReceive() {
    for (;;) {
        auto socket = CurrentSocket();
        if (!socket) return;
        std::size_t n;
        try {
            if (!socket->Poll(std::chrono::microseconds(0), SelectMode::SelectRead)) return;
            n = socket->Receive(socketReceiveBuffer_);
        } catch (const UdpSocketError&) {
            return;  // a socket error, or a socket closed meanwhile: no more input this tick
        }
        // A count above the buffer size means that the datagram was cut short; its content is not
        // passed on.
        if (n > socketReceiveBuffer_.size()) {
            DebugLogger::LogError("KCP ClientConnection: message of size " + Str(n) + " does not fit into buffer of size " +
                                  Str(socketReceiveBuffer_.size()) + ". The excess was silently dropped. Disconnecting.");
            Disconnect();
        } else {
            RawInput(n);
        }
    }
}

void KcpConnection::RawInput(std::size_t msgLength) {
    if (msgLength == 0) return;
    UpdateLastReceiveTime();  // any datagram is a sign of life, whatever it holds
    // A datagram with only the channel byte gives an empty body.
    const Bytes body(socketReceiveBuffer_.data() + 1, msgLength - 1);
    switch (socketReceiveBuffer_[0]) {
    case static_cast<std::uint8_t>(KcpChannel::Unreliable): {
        const KcpState state = state_.load();
        if (state == KcpState::Authenticated) {
            if (!Closing()) OnData.Raise(body, KcpChannel::Unreliable, false);
        } else {
            DebugLogger::LogWarning("KCP: received unreliable message in state " + KcpStateName(state) +
                                    ". Disconnecting the connection.");
            Disconnect();
        }
        return;
    }
    case static_cast<std::uint8_t>(KcpChannel::Reliable):
        // The engine checks every segment (length, conversation, command) and drops a bad datagram.
        WithKcpLock([&] {
            // Input only stores the segments; ReceiveNextReliable takes out the complete messages
            // later in the tick.
            if (kcp_) kcp_->Input(body);
        });
        return;
    default:
        DebugLogger::LogWarning("Invalid KCP channel header: " + Str(socketReceiveBuffer_[0]));
        return;
    }
}

// Takes the next complete message from the engine and splits off its header byte. Returns false
// when none is waiting or when a bad one has ended the connection. The results are examined after
// the lock is released, because Disconnect takes it again.
bool KcpConnection::ReceiveNextReliable(KcpHeader& header, Bytes& message) {
    int size = 0;
    int received = 0;
    WithKcpLock([&] {
        size = kcp_->PeekSize();
        // An oversized message is left in the engine, so nothing is written past the buffer.
        if (size < 1 || static_cast<std::size_t>(size) > kcpMessageBuffer_.size()) return;
        received = kcp_->Receive(kcpMessageBuffer_);
    });
    if (size < 1) return false;
    if (static_cast<std::size_t>(size) > kcpMessageBuffer_.size()) {
        DebugLogger::LogWarning("KCP: possible allocation attack for msgSize " + std::to_string(size) + " > buffer " +
                                Str(kcpMessageBuffer_.size()) + ". Disconnecting the connection.");
        Disconnect();
        return false;
    }
    if (received < 0) {
        DebugLogger::LogWarning("Receive failed with error=" + std::to_string(received) + ". closing connection.");
        Disconnect();
        return false;
    }
    header = static_cast<KcpHeader>(kcpMessageBuffer_[0]);
    // At least one byte was received, so the subtraction cannot wrap; a message of just a header
    // gives an empty view.
    message = Bytes(kcpMessageBuffer_.data() + 1, static_cast<std::size_t>(received) - 1);
    UpdateLastReceiveTime();
    return true;
}

void KcpConnection::HandleReliableData(Bytes content) {
    DebugLogger::Log("HandleReliableData");
    if (content.empty()) {
        DebugLogger::LogWarning("KCP: received empty Data message while Authenticated. Disconnecting the connection.");
        Disconnect();
        return;
    }
    // Skipped once closing_ is set, so the owner gets no data after the end has begun.
    if (!Closing()) OnData.Raise(content, KcpChannel::Reliable, false);
}

void KcpConnection::HandleReliableChunk(Bytes content, bool compressed) {
    DebugLogger::Log("HandleReliableChunk");
    // A chunk needs at least one data byte after its id, index and count.
    if (content.size() <= CHUNK_HEADER_BYTES) {
        DebugLogger::LogWarning("KCP: received empty Chunk message while Authenticated. Disconnecting the connection.");
        Disconnect();
        return;
    }
    const std::uint8_t id = content[0];
    const std::size_t index = content[1];
    const std::size_t count = content[2];
    const Bytes data = content.subspan(CHUNK_HEADER_BYTES);

    auto it = chunkedMessages_.find(id);
    if (it == chunkedMessages_.end() && count > 0) {
        // Room grows with the chunks that came, not with the count a first chunk announces: a
        // few bytes claiming 255 chunks under each of 256 ids would otherwise reserve 76 MB.
        ChunkedMessageItem item;
        item.buffer = BytePool::Shared().Rent(std::min(count, CHUNK_FIRST_ROOM) * CHUNK_DATA_BYTES + JOINED_HEADER_BYTES);
        // Later chunks have to repeat this count, or the message is refused as broken.
        item.count = count;
        it = chunkedMessages_.emplace(id, std::move(item)).first;
    }
    // Chunks come in order over the reliable channel, each but the last exactly full; anything
    // else would leave a gap of stale pool bytes in the joined message.
    const bool fits = it != chunkedMessages_.end() && index < count && count == it->second.count &&
                      index == it->second.nextIndex && data.size() <= CHUNK_DATA_BYTES &&
                      (index + 1 == count || data.size() == CHUNK_DATA_BYTES);
    // A count of 0 never creates an entry, so there may be nothing to return to the pool here.
    if (!fits) {
        DebugLogger::LogError("KCP: received broken chunk " + Str(index) + " of " + Str(count) + " for message " + Str(id) +
                              " with " + Str(data.size()) + " bytes. Disconnecting the connection.");
        if (it != chunkedMessages_.end()) {
            BytePool::Shared().Return(std::move(it->second.buffer));
            chunkedMessages_.erase(it);
        }
        Disconnect();
        return;
    }
    ChunkedMessageItem& item = it->second;
    // The joined message is built in place behind room for its header, so no second copy is needed
    // once the last chunk arrives.
    const std::size_t needed = JOINED_HEADER_BYTES + index * CHUNK_DATA_BYTES + data.size();
    if (item.buffer.size() < needed) {
        // Doubles the room, up to the announced count. With room for 4 of 10 chunks, index 4 asks
        // for max(5, 8) = 8 chunks, and index 8 asks for min(10, 16) = 10.
        const std::size_t room = std::min(count, std::max(index + 1, 2 * index)) * CHUNK_DATA_BYTES + JOINED_HEADER_BYTES;
        auto larger = BytePool::Shared().Rent(room);
        // Copies only the chunks received so far; the header bytes are still unset and are written
        // after joining.
        std::memcpy(larger.data(), item.buffer.data(), JOINED_HEADER_BYTES + index * CHUNK_DATA_BYTES);
        BytePool::Shared().Return(std::exchange(item.buffer, std::move(larger)));
    }
    std::memcpy(item.buffer.data() + JOINED_HEADER_BYTES + index * CHUNK_DATA_BYTES, data.data(), data.size());
    item.length += static_cast<int>(data.size());
    ++item.nextIndex;
    if (item.nextIndex < item.count) return;

    // Joined: give it the server payload form (kind 5, int32 little-endian length, body).
    PooledBuffer joined(std::move(item.buffer));
    // Read before the erase, which destroys the entry that item refers to. Erasing before the
    // event also frees the id for a new message, whatever the handler does.
    const auto length = static_cast<std::uint32_t>(item.length);
    chunkedMessages_.erase(it);
    std::uint8_t* bytes = joined.data();
    bytes[0] = JOINED_PAYLOAD_KIND;
    bytes[1] = static_cast<std::uint8_t>(length);
    bytes[2] = static_cast<std::uint8_t>(length >> 8);
    bytes[3] = static_cast<std::uint8_t>(length >> 16);
    bytes[4] = static_cast<std::uint8_t>(length >> 24);
    // The view ends at the joined length, so spare room in the pooled array is not exposed. The
    // array goes back to the pool when this method returns, so a handler copies what it keeps.
    if (!Closing()) OnData.Raise(Bytes(bytes, length + JOINED_HEADER_BYTES), KcpChannel::Reliable, compressed);
}

// Returns the arrays of messages whose last chunk never came.
void KcpConnection::ReturnChunkBuffers() {
    for (auto& [id, item] : chunkedMessages_) BytePool::Shared().Return(std::move(item.buffer));
    chunkedMessages_.clear();
}

void KcpConnection::HandleTimeout(std::uint32_t time) {
    const std::uint32_t limit = state_ == KcpState::Authenticated ? timeoutMs_ : authenticationTimeoutMs_;
    // Adding in 64 bits keeps the sum from wrapping near the top of the 32-bit range. With a last
    // receive at 5000 and a limit of 10000, the connection ends from 15000 on.
    if (static_cast<std::uint64_t>(time) >= static_cast<std::uint64_t>(lastReceiveTime_.load()) + limit) {
        DebugLogger::LogWarning("KCP: Connection timed out after not receiving any message for " + Str(limit) +
                                "ms. Disconnecting.");
        Disconnect();
    }
}

void KcpConnection::HandleDeadLink() {
    bool dead = false;
    // The flag is copied out so that Disconnect, which locks too, is called after the lock is
    // released.
    WithKcpLock([&] { dead = kcp_->State() == Kcp::STATE_DEAD; });
    if (dead) {
        DebugLogger::LogWarning("KCP Connection dead_link detected: a message was retransmitted " + Str(KCP_DEAD_LINK) +
                                " times without ack. Disconnecting.");
        Disconnect();
    }
}

void KcpConnection::HandlePing(std::uint32_t time) {
    // lastPingTime_ starts at 0, so the first ping is due one interval after the socket connected,
    // whether or not the peer has authenticated.
    if (static_cast<std::uint64_t>(time) < static_cast<std::uint64_t>(lastPingTime_.load()) + PING_INTERVAL_MS) return;
    if (state_ == KcpState::Disconnected) return;  // ended by an earlier check of this tick
    WithKcpLock([&] { SendReliableLocked(KcpHeader::Ping, {}); });
    lastPingTime_ = time;
}

// Ends a connection whose backlog, summed over the engine's four queues, has reached
// CHOKE_THRESHOLD. The counts are taken under one lock, so the total and the logged parts belong
// to the same moment.
void KcpConnection::HandleChoked() {
    std::size_t receiveQueue = 0, sendQueue = 0, receiveBuffer = 0, sendBuffer = 0;
    bool choked = false;
    WithKcpLock([&] {
        receiveQueue = kcp_->ReceiveQueueCount();
        sendQueue = kcp_->SendQueueCount();
        receiveBuffer = kcp_->ReceiveBufferCount();
        sendBuffer = kcp_->SendBufferCount();
        choked = receiveQueue + sendQueue + receiveBuffer + sendBuffer >= CHOKE_THRESHOLD;
        // Dropping the unsent backlog keeps the disconnect message, queued by Disconnect below,
        // from waiting behind it.
        if (choked) kcp_->ClearSendQueue();
    });
    if (!choked) return;
    const std::size_t total = receiveQueue + sendQueue + receiveBuffer + sendBuffer;
    DebugLogger::LogWarning(
        "KCP: disconnecting connection because it can't process data fast enough.\n"
        "Queue total " + Str(total) + ">" + Str(CHOKE_THRESHOLD) + ". rcv_queue=" + Str(receiveQueue) +
        " snd_queue=" + Str(sendQueue) + " rcv_buf=" + Str(receiveBuffer) + " snd_buf=" + Str(sendBuffer) + "\n"
        "* Try to Enable NoDelay, decrease INTERVAL, disable Congestion Window (= enable NOCWND!), increase SEND/RECV "
        "WINDOW or compress data.\n"
        "* Or perhaps the network is simply too slow on our end, or on the other end.\n");
    Disconnect();
}

}  // namespace Corvel::Brivo
