#pragma once
// Loopback WebSocket server (ws:// or wss:// on 127.0.0.1, an ephemeral port unless one is
// chosen): the socket side of the WebSocket binding, and of the tests' fake game server.
//
// It records every data frame a client sends, with its arrival time, and decodes it on its own:
// zlib raw inflate for frames that start with AA BB, msgpack-cxx for the MessagePack inside. It
// never uses the client library's codecs, so one mistake cannot hide on both sides.
//
// Threads: the peer runs one I/O thread of its own. The handler runs on it (it may call Push,
// Close and the observers, never Stop); every other member is safe to call from any thread. The Wait* members wait in real time for something to happen
// (they bound a test, they are no time rule).

#include <msgpack.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Corvel::Server {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t COMPRESSED_HEADER[2] = {0xAA, 0xBB};
inline constexpr std::uint8_t BATCH_HEADER[2] = {0xAA, 0xBC};

// Raw deflate (no zlib header or trailer), zlib windowBits -15.
Bytes RawDeflate(std::span<const std::uint8_t> data, int level = 1);
// The gzip form (header and trailer), for files served compressed.
Bytes Gzip(std::span<const std::uint8_t> data, int level = -1);
// Most bytes one message may inflate to: a small frame must not expand into gigabytes.
inline constexpr std::size_t MAX_INFLATED_BYTES = 16u * 1024u * 1024u;
// Throws std::runtime_error on data that is not a complete raw deflate stream, or that inflates
// to more than `limit` bytes.
Bytes RawInflate(std::span<const std::uint8_t> data, std::size_t limit = MAX_INFLATED_BYTES);
// AA BB followed by the raw deflate of `messagePack`: the compressed frame form.
Bytes CompressedFrame(std::span<const std::uint8_t> messagePack);

// A MessagePack value for building test messages: nil, bool, integer, double, string, binary,
// array or string-keyed map.
struct MsgValue;
using MsgArray = std::vector<MsgValue>;
using MsgMap = std::map<std::string, MsgValue>;
struct MsgValue {
    std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double, std::string, Bytes, MsgArray, MsgMap> value;
    MsgValue() : value(nullptr) {}
    MsgValue(std::nullptr_t) : value(nullptr) {}
    MsgValue(bool b) : value(b) {}
    MsgValue(int i) : value(std::int64_t{i}) {}
    MsgValue(std::int64_t i) : value(i) {}
    MsgValue(std::uint64_t u) : value(u) {}
    MsgValue(double d) : value(d) {}
    MsgValue(const char* s) : value(std::string(s)) {}
    MsgValue(std::string s) : value(std::move(s)) {}
    MsgValue(Bytes b) : value(std::move(b)) {}
    MsgValue(MsgArray a) : value(std::move(a)) {}
    MsgValue(MsgMap m) : value(std::move(m)) {}
};

// Encodes with msgpack-cxx (integers in their smallest form, as msgpack-cxx writes them).
Bytes EncodeMsgPack(const MsgValue& value);
inline Bytes EncodeMap(const MsgMap& map) { return EncodeMsgPack(MsgValue(map)); }
// For layouts MsgValue cannot express (a chosen integer width, a float32 ...).
Bytes PackWith(const std::function<void(msgpack::packer<msgpack::sbuffer>&)>& write);

// Looks up `key` in a decoded map; null when `object` is no map or has no such key.
const msgpack::object* MapFind(const msgpack::object& object, std::string_view key);

struct PeerFrame {
    int connection = 0;  // 1 for the first connection the peer opened, 2 for the next ...
    Bytes bytes;         // exactly as received
    bool binary = true;
    std::chrono::steady_clock::time_point arrivedAt;
    bool compressed = false;  // started with AA BB
    bool batch = false;       // started with AA BC (kept raw, not decoded)
    // The decoded MessagePack value (after inflating a compressed frame); null when it failed.
    std::shared_ptr<const msgpack::object_handle> decoded;
    std::string decodeError;

    bool IsMap() const { return decoded && decoded->get().type == msgpack::type::MAP; }
    // Top-level key of a decoded map.
    const msgpack::object* Find(std::string_view key) const {
        return decoded ? MapFind(decoded->get(), key) : nullptr;
    }
    // The decoded value as text, for assertion messages.
    std::string Text() const;
};

struct PeerClose {
    int connection = 0;
    std::uint16_t code = 0;  // 1005 when the client's close frame had no code
    std::string reason;
};

struct WebSocketPeerOptions {
    // wss:// when both are given (PEM text).
    std::string certificatePem;
    std::string privateKeyPem;
    std::size_t maxMessageBytes = 64u * 1024u * 1024u;
    // Connections are numbered from connectionBase + 1.
    int connectionBase = 0;
    // Whether Frames() and ClientCloses() keep everything (a long-running server turns it off).
    bool record = true;
    // 0: any free port.
    std::uint16_t port = 0;
};

// What becomes of a new connection.
enum class PeerAdmission {
    Serve,
    CloseTcp,       // TCP is accepted and closed at once
    RejectUpgrade,  // the upgrade request is answered with HTTP 403
};

class WebSocketPeer {
public:
    // Called on the peer's thread for every data frame; the frames it returns go back to the
    // same connection, in order, after any echo.
    using Handler = std::function<std::vector<Bytes>(const PeerFrame&)>;
    // Called on the peer's thread once a connection has ended, however it ended.
    using ClosedHandler = std::function<void(int connection)>;

    explicit WebSocketPeer(WebSocketPeerOptions options = {});
    ~WebSocketPeer();
    WebSocketPeer(const WebSocketPeer&) = delete;
    WebSocketPeer& operator=(const WebSocketPeer&) = delete;

    std::uint16_t Port() const;
    // "ws://127.0.0.1:<port><path>" (wss:// with TLS).
    std::string Url(std::string_view path = "/") const;
    // Closes every connection and the port; also done by the destructor.
    void Stop();

    // --- behaviour ---
    void SetEcho(bool echo);
    void SetHandler(Handler handler);
    void SetClosedHandler(ClosedHandler handler);
    // false: no connection reads any more (pings go unanswered, frames wait in TCP); true reads
    // on. Applies to open connections and to the ones opened later.
    void SetReading(bool reading);
    // Asked for each new connection, when it is accepted and again at its upgrade request (a
    // test's refusals go through it); none: every connection is served.
    using AdmissionHook = std::function<PeerAdmission()>;
    void SetAdmissionHook(AdmissionHook hook);
    // false: the port stays bound but does not listen, so connects are refused; true listens again.
    void SetListening(bool listening);

    // `connection` 0 means the most recent open connection. False when there is none.
    bool Push(Bytes frame, int connection = 0);
    bool PushText(std::string text, int connection = 0);
    // Starts the closing handshake after the frames queued before it.
    bool Close(std::uint16_t code, std::string reason, int connection = 0);
    // Closes the TCP connection without any close frame.
    bool Drop(int connection = 0);

    // --- observation ---
    std::vector<PeerFrame> Frames() const;
    std::size_t FrameCount() const;
    int ConnectionsOpened() const;
    int OpenConnections() const;
    int PingsReceived() const;
    // Close frames the clients sent (or answered with).
    std::vector<PeerClose> ClientCloses() const;

    bool WaitForFrames(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
    bool WaitForConnections(int opened, std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
    bool WaitForOpenConnections(int open, std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
    bool WaitForPings(int count, std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
    bool WaitForClientCloses(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5)) const;

    class Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace Corvel::Server
