#pragma once
// A fake game server on a loopback WebSocket (127.0.0.1, ephemeral port), for tests and the
// local stand-in server. The behaviour (accounts, attributes, game variables, championship,
// leaderboards, scripted faults, the record of received messages) is GameServerCore's, with
// chat, clans, rooms, matchmaking and badges in its SocialHandlers; this class only turns frames
// into envelopes and back.
//
// Frames in: plain MessagePack, AA BB + raw deflate, and AA BC batches (3-byte little-endian
// length before each inner frame). Frames out: plain MessagePack; AA BB + raw deflate for a
// message of at least CompressMinBytes on a connection that logged in with "flagCanPack" true.
//
// Replies to a frame are sent on that frame's connection before anything the same frame causes
// elsewhere; a scripted close goes out after the frames queued before it.
//
// Typical use:
//   FakeGameServer server;                       // listening at once on 127.0.0.1:<ephemeral>
//   server.SetClientKey("key");                  // the "ckey" requests must carry before login
//   Account account = server.CreateAccount();    // device credentials: account.uid / .password
//   server.AnswerWithCode("user.login", "userOnline", 2);
//   ... connect the client to server.Url() ...
//   server.WaitForType("attr.set");
//   auto set = server.LastOfType("attr.set");    // set->DataKeys(), set->Data()->IntAt("val")

#include "tests/peers/GameServerCore.h"
#include "tests/peers/WebSocketPeer.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Corvel::Peers {

class FakeGameServer : public GameServerCore {
public:
    static constexpr std::size_t COMPRESS_MIN_BYTES = 13312;

    explicit FakeGameServer(WebSocketPeerOptions options = {});
    ~FakeGameServer() override;

    std::uint16_t Port() const { return peer_.Port(); }
    // "ws://127.0.0.1:<port><path>" (wss:// when the options carry a certificate).
    std::string Url(std::string_view path = "/") const { return peer_.Url(path); }
    // Closes every connection and the port; also done by the destructor.
    void Stop();

    // The socket underneath: raw frames, refusals, stop reading, pings, closes seen.
    WebSocketPeer& Peer() { return peer_; }
    const WebSocketPeer& Peer() const { return peer_; }
    void SetRefusal(PeerRefusal refusal) { peer_.SetRefusal(refusal); }

    // Smallest message compressed for connections that may take it; nullopt: never compress.
    void SetCompressMinBytes(std::optional<std::size_t> minBytes);

private:
    std::vector<Bytes> OnFrame(const PeerFrame& frame);
    void Send(std::vector<CoreOutput> outputs);
    Bytes Encode(const CoreOutput& output) const;

    WebSocketPeer peer_;
    std::atomic<std::size_t> compressMinBytes_{COMPRESS_MIN_BYTES};
};

}  // namespace Corvel::Peers
