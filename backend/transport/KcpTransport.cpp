#include "backend/transport/KcpTransport.h"

#include "backend/record/DebugLogger.h"
#include "backend/record/ExceptionText.h"
#include "backend/transport/Analytics.h"
#include "backend/transport/BrivoConfig.h"
#include "platform/runtime/BytePool.h"
#include "platform/runtime/Delay.h"
#include "platform/runtime/WorkerPool.h"

#include <cstring>
#include <exception>
#include <limits>

namespace Corvel::Brivo {

namespace {

constexpr std::string_view kProcessTag = "[KcpTransport] ProcessMessage";

std::string ErrorText(const std::exception_ptr& error) { return ExceptionText(error, "unknown error"); }

void PutInt32LittleEndian(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
    at[2] = static_cast<std::uint8_t>(value >> 16);
    at[3] = static_cast<std::uint8_t>(value >> 24);
}

std::int32_t Int32LittleEndian(const std::uint8_t* at) {
    const std::uint32_t value = static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
                                (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
    return static_cast<std::int32_t>(value);
}

}  // namespace

struct KcpTransport::Private {};

// One received payload waiting for the strand; its pooled buffer goes back however it ends.
struct KcpTransport::Incoming {
    Incoming(Bytes view, bool isCompressed, std::uint64_t inSession)
        : buffer(BytePool::Shared().Rent(view.size())), length(view.size()), compressed(isCompressed),
          session(inSession) {
        std::memcpy(buffer.data(), view.data(), view.size());
    }
    ~Incoming() { BytePool::Shared().Return(std::move(buffer)); }
    Incoming(const Incoming&) = delete;
    Incoming& operator=(const Incoming&) = delete;

    std::vector<std::uint8_t> buffer;  // pooled; the payload is its first `length` bytes
    std::size_t length = 0;
    bool compressed = false;
    std::uint64_t session = 0;
};

std::shared_ptr<KcpTransport> KcpTransport::Create(Options options) {
    return std::make_shared<KcpTransport>(Private{}, std::move(options));
}

KcpTransport::KcpTransport(const Private&, Options options)
    : clock_(options.clock ? std::move(options.clock) : Clock::Default()),
      socketFactory_(std::move(options.socketFactory)) {}

KcpTransport::~KcpTransport() {
    strand_.Shutdown();
    std::shared_ptr<KcpConnection> connection;
    std::shared_ptr<CancellationSource> loop;
    {
        std::lock_guard lock(mutex_);
        connection = std::move(_kcpConnection);
        loop = std::move(_networkLoopCancellation);
    }
    if (loop) loop->Cancel();
    if (connection) {
        // Nobody is left to hear of the close: unbind first, then tell the server.
        connection->OnAuthenticated.RemoveOwner(this);
        connection->OnData.RemoveOwner(this);
        connection->OnDisconnected.RemoveOwner(this);
        try {
            connection->Disconnect();
        } catch (...) {
        }
    }
}

// ---------------------------------------------------------------- connection

std::shared_ptr<KcpConnection> KcpTransport::CurrentConnection() const {
    std::lock_guard lock(mutex_);
    return _kcpConnection;
}

bool KcpTransport::Started() const { return CurrentConnection() != nullptr; }

bool KcpTransport::Connected() const {
    auto connection = CurrentConnection();
    return connection && connection->Connected();
}

void KcpTransport::BindEvents(const std::shared_ptr<KcpConnection>& connection) {
    const std::weak_ptr<KcpTransport> weak = weak_from_this();
    const std::weak_ptr<KcpConnection> from = connection;
    connection->OnAuthenticated.Add(
        Event<>::Make(this, MethodId<&KcpTransport::OnClientConnected>(), [weak, from] {
            auto self = weak.lock();
            auto source = from.lock();
            if (self && source) self->OnClientConnected(source);
        }));
    connection->OnData.Add(Event<KcpConnection::Bytes, KcpChannel, bool>::Make(
        this, MethodId<&KcpTransport::OnClientDataReceived>(),
        [weak, from](KcpConnection::Bytes view, KcpChannel channel, bool compressed) {
            auto self = weak.lock();
            auto source = from.lock();
            if (self && source) self->OnClientDataReceived(source, view, channel, compressed);
        }));
    connection->OnDisconnected.Add(
        Event<>::Make(this, MethodId<&KcpTransport::OnClientDisconnected>(), [weak, from] {
            auto self = weak.lock();
            auto source = from.lock();
            if (self && source) self->OnClientDisconnected(source);
        }));
}

void KcpTransport::Connect() {
    std::lock_guard gate(connectGate_);
    std::shared_ptr<KcpConnection> connection;
    {
        std::lock_guard lock(mutex_);
        if (_kcpConnection) return;
        connectionEstablished_ = false;
        connection = std::make_shared<KcpConnection>(clock_, socketFactory_);
        _kcpConnection = connection;
        ++session_;
    }
    ResetUnusableFrameLogs();
    BindEvents(connection);

    const std::weak_ptr<KcpTransport> weak = weak_from_this();
    strand_.Post([weak, connection] {
        auto self = weak.lock();
        if (!self) return;
        { std::lock_guard gate(self->connectGate_); }
        self->StartConnection(connection);
    });
}

// On the strand, so that two connections never start side by side.
void KcpTransport::StartConnection(const std::shared_ptr<KcpConnection>& connection) {
    if (CurrentConnection() != connection) return;  // dropped by Disconnect meanwhile
    const std::optional<BrivoConfig::UdpAddress> address = BrivoConfig::GetUdpAddress();
    if (!address) {
        // Nothing to connect to: the attempt fails like a socket that never connected.
        DebugLogger::LogError("[BrivoClient] No udp address configured");
        OnClientDisconnected(connection);
        return;
    }
    connection->Connect(address->Host, address->Port, CONNECTION_TIMEOUT_MS, AUTHENTICATION_TIMEOUT_MS);
    if (CurrentConnection() == connection) StartNetworkLoop();
}

void KcpTransport::Disconnect() {
    std::shared_ptr<KcpConnection> connection;
    {
        std::lock_guard lock(mutex_);
        connection = _kcpConnection;
        ++session_;  // the payloads still waiting on the strand are dropped
    }
    if (connection) {
        // Raises OnDisconnected here, unless its socket had not connected yet.
        connection->Disconnect();
        std::lock_guard lock(mutex_);
        if (_kcpConnection == connection) _kcpConnection.reset();
    }
    connectionEstablished_ = false;
}

void KcpTransport::OnClientConnected(const std::shared_ptr<KcpConnection>& from) {
    if (CurrentConnection() != from) return;  // a connection already let go
    connectionEstablished_ = true;
    DebugLogger::Log("[BrivoClient] OnUdpClientConnected");
    if (ConnectionOpenedHandler) ConnectionOpenedHandler();
}

void KcpTransport::OnClientDisconnected(const std::shared_ptr<KcpConnection>& from) {
    {
        std::lock_guard lock(mutex_);
        if (_kcpConnection != from) return;  // a connection already let go, or reported
    }
    DebugLogger::Log("[BrivoClient] OnUdpClientDisconnected");
    StopNetworkLoop();
    {
        std::lock_guard lock(mutex_);
        if (_kcpConnection != from) return;
        _kcpConnection.reset();
    }
    if (!connectionEstablished_ && BrivoConfig::NextUdpUrl()) DebugLogger::Log("[BrivoClient] Next udp url");
    if (ConnectionClosedHandler) ConnectionClosedHandler();
}

// ---------------------------------------------------------------- network loop

void KcpTransport::StartNetworkLoop() {
    DebugLogger::Log("[BrivoClient] StartNetworkLoop");
    auto source = std::make_shared<CancellationSource>();
    std::shared_ptr<CancellationSource> previous;
    {
        std::lock_guard lock(mutex_);
        previous = std::exchange(_networkLoopCancellation, source);
    }
    if (previous) previous->Cancel();
    const std::weak_ptr<KcpTransport> weak = weak_from_this();
    const CancellationToken token = source->Token();
    WorkerPool::Shared().Run([weak, token, clock = clock_] { NetworkLoop(weak, token, clock); });
}

void KcpTransport::StopNetworkLoop() {
    DebugLogger::Log("[BrivoClient] StopNetworkLoop");
    std::shared_ptr<CancellationSource> source;
    {
        std::lock_guard lock(mutex_);
        source = std::move(_networkLoopCancellation);
    }
    if (source) source->Cancel();
}

bool KcpTransport::NetworkLoopRunning() const {
    std::lock_guard lock(mutex_);
    return _networkLoopCancellation != nullptr;
}

void KcpTransport::NetworkLoop(const std::weak_ptr<KcpTransport>& weak, const CancellationToken& token,
                               const std::shared_ptr<Clock>& clock) {
    while (!token.IsCancelled()) {
        {
            auto self = weak.lock();
            if (!self) return;
            if (auto connection = self->CurrentConnection()) {
                try {
                    connection->Tick();
                } catch (...) {
                    const std::exception_ptr error = std::current_exception();
                    DebugLogger::Log("[BrivoClient] NetworkLoop - Exception: " + ErrorText(error));
                    Analytics::TrackError("NetworkLoop error", error);
                    self->OnClientDisconnected(connection);
                    return;
                }
            }
        }
        // Holds no reference while it waits, so the transport can go meanwhile.
        if (!Delay(*clock, NETWORK_LOOP_INTERVAL_MS, token)) return;
    }
}

// ---------------------------------------------------------------- sending

std::span<const std::uint8_t> KcpTransport::SerializeLocked(const BrivoObject& message, bool writeLength) {
    const std::size_t offset = KIND_BYTES + (writeLength ? LENGTH_BYTES : 0);
    auto& buffer = _messageSerializationBuffer;
    const std::size_t total = _messageSerializer.Serialize(buffer, static_cast<int>(offset), message).size();
    const std::size_t encoded = total - offset;

    const bool compress = BrivoConfig::CompressionEnabled() &&
                          static_cast<std::int64_t>(total) >= static_cast<std::int64_t>(BrivoConfig::MinMessageBytesToCompress());
    if (compress) {
        DebugLogger::Log("[BrivoClient] compress message");
        const std::vector<std::uint8_t> deflated =
            _messageCompressor.Compress(std::span<const std::uint8_t>(buffer.data() + offset, encoded));
        if (buffer.size() < offset + deflated.size()) buffer.resize(offset + deflated.size());
        buffer[0] = CLIENT_DEFLATED_KIND;
        if (writeLength) PutInt32LittleEndian(buffer.data() + 1, static_cast<std::uint32_t>(deflated.size() + LENGTH_BYTES));
        if (!deflated.empty()) std::memcpy(buffer.data() + offset, deflated.data(), deflated.size());
        return std::span<const std::uint8_t>(buffer.data(), offset + deflated.size());
    }
    buffer[0] = CLIENT_MESSAGE_KIND;
    if (writeLength) PutInt32LittleEndian(buffer.data() + 1, static_cast<std::uint32_t>(total - KIND_BYTES));
    return std::span<const std::uint8_t>(buffer.data(), total);
}

void KcpTransport::DoSendRequest(BrivoObjectPtr message) {
    if (!message) return;
    PostSend([message = std::move(message)](KcpTransport& self) { self.SendOne(message); });
}

void KcpTransport::DoSendBatch(std::vector<BrivoObjectPtr> messages) {
    if (messages.empty()) return;
    PostSend([messages = std::move(messages)](KcpTransport& self) { self.SendMany(messages); });
}

void KcpTransport::PostSend(std::function<void(KcpTransport&)> send) {
    const std::weak_ptr<KcpTransport> weak = weak_from_this();
    strand_.Post([weak, send = std::move(send)] {
        auto self = weak.lock();
        if (!self) return;
        try {
            send(*self);
        } catch (...) {
            // An encoding failure loses this message only.
            DebugLogger::LogError("[BrivoClient] Failed to send message: " + ErrorText(std::current_exception()));
        }
    });
}

void KcpTransport::SendOne(const BrivoObjectPtr& message) {
    bool sent = false;
    SerializeMessage(*message, true, [&](std::span<const std::uint8_t> view) {
        // The connection copies the bytes, so the buffer is free when this returns.
        if (auto connection = CurrentConnection()) {
            connection->SendData(view, KcpChannel::Reliable);
            sent = true;
        }
    });
    if (sent && MessageSentHandler) MessageSentHandler(message);
}

void KcpTransport::SendMany(const std::vector<BrivoObjectPtr>& messages) {
    std::vector<std::vector<std::uint8_t>> copies;
    std::vector<KcpConnection::Bytes> items;
    copies.reserve(messages.size());
    items.reserve(messages.size());
    try {
        for (const auto& message : messages) {
            if (!message) continue;
            SerializeMessage(*message, false, [&](std::span<const std::uint8_t> view) {
                std::vector<std::uint8_t> copy = BytePool::Shared().Rent(view.size());
                std::memcpy(copy.data(), view.data(), view.size());
                items.emplace_back(copy.data(), view.size());
                copies.push_back(std::move(copy));
            });
        }
        if (auto connection = CurrentConnection(); connection && !items.empty()) connection->SendBatchReliable(items);
    } catch (...) {
        for (auto& copy : copies) BytePool::Shared().Return(std::move(copy));
        throw;
    }
    for (auto& copy : copies) BytePool::Shared().Return(std::move(copy));
}

// ---------------------------------------------------------------- receiving

void KcpTransport::OnClientDataReceived(const std::shared_ptr<KcpConnection>& from, Bytes view, KcpChannel,
                                        bool compressed) {
    if (CurrentConnection() != from) return;
    DebugLogger::Log("[BrivoClient] OnUdpClientDataReceived");
    if (view.empty()) {
        LogUnusableFrameOnce(UnusableFrame::TooShort, kProcessTag, "empty payload dropped");
        return;
    }
    // The channel does not matter: an unreliable server payload is read like a reliable one.
    const std::uint8_t kind = view[0];
    if (kind == SERVER_MESSAGE_KIND || kind == SERVER_DEFLATED_KIND)
        ProcessMessage(view, compressed || kind == SERVER_DEFLATED_KIND);
    else
        LogUnusableFrameOnce(UnusableFrame::UnknownKind, kProcessTag,
                             "payload of kind " + std::to_string(kind) + " dropped (" + std::to_string(view.size()) +
                                 " bytes)");
}

void KcpTransport::ProcessMessage(Bytes view, bool compressed) {
    // The connection reuses its buffer as soon as this returns.
    std::uint64_t session = 0;
    {
        std::lock_guard lock(mutex_);
        session = session_;
    }
    auto item = std::make_shared<const Incoming>(view, compressed, session);
    const std::weak_ptr<KcpTransport> weak = weak_from_this();
    strand_.Post([weak, item] {
        if (auto self = weak.lock()) self->Deliver(*item);
    });
}

void KcpTransport::Deliver(const Incoming& item) {
    const auto current = [&] {
        std::lock_guard lock(mutex_);
        return item.session == session_;
    };
    if (!current()) return;
    BrivoObjectPtr record;
    try {
        record = ReadMessage(Bytes(item.buffer.data(), item.length), item.compressed);
    } catch (const std::exception& e) {
        DebugLogger::LogError(std::string("[KcpTransport] ProcessMessage - Failed to decode message: ") + e.what());
    }
    if (record && current() && MessageReceivedHandler) MessageReceivedHandler(record);
}

BrivoObjectPtr KcpTransport::ReadMessage(Bytes view, bool compressed) {
    if (view.size() < HEADER_BYTES) {
        LogUnusableFrameOnce(UnusableFrame::TooShort, kProcessTag,
                             "payload shorter than its " + std::to_string(HEADER_BYTES) + " header bytes dropped (" +
                                 std::to_string(view.size()) + " bytes)");
        return nullptr;
    }
    const std::int32_t length = Int32LittleEndian(view.data() + KIND_BYTES);
    if (length < 0) {
        LogUnusableFrameOnce(UnusableFrame::BadLength, kProcessTag,
                             "payload with the negative length " + std::to_string(length) + " dropped (" +
                                 std::to_string(view.size()) + " bytes)");
        return nullptr;
    }
    if (static_cast<std::size_t>(length) > view.size() - HEADER_BYTES) {
        DebugLogger::LogError("[KcpTransport] ProcessMessage - Message lenght ($" + std::to_string(length) +
                              " bytes) is greater than the buffer size ($" + std::to_string(view.size()) + " bytes)");
        return nullptr;
    }
    return DecodeMessage(view.subspan(HEADER_BYTES, static_cast<std::size_t>(length)), compressed, kProcessTag);
}

}  // namespace Corvel::Brivo
