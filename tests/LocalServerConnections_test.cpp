// The local server's core behind both of its bindings at once, as the program runs it: a
// connection that ends, over the WebSocket or over UDP, leaves nothing behind in the core: no
// login, no chat channel, no place in a matchmaking queue or a room (whose others hear
// "room.left").

#include "server/GameServerCore.h"
#include "server/KcpBinding.h"
#include "server/SocialHandlers.h"
#include "server/WebSocketBinding.h"
#include "tests/RawGameClient.h"
#include "tests/RawKcpClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <variant>

namespace Corvel {
namespace {

using namespace std::chrono_literals;
using Server::GameValue;
using Testing::RawGameClient;
using Testing::RawKcpClient;

enum class Link { WebSocket, Udp };

// Bounds a wait in real time; no time rule.
template <class Pred>
bool WaitFor(Pred pred) {
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

class ConnectionEndTest : public ::testing::TestWithParam<Link> {
protected:
    // One player's link of the kind under test.
    struct Player {
        std::unique_ptr<RawGameClient> ws;
        std::unique_ptr<RawKcpClient> udp;
        std::optional<GameValue> Request(const std::string& type, GameValue data) {
            return ws ? ws->Request(type, std::move(data)) : udp->Request(type, std::move(data));
        }
    };
    Player Open() {
        Player player;
        if (GetParam() == Link::WebSocket) {
            player.ws = std::make_unique<RawGameClient>(webSocket_.Port());
        } else {
            player.udp = std::make_unique<RawKcpClient>(udp_.Port());
            EXPECT_TRUE(player.udp->Handshake());
        }
        return player;
    }
    std::int64_t LogIn(Player& player) {
        const Server::Account account = core_.CreateAccount();
        auto login = player.Request("user.login", GameValue::Map({{"login", account.uid}, {"auth", account.password},
                                                                 {"ckey", Server::GameServerCore::DEFAULT_CLIENT_KEY}}));
        EXPECT_TRUE(login && login->StringAt("errorCode") == "ok");
        return account.id;
    }
    void End(Player& player) {
        if (player.ws) {
            player.ws.reset();  // the socket goes without a close frame
        } else {
            player.udp->Disconnect();
            player.udp.reset();
        }
    }

    Server::GameServerCore core_;
    Server::WebSocketBinding webSocket_{core_};
    Server::KcpBinding udp_{core_};
};

TEST_P(ConnectionEndTest, LeavesNoLoginMembershipOrQueuePlaceBehind) {
    core_.Social().SetMatchSize(2);
    Player ann = Open();
    const std::int64_t annId = LogIn(ann);
    RawGameClient bob(webSocket_.Port());
    const Server::Account bobAccount = core_.CreateAccount();
    ASSERT_EQ(bob.LogIn(bobAccount.uid, bobAccount.password), bobAccount.id);

    // Queued first: a player in a room may not queue.
    EXPECT_EQ(ann.Request("matchmaking.add", GameValue::Map({{"typeID", "duel"}}))->StringAt("errorCode"), "ok");
    EXPECT_EQ(ann.Request("chat.join", GameValue::Map({{"channelID", 5}}))->StringAt("errorCode"), "ok");
    const GameValue room = GameValue::Map({{"typeID", "duel"}, {"roomID", 7}});
    EXPECT_EQ(ann.Request("room.join", room)->StringAt("errorCode"), "ok");
    EXPECT_EQ(bob.Request("room.join", room)->StringAt("errorCode"), "ok");
    const auto annConnections = core_.ConnectionsOf(annId);
    ASSERT_EQ(annConnections.size(), 1u);
    const int annConnection = annConnections[0];
    ASSERT_TRUE(core_.InRoom(annConnection));

    const std::size_t sentBefore = core_.Sent().size();
    End(ann);
    ASSERT_TRUE(WaitFor([&] { return core_.ConnectionsOf(annId).empty(); }));
    EXPECT_EQ(core_.LoggedInUser(annConnection), 0);
    EXPECT_FALSE(core_.InRoom(annConnection));
    // Bob, still in the room, hears that Ann left it.
    const auto left = bob.Next();
    ASSERT_TRUE(left);
    EXPECT_EQ(left->StringAt("t"), "room.left");
    EXPECT_EQ(left->Find("data")->IntAt("userID"), annId);

    // Neither the channel nor the queue holds Ann's old connection any more.
    RawGameClient cleo(webSocket_.Port());
    const Server::Account cleoAccount = core_.CreateAccount();
    ASSERT_EQ(cleo.LogIn(cleoAccount.uid, cleoAccount.password), cleoAccount.id);
    EXPECT_EQ(cleo.Request("chat.join", GameValue::Map({{"channelID", 5}}))->StringAt("errorCode"), "ok");
    EXPECT_EQ(cleo.Request("chat.say", GameValue::Map({{"line", "anyone?"}}))->StringAt("errorCode"), "ok");
    EXPECT_EQ(cleo.Request("matchmaking.add", GameValue::Map({{"typeID", "duel"}}))->StringAt("errorCode"), "ok");
    const auto sent = core_.Sent();
    for (std::size_t i = sentBefore; i < sent.size(); ++i) {
        EXPECT_NE(sent[i].connection, annConnection) << sent[i].message.Text();
        EXPECT_NE(sent[i].message.StringAt("t"), "matchmaking.start");
    }

    // The link serves new connections as before.
    Player again = Open();
    const std::int64_t other = LogIn(again);
    EXPECT_EQ(core_.ConnectionsOf(other).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Links, ConnectionEndTest, ::testing::Values(Link::WebSocket, Link::Udp),
                         [](const auto& info) { return info.param == Link::Udp ? "Udp" : "WebSocket"; });

}  // namespace
}  // namespace Corvel
