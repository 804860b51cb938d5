#pragma once
// A fake game server on a loopback WebSocket (127.0.0.1, ephemeral port), for tests: a game server
// core of its own behind the server's WebSocket binding. The behaviour (accounts, attributes, game
// variables, championship, leaderboards, the record of received messages; chat, clans, rooms,
// matchmaking and badges in its SocialHandlers) is GameServerCore's; the frames are
// WebSocketBinding's; the scripted faults are ScriptedFaults'.
//
// Typical use:
//   FakeGameServer server;                       // listening at once on 127.0.0.1:<ephemeral>
//   server.SetClientKey("key");                  // the "ckey" requests must carry before login
//   server.SeedRivals();                         // stand-in players on the board and in the championship
//   Account account = server.CreateAccount();    // device credentials: account.uid / .password
//   server.AnswerWithCode("user.login", "userOnline", 2);
//   ... connect the client to server.Url() ...
//   server.WaitForType("attr.set");
//   auto set = server.LastOfType("attr.set");    // set->DataKeys(), set->Data()->IntAt("val")

#include "server/GameServerCore.h"
#include "server/WebSocketBinding.h"
#include "server/WebSocketPeer.h"
#include "tests/peers/ScriptedFaults.h"
#include "tests/peers/WebSocketPeer.h"

namespace Corvel::Peers {
using namespace Corvel::Server;

class FakeGameServer : public GameServerCore, public ScriptedFaults, public WebSocketBinding {
public:
    explicit FakeGameServer(WebSocketPeerOptions options = {})
        : ScriptedFaults(static_cast<GameServerCore&>(*this)),
          WebSocketBinding(static_cast<GameServerCore&>(*this), std::move(options)) {}
    ~FakeGameServer() override { WebSocketBinding::Stop(); }

    void SetRefusal(PeerRefusal refusal) { refusals_.SetRefusal(refusal); }

private:
    PeerRefusals refusals_{Peer()};
};

}  // namespace Corvel::Peers
