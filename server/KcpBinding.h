#pragma once
// The game server core on a loopback UDP socket (127.0.0.1; an ephemeral port unless the options
// choose one) that speaks the KCP connection protocol: a channel byte per datagram (1 reliable, 2 unreliable), a header byte per
// reliable message (1 handshake, 2 ping, 3 data, 4 disconnect, 5 chunk, 6 compressed chunk,
// 7 batch), the client's payload forms in and the server's out. The behaviour behind it is the
// core's (which may serve other transports at the same time), so the scenarios of the WebSocket
// binding run unchanged over UDP.
//
// Every source address is one connection (numbered from the core's base for it + 1) with a KCP
// engine of conversation 0 and the client's settings; only a reliable datagram of well-formed
// segments of conversation 0 opens one (anything else from a new address is logged and dropped).
// When a connection ends (a disconnect either way, silence, a drop, Stop) the core is told, so
// that it lets go of everything the connection held. Before a reliable datagram reaches that
// engine the peer checks its segments with a parser of its own (ParseSegments), so a client that
// sends a malformed or foreign segment is caught here rather than silently dropped.
//
// A message that does not decode is logged and dropped; one larger than MAX_MESSAGE_BYTES, or a
// chunked one that grows past it, ends its connection with a disconnect message.
//
// Client payloads: kind 4 (MessagePack) or 6 (raw deflate), int32 LE = 4 + body length, body;
// inside a batch the length field is absent. Decoded with zlib and msgpack-cxx only.
// Server payloads: kind 5 or 7, int32 LE = body length, body. A message goes out as one Data
// message when it fits one KCP segment, else as chunks of the body alone (CompressedChunk when
// the body is deflated), or as an unreliable datagram when asked to.
//
// A share of the datagrams either way may be lost on purpose (seeded, so runs repeat). A wire hook
// (KcpWireHook; the tests' faults: silence, a withheld handshake, swapped or doubled datagrams)
// may drop what arrives and change what leaves; the program sets none. Connections can be ended
// with a disconnect message or forgotten without a word, and odd datagrams and raw messages sent
// by hand.
//
// Threads: one thread of its own reads the socket and runs the engines on real time. Every
// member is safe from any thread. The core's handlers run on the binding's thread; the Wait*
// members wait in real time (they bound a test, they are no time rule).

#include "server/GameServerCore.h"
#include "server/WebSocketPeer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace Corvel {
class Kcp;
}

namespace Corvel::Server {

// One KCP segment header as it travels (little-endian): conv, cmd, frg, wnd, ts, sn, una, len.
struct KcpSegmentHeader {
    static constexpr std::size_t BYTES = 24;
    std::uint32_t conv = 0;
    std::uint8_t cmd = 0;
    std::uint8_t frg = 0;
    std::uint16_t wnd = 0;
    std::uint32_t ts = 0;
    std::uint32_t sn = 0;
    std::uint32_t una = 0;
    std::uint32_t len = 0;
};

// The segments of one reliable datagram (channel byte removed); none when a header or its data
// is cut short, or when a command is none of 81 to 84.
std::optional<std::vector<KcpSegmentHeader>> ParseSegments(std::span<const std::uint8_t> bytes);

// One reliable message that a client sent.
struct KcpClientMessage {
    int connection = 0;
    std::uint8_t header = 0;
    std::vector<std::uint8_t> content;
};

// One client payload as it arrived (in a Data message, joined from chunks, or in a batch).
struct KcpClientPayload {
    int connection = 0;
    std::uint8_t kind = 0;
    std::optional<std::int32_t> lengthField;  // absent inside a batch
    std::size_t bytes = 0;                    // the whole payload, kind byte included
    bool chunked = false;
    bool inBatch = false;
};

// How the peer sent one message of the core (or of SendMessage).
struct KcpServerSend {
    int connection = 0;
    std::uint8_t header = 0;  // 3 data, 5 chunk, 6 compressed chunk; 0 for an unreliable datagram
    std::uint8_t kind = 0;    // 5 plain or 7 deflated body
    std::size_t chunks = 0;   // 0 unless chunked
};

// What a wire hook is asked; it runs on the binding's thread under the binding's lock, so it must
// not call the binding.
class KcpWireHook {
public:
    using Datagram = std::vector<std::uint8_t>;
    virtual ~KcpWireHook() = default;
    // An arriving datagram; false drops it unread.
    virtual bool Incoming(std::span<const std::uint8_t> datagram) = 0;
    // The datagrams to write now in place of one leaving on `connection` (none, it, it twice, ...).
    virtual std::vector<Datagram> Outgoing(int connection, Datagram datagram) = 0;
    // Asked on every turn of the thread: datagrams held back earlier that are to leave now.
    virtual std::vector<std::pair<int, Datagram>> Due() = 0;
    // Whether the handshake of `connection` is answered.
    virtual bool AnswersHandshake(int connection) = 0;
};

struct KcpBindingOptions {
    // 0: any free port.
    std::uint16_t port = 0;
    // Whether ClientMessages(), Payloads() and Sends() keep everything (a long-running server
    // turns it off).
    bool record = true;
    // Bodies of at least this many bytes go out deflated (kind 7, CompressedChunk); none: never.
    std::optional<std::size_t> compressMinBytes;
    std::uint64_t seed = 7;
};

class KcpBinding {
public:
    static constexpr std::size_t MAX_MESSAGE_BYTES = 400000;
    static constexpr std::size_t DATAGRAM_BYTES = 1200;
    static constexpr std::uint32_t MTU = 1199;
    static constexpr std::uint32_t WINDOW = 4096;
    static constexpr std::size_t SEGMENT_PAYLOAD_BYTES = 1175;
    static constexpr std::size_t CHUNK_DATA_BYTES = 1171;

    enum class SendForm { Auto, Chunks, Unreliable };

    // Attaches itself to `core` as a transport; the core must outlive it. Throws
    // std::runtime_error when the port cannot be bound.
    explicit KcpBinding(GameServerCore& core, KcpBindingOptions options = {});
    ~KcpBinding();
    KcpBinding(const KcpBinding&) = delete;
    KcpBinding& operator=(const KcpBinding&) = delete;

    std::uint16_t Port() const { return port_; }
    // Stops the thread and closes the socket; also done by the destructor.
    void Stop();

    // --- behaviour ---
    // None by default; null removes it.
    void SetWireHook(std::shared_ptr<KcpWireHook> hook);
    // Each datagram, in either direction, is lost with this chance (0 to 1).
    void SetDropShare(double share);
    void SetCompressMinBytes(std::optional<std::size_t> minBytes);
    // How the core's replies and pushes go out.
    void SetSendForm(SendForm form);

    // --- sending by hand, to a connection (0: the most recent) ---
    // The message in the server payload form; `deflate` sends its body deflated (kind 7).
    void SendMessage(const GameValue& message, SendForm form = SendForm::Auto, bool deflate = false,
                     int connection = 0);
    // A payload as given (any kind byte and length field), in one Data message.
    void SendPayload(std::vector<std::uint8_t> payload, int connection = 0);
    // One reliable message: the header byte, then the content.
    void SendReliable(std::uint8_t header, std::vector<std::uint8_t> content = {}, int connection = 0);
    // A datagram exactly as given (channel byte included).
    void SendDatagram(std::vector<std::uint8_t> datagram, int connection = 0);
    void SendDisconnect(int connection = 0);
    // Forgets the connection without a word: later datagrams from it start a new one.
    void ForgetConnection(int connection = 0);

    // --- records ---
    std::vector<KcpClientMessage> ClientMessages() const;
    std::vector<KcpClientPayload> Payloads() const;
    std::vector<KcpServerSend> Sends() const;
    int Connections() const;
    int Handshakes() const;
    int Disconnects() const;
    std::size_t DatagramsReceived() const;
    std::size_t LargestDatagram() const;
    // Reliable datagrams whose segments failed ParseSegments or were not of conversation 0.
    std::size_t BadDatagrams() const;
    // Waits until pred() holds (checked whenever the peer records something).
    bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = std::chrono::seconds(5)) const;

    static std::vector<std::uint8_t> ServerPayload(std::uint8_t kind, std::span<const std::uint8_t> body);

private:
    struct Session;

    void Run();
    void OnDatagram(const std::string& key, const void* address, unsigned addressLength,
                    std::span<const std::uint8_t> datagram);
    void HandleMessage(int connection, const KcpClientMessage& message);
    void HandlePayload(int connection, std::span<const std::uint8_t> payload, bool chunked, bool inBatch);
    void HandleBatch(int connection, std::span<const std::uint8_t> content);
    void Deliver(std::vector<CoreOutput> outputs);
    void SendMessageLocked(Session& session, const GameValue& message, SendForm form, bool deflate);
    void SendReliableLocked(Session& session, std::span<const std::uint8_t> message);
    void EmitLocked(Session& session, std::vector<std::uint8_t> datagram);
    void WriteLocked(const Session& session, const std::vector<std::uint8_t>& datagram);
    Session* FindLocked(int connection);
    std::uint32_t NowMs() const;
    bool Lose();
    void Changed();
    void EndSessionLocked(int connection, const std::string& why);
    // Every session leaves through here, so that the core hears of it (TellEnded, unlocked).
    std::map<std::string, std::unique_ptr<Session>>::iterator EraseLocked(std::map<std::string, std::unique_ptr<Session>>::iterator it);
    void TellEnded();

    GameServerCore& core_;
    const bool record_;
    int base_ = 0;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    using SessionMap = std::map<std::string, std::unique_ptr<Session>>;
    SessionMap sessions_;  // by source address
    std::vector<int> ended_;  // connections gone, for the core to hear of outside the lock
    int lastConnection_ = 0;
    int connectionCount_ = 0;
    std::shared_ptr<KcpWireHook> hook_;
    double dropShare_ = 0;
    std::optional<std::size_t> compressMinBytes_;
    SendForm sendForm_ = SendForm::Auto;
    std::mt19937_64 random_;

    std::vector<KcpClientMessage> messages_;
    std::vector<KcpClientPayload> payloads_;
    std::vector<KcpServerSend> sends_;
    int handshakes_ = 0;
    int disconnects_ = 0;
    std::size_t datagrams_ = 0;
    std::size_t largest_ = 0;
    std::size_t bad_ = 0;

    std::thread thread_;
};

}  // namespace Corvel::Server
