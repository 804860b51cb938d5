#pragma once
// The game server core on a loopback WebSocket (127.0.0.1; an ephemeral port unless the options
// choose one). This class only turns frames into envelopes and back; the behaviour is the core's,
// which may serve other transports at the same time.
//
// Frames in: plain MessagePack, AA BB + raw deflate, and AA BC batches (3-byte little-endian
// length before each inner frame). Frames out: plain MessagePack; AA BB + raw deflate for a
// message of at least CompressMinBytes on a connection that logged in with "flagCanPack" true.
// A frame that does not decode is logged and dropped; one above the options' maxMessageBytes
// closes its connection.
//
// Replies to a frame are sent on that frame's connection before anything the same frame causes
// elsewhere; a scripted close goes out after the frames queued before it.
//
// Threads: every member is safe from any thread; the core is called on the peer's I/O thread.

#include "server/GameServerCore.h"
#include "server/WebSocketPeer.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Corvel::Server {

class WebSocketBinding {
public:
    static constexpr std::size_t COMPRESS_MIN_BYTES = 13312;

    // Attaches itself to `core` as a transport; the core must outlive it.
    explicit WebSocketBinding(GameServerCore& core, WebSocketPeerOptions options = {});
    ~WebSocketBinding();
    WebSocketBinding(const WebSocketBinding&) = delete;
    WebSocketBinding& operator=(const WebSocketBinding&) = delete;

    std::uint16_t Port() const { return peer_.Port(); }
    // "ws://127.0.0.1:<port><path>" (wss:// when the options carry a certificate).
    std::string Url(std::string_view path = "/") const { return peer_.Url(path); }
    // Closes every connection and the port, and leaves the core; also done by the destructor.
    void Stop();

    // The socket underneath: raw frames, refusals, stop reading, pings, closes seen.
    WebSocketPeer& Peer() { return peer_; }
    const WebSocketPeer& Peer() const { return peer_; }

    // Smallest message compressed for connections that may take it; nullopt: never compress.
    void SetCompressMinBytes(std::optional<std::size_t> minBytes);

private:
    static WebSocketPeerOptions Numbered(WebSocketPeerOptions options, int base);
    std::vector<Bytes> OnFrame(const PeerFrame& frame);
    void Send(std::vector<CoreOutput> outputs);
    Bytes Encode(const CoreOutput& output) const;

    GameServerCore& core_;
    const int base_;
    WebSocketPeer peer_;
    std::atomic<std::size_t> compressMinBytes_{COMPRESS_MIN_BYTES};
    std::atomic<bool> stopped_{false};
};

}  // namespace Corvel::Server
