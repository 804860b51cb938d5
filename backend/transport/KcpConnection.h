#pragma once
// One client connection with the game server over UDP: a KCP engine on a datagram socket, with a
// thin protocol on top (channel byte per datagram, header byte per reliable message, handshake,
// pings, time-outs, chunks of long data, batches of short data).
//
// The connection does not run by itself: its owner calls Tick() every 100 ms, and every time rule
// reads the injected clock, so the whole state machine can be driven by hand in tests.
//
// Events and threads:
// - OnAuthenticated: raised by Tick when the server answered the handshake.
// - OnData(view, channel, compressed): raised by Tick for each received message; the view is valid
//   only during the call. A joined chunked message has the server payload form (5, int32 LE
//   length, body); `compressed` tells that it came as CompressedChunk.
// - OnDisconnected: raised at most once per connection, on the thread that ended it (Tick,
//   Disconnect's caller, a sender whose datagram failed, or the socket's completion thread when
//   connecting failed). Disconnect before the socket connected raises nothing.
// - No event is raised while the connection's lock is held, so a handler may call back into the
//   connection (SendData, Disconnect) or wait for another thread. A socket failure met by a send
//   under the lock is reported by the step that sent (SendData, SendBatchReliable, Tick or the
//   socket's connect completion) once it has released the lock; one raised by the socket on its
//   own after the engine started waits for the connection's next step (at the latest the next
//   Tick).
// - Executors: the owner decides. KcpTransport ticks on its network loop task and sends from its
//   strand; the lock lets the two meet.
// - After OnDisconnected no OnAuthenticated or OnData starts, except one that a Tick running on
//   another thread at that moment had already begun.
// - Connect runs on any thread; SendData and SendBatchReliable on any thread, concurrently with
//   Tick; Tick on one thread at a time. The connection must be owned by a std::shared_ptr.
// - A connection serves once; after it has ended the owner makes a new one.

#include "backend/transport/DatagramSocket.h"
#include "backend/transport/KcpChannel.h"
#include "backend/transport/KcpHeader.h"
#include "backend/transport/KcpState.h"
#include "platform/kcp/Kcp.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Event.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace Corvel::Brivo {

class KcpConnection : public std::enable_shared_from_this<KcpConnection> {
public:
    using KcpState = Brivo::KcpState;
    using SocketFactory = std::function<std::shared_ptr<DatagramSocket>()>;
    using Bytes = std::span<const std::uint8_t>;

    static constexpr std::size_t DATAGRAM_BUFFER_BYTES = 1200;
    static constexpr std::uint32_t KCP_CONVERSATION = 0;
    static constexpr int KCP_NODELAY = 1;
    static constexpr int KCP_INTERVAL_MS = 10;
    static constexpr int KCP_FAST_RESEND = 2;
    static constexpr bool KCP_CONGESTION_WINDOW_OFF = true;
    static constexpr std::uint32_t KCP_SEND_WINDOW = 4096;     // segments
    static constexpr std::uint32_t KCP_RECEIVE_WINDOW = 4096;  // segments
    static constexpr std::uint32_t KCP_MTU = 1199;             // bytes; plus the channel byte: 1200
    static constexpr std::uint32_t KCP_DEAD_LINK = 40;         // transmissions of one segment
    static constexpr std::size_t KCP_SEGMENT_PAYLOAD_BYTES = 1175;
    static constexpr std::size_t UNRELIABLE_MAX_MESSAGE_BYTES = 1199;
    static constexpr std::size_t CHUNK_DATA_BYTES = 1171;
    static constexpr std::size_t CHUNK_HEADER_BYTES = 3;    // id, index, count
    static constexpr std::size_t MAX_CHUNKS = 255;
    static constexpr std::size_t CHUNK_FIRST_ROOM = 8;      // chunks a new chunked message has room for
    static constexpr std::size_t JOINED_HEADER_BYTES = 5;   // kind 5 and int32 LE length
    static constexpr std::uint8_t JOINED_PAYLOAD_KIND = 5;
    static constexpr std::size_t MAX_BATCH_BYTES = 1176;    // header byte included
    static constexpr std::size_t BATCH_ITEM_LENGTH_BYTES = 3;
    static constexpr std::uint32_t PING_INTERVAL_MS = 1000;
    static constexpr std::size_t CHOKE_THRESHOLD = 10000;   // segments in the engine's four queues

    static int ReliableMaxMessageSize_Unconstrained(std::uint32_t rcvWnd);
    static int ReliableMaxMessageSize(std::uint32_t rcvWnd);

    // Largest reliable message, header byte included: 298450 bytes.
    static constexpr std::size_t KCP_MESSAGE_BUFFER_BYTES =
        (MAX_CHUNKS < KCP_RECEIVE_WINDOW ? MAX_CHUNKS : KCP_RECEIVE_WINDOW) * KCP_SEGMENT_PAYLOAD_BYTES - 1176 + 1;

    // Null clock: Clock::Default(); null factory: a UdpSocketWrapper on the same clock.
    explicit KcpConnection(std::shared_ptr<Clock> clock = nullptr, SocketFactory socketFactory = nullptr);
    ~KcpConnection();
    KcpConnection(const KcpConnection&) = delete;
    KcpConnection& operator=(const KcpConnection&) = delete;

    Event<> OnAuthenticated;
    Event<Bytes, KcpChannel, bool> OnData;
    Event<> OnDisconnected;

    // Starts the socket's connection and returns at once. `timeout`: silence allowed once
    // authenticated; `authenticationTimeout`: silence allowed before (timeout when not above 0).
    void Connect(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout,
                 std::chrono::milliseconds authenticationTimeout);
    // Ends the connection; safe more than once and from any thread.
    void Disconnect();
    // Sends data on the channel; long reliable data goes as chunks.
    void SendData(Bytes data, KcpChannel channel);
    // Sends the items packed into batches. An item is a client payload without its length field
    // (kind byte, body). One that leaves alone (a batch of one, or an item too large for an empty
    // batch) goes out through SendData in the plain form, its length field put back after the kind
    // byte, since the server reads a lone message that way.
    void SendBatchReliable(const std::vector<Bytes>& items);
    void Tick();

    // The socket exists and is connected and the state is Authenticated.
    bool Connected() const;
    KcpState State() const { return state_.load(); }

private:
    struct ChunkedMessageItem {
        std::vector<std::uint8_t> buffer;  // 5 header bytes, then room for the chunks so far (it grows)
        int length = 0;                    // data bytes received so far
        std::size_t count = 0;             // chunk count of the message
        std::size_t nextIndex = 0;         // chunks arrive in order
    };

    // Runs fn under the connection's lock, then reports a socket failure met meanwhile.
    template <class F>
    void WithKcpLock(F&& fn);

    void OnSocketConnected(DatagramSocket* from);
    void OnSocketDisconnected(DatagramSocket* from);
    void ReportSocketFailure();
    void ReportDeferredSocketFailure();
    void DisposeSocket();
    std::shared_ptr<DatagramSocket> CurrentSocket() const;

    // These take the lock themselves unless their name ends in Locked.
    void SendReliableLocked(KcpHeader header, Bytes content);
    void SendUnreliable(Bytes message);
    void SendBatchData(const std::vector<Bytes>& items, std::size_t startIndex, std::size_t count,
                       std::size_t bufferLength);
    // SendData of a batch item in the plain form: kind byte, int32 little-endian length of the
    // body + 4, body.
    void SendBatchItemAlone(Bytes item);
    void SocketSendLocked(KcpChannel channel, Bytes data);
    void SocketSendReliable(Bytes data);  // the engine's output, called under the lock

    void TickIncoming();
    void TickOutgoing();
    void SocketReceive();
    void RawInput(std::size_t msgLength);
    bool ReceiveNextReliable(KcpHeader& header, Bytes& message);
    void HandleReliableData(Bytes content);
    void HandleReliableChunk(Bytes content, bool compressed);
    void HandleTimeout(std::uint32_t time);
    void HandleDeadLink();
    void HandlePing(std::uint32_t time);
    void HandleChoked();
    void UpdateLastReceiveTime();
    std::uint32_t NowMs() const;
    bool Closing() const { return closing_.load(); }
    void ReturnChunkBuffers();

    std::shared_ptr<Clock> clock_;
    SocketFactory socketFactory_;

    mutable std::mutex socketMutex_;  // guards socket_ only; taken after kcpLock_, never before
    std::shared_ptr<DatagramSocket> socket_;

    std::mutex kcpLock_;
    std::atomic<bool> socketFailurePending_{false};
    std::unique_ptr<Kcp> kcp_;
    std::atomic<bool> engineCreated_{false};

    std::atomic<KcpState> state_{KcpState::Disconnected};
    // Set once the connection is being ended (or was given up before it connected); from then on
    // nothing raises or connects again.
    std::atomic<bool> closing_{false};

    std::vector<std::uint8_t> socketReceiveBuffer_;
    std::vector<std::uint8_t> socketSendBuffer_;
    std::vector<std::uint8_t> kcpMessageBuffer_;
    std::vector<std::uint8_t> kcpSendBuffer_;
    std::map<std::uint8_t, ChunkedMessageItem> chunkedMessages_;
    std::uint8_t chunkedMessageId_ = 0;

    std::uint32_t timeoutMs_ = 0;
    std::uint32_t authenticationTimeoutMs_ = 0;
    std::atomic<std::uint32_t> lastReceiveTime_{0};
    std::atomic<std::uint32_t> lastPingTime_{0};
    std::atomic<Clock::TimePoint> refTimeStart_{};
};

}  // namespace Corvel::Brivo
