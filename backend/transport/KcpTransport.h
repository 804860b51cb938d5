#pragma once
// KcpTransport: carries the client's message envelopes over one KCP connection on UDP, to the UDP
// address that BrivoConfig currently points at. A connection that closes without ever finishing
// its handshake moves that address on by one; an established one never does.
//
// Payloads (inside the connection's Data messages, chunks and batches):
//   client to server  kind 4 = MessagePack map, 6 = its raw deflate (from
//                     BrivoConfig::MinMessageBytesToCompress on, header bytes counted, while
//                     BrivoConfig::CompressionEnabled); then int32 LE = the bytes after the kind
//                     byte (4 + body length); then the body. Batch items carry no length field.
//   server to client  kind 5 = MessagePack map, 7 = raw deflate; then int32 LE = the body
//                     length (the 5 header bytes not counted); then the body; bytes after the
//                     body are ignored. A payload the connection delivers as compressed (a joined
//                     CompressedChunk message) is inflated whatever its kind byte says.
// Any other first byte is dropped without a word; a length field beyond the bytes present (or
// negative), a payload shorter than its header, a body that fails to inflate or to parse, or one
// that is no map, is dropped and the connection goes on.
//
// Network loop: one pool task per StartNetworkLoop ticks the connection at once and then every
// NETWORK_LOOP_INTERVAL_MS on the transport's clock (Options::clock), so tests drive it by hand.
// It keeps running idle while no connection exists, until StopNetworkLoop or the next start.
//
// Executors: each transport has one strand (a serial executor over the worker pool) for its
// connection's work: starting a connection, encoding and sending the messages, and decoding the
// received payloads and handing them over. The network loop is a pool task of its own that
// ticks the connection (the connection's own lock lets ticks and sends meet).
//
// Callbacks (see Transport.h): ConnectionOpenedHandler on the loop's thread when the handshake
// was answered; ConnectionClosedHandler once per connection, on the thread that ended it (the
// loop, the strand, the socket's completion thread, or the caller of Disconnect: the close of a
// connection whose socket had connected is reported inside Disconnect, while
// ConnectionEstablished() still holds that connection's value); MessageReceivedHandler on the
// strand, one payload at a time in arrival order, never with none. Events of a connection that
// has been dropped or replaced are ignored, and payloads still waiting to be decoded when
// Disconnect or a new Connect comes are dropped. No callback starts before Connect has returned.
//
// Sending: DoSendRequest and DoSendBatch return at once; the strand encodes the messages in the
// order they were handed over into the one shared buffer and gives them to the connection, or
// drops them when no connection exists.
//
// Threads: every member is safe from any thread; none blocks on the network. No lock of the
// transport is held while a callback runs. Create it with Create (shared_ptr): the loop and the
// strand's handlers hold only weak references, so dropping the transport ends them.

#include "backend/record/BrivoObject.h"
#include "backend/transport/KcpChannel.h"
#include "backend/transport/KcpConnection.h"
#include "backend/transport/Transport.h"
#include "platform/runtime/CancellationToken.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Strand.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace Corvel::Brivo {

class KcpTransport final : public Transport, public std::enable_shared_from_this<KcpTransport> {
public:
    using Bytes = std::span<const std::uint8_t>;

    static constexpr Clock::Duration NETWORK_LOOP_INTERVAL_MS{100};
    static constexpr std::chrono::milliseconds CONNECTION_TIMEOUT_MS{3000};      // silence once authenticated
    static constexpr std::chrono::milliseconds AUTHENTICATION_TIMEOUT_MS{5000};  // silence before

    static constexpr std::uint8_t CLIENT_MESSAGE_KIND = 4;
    static constexpr std::uint8_t SERVER_MESSAGE_KIND = 5;
    static constexpr std::uint8_t CLIENT_DEFLATED_KIND = 6;
    static constexpr std::uint8_t SERVER_DEFLATED_KIND = 7;
    static constexpr std::size_t KIND_BYTES = 1;
    static constexpr std::size_t LENGTH_BYTES = 4;  // int32, little-endian
    static constexpr std::size_t HEADER_BYTES = KIND_BYTES + LENGTH_BYTES;

    struct Options {
        // Times the network loop and every connection; null means Clock::Default().
        std::shared_ptr<Clock> clock;
        // Makes the datagram socket of each connection; null: a UdpSocketWrapper on `clock`.
        KcpConnection::SocketFactory socketFactory;
    };

    static std::shared_ptr<KcpTransport> Create(Options options = {});
    ~KcpTransport() override;

    // Starts a connection to BrivoConfig::GetUdpAddress() and returns at once; nothing while a
    // connection object exists.
    void Connect() override;
    // Ends the connection and clears ConnectionEstablished (see the callbacks above).
    void Disconnect() override;
    // A connection object exists.
    bool Started() const override;
    // The connection's socket is connected and its handshake was answered.
    bool Connected() const override;
    // The current connection finished its handshake; false again on Connect and Disconnect.
    bool ConnectionEstablished() const { return connectionEstablished_.load(); }

    // Sends one message on the reliable channel; SendMessage is the same.
    void DoSendRequest(BrivoObjectPtr message);
    void SendMessage(BrivoObjectPtr message) { DoSendRequest(std::move(message)); }
    // Sends the messages packed into reliable batches; SendBatch is the same.
    void DoSendBatch(std::vector<BrivoObjectPtr> messages);
    void SendBatch(std::vector<BrivoObjectPtr> messages) { DoSendBatch(std::move(messages)); }

    // Encodes `message` into the shared buffer in the client payload form (with or without the
    // length field) and calls use(view) while the buffer is still reserved; `use` must copy the
    // bytes out before it returns. Throws what encoding or deflating throws.
    template <class Use>
    decltype(auto) SerializeMessage(const BrivoObject& message, bool writeLength, Use&& use) {
        SemaphoreLock hold(_messageSerializationSemaphore);
        return std::forward<Use>(use)(SerializeLocked(message, writeLength));
    }

    // Decodes one server payload: the record, or none when the payload is dropped. Throws when
    // the body fails to inflate or to parse.
    BrivoObjectPtr ReadMessage(Bytes view, bool compressed);

    // Loop control.
    void StartNetworkLoop();
    void StopNetworkLoop();
    bool NetworkLoopRunning() const;

    struct Private;
    KcpTransport(const Private&, Options options);

private:
    struct Incoming;

    std::span<const std::uint8_t> SerializeLocked(const BrivoObject& message, bool writeLength);

    // Connection events, for the connection they came from.
    void OnClientConnected(const std::shared_ptr<KcpConnection>& from);
    void OnClientDataReceived(const std::shared_ptr<KcpConnection>& from, Bytes view, KcpChannel channel,
                              bool compressed);
    void OnClientDisconnected(const std::shared_ptr<KcpConnection>& from);
    void StartConnection(const std::shared_ptr<KcpConnection>& connection);
    void BindEvents(const std::shared_ptr<KcpConnection>& connection);

    static void NetworkLoop(const std::weak_ptr<KcpTransport>& weak, const CancellationToken& token,
                            const std::shared_ptr<Clock>& clock);

    // Receiving: copies the payload and posts its decoding to the strand.
    void ProcessMessage(Bytes view, bool compressed);
    void Deliver(const Incoming& item);

    // Sending, on the strand.
    void PostSend(std::function<void(KcpTransport&)> send);
    void SendOne(const BrivoObjectPtr& message);
    void SendMany(const std::vector<BrivoObjectPtr>& messages);

    std::shared_ptr<KcpConnection> CurrentConnection() const;

    const std::shared_ptr<Clock> clock_;
    const KcpConnection::SocketFactory socketFactory_;

    // Held by Connect while it runs, and briefly by the strand before it starts the connection,
    // so that no callback can run before Connect has returned.
    std::mutex connectGate_;

    // Guards the fields below it.
    mutable std::mutex mutex_;
    std::shared_ptr<KcpConnection> _kcpConnection;
    std::shared_ptr<CancellationSource> _networkLoopCancellation;
    // Moves on at every Connect and Disconnect; payloads received in an older one are dropped.
    std::uint64_t session_ = 0;

    std::atomic<bool> connectionEstablished_{false};

    // Last: shut down first, so that no handler starts on a transport being destroyed.
    Strand strand_;
};

}  // namespace Corvel::Brivo
