// The request client against the fake game server over a real loopback WebSocket. The transports'
// threads deliver every reply, push and connection event; the client hands each to this test's
// thread (the main thread), which keeps the main queue running while it waits.

#include "backend/transport/BrivoClient.h"

#include "backend/transport/BrivoConfig.h"
#include "backend/transport/TransportTestSupport.h"
#include "backend/transport/UnavailableKcpTransport.h"
#include "tests/ClientEvents.h"
#include "tests/peers/FakeGameServer.h"

#include <gtest/gtest.h>

#include <thread>

namespace Corvel::Brivo {
namespace {

using namespace std::chrono_literals;
using Peers::FakeGameServer;
using Peers::GameServerCore;
using Peers::GameValue;
using Testing::ClientEvents;
using Testing::Heard;
using Testing::WaitPumping;

// Runs the request client through login, a server close with reconnect, and a failed UDP attempt.
// Start configures and connects a client, whose events go into the shared recorder. Each test then
// sends requests and pumps the main queue until the recorder holds the awaited event or reply,
// since nothing is delivered while this thread merely blocks. Request numbers tie a reply to its
// request. TearDown takes the client down before the dispatcher and the server.
class BrivoClientSessionTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The client is null when a test ends before Start has created it.
        if (client_) client_->Disconnect(false);
        client_.reset();
        // Releases a worker still handing a late message to the main thread.
        Dispatcher::Main().Shutdown();
        server_.Stop();
    }

    void Start(bool withUdp = false) {
        // TearDown shuts this process-wide dispatcher down, so each test has to restart it before
        // anything is posted to it.
        Dispatcher::Main().Restart();
        Testing::InitConfig({server_.Url()});
        auto record = BrivoObject::Create();
        record->Set("client_key", GameServerCore::DEFAULT_CLIENT_KEY);
        record->Set("server_urls", std::make_shared<BrivoList>(BrivoList{server_.Url()}));
        // Never reached: without a KCP transport in this build the attempt fails at once.
        if (withUdp) record->Set("server_udp_urls", std::make_shared<BrivoList>(BrivoList{"127.0.0.1:9"}));
        BrivoConfig::Init(record, Dispatcher::Main());

        // Without a KCP transport the UDP attempt fails before its handshake.
        BrivoClient::Options options;
        options.kcpFactory = [] {
            return std::make_shared<KcpSide<UnavailableKcpTransport>>(UnavailableKcpTransport::Create());
        };
        client_ = BrivoClient::Create(std::move(options));
        // Attached before Connect, so that even an event raised during the first attempt is
        // recorded.
        events_.Attach(*client_);
        client_->Connect();
    }

    int Count(const std::string& what) { return events_.Count(what); }
    std::vector<std::string> Events() { return events_.Names(); }

    // Waits (pumping) for the message of that type and number; id -1 takes any number.
    Heard WaitFor(const std::string& type, int id = -1) {
        // Stays default when the wait times out: empty code, null data, id 0. The failed
        // expectation below does not end the test, so callers assert on code or data before using
        // them.
        Heard found;
        bool ok = WaitPumping([&] {
            // Find returns the earliest match, so a second wait for the same type with id -1 would
            // return the first message again.
            auto heard = events_.Find(type, id);
            if (heard) found = *heard;
            return heard.has_value();
        });
        EXPECT_TRUE(ok) << "no " << type << " " << id;
        return found;
    }

    void ExpectEverythingOnThisThread() {
        // Passes trivially when nothing was recorded, so it belongs after the waits that prove
        // deliveries took place.
        for (auto id : events_.Threads()) EXPECT_EQ(id, std::this_thread::get_id());
    }

    FakeGameServer server_;
    // The handlers hold a pointer to this recorder. It is declared before client_, so it is
    // destroyed after it. Listed puts replies among the names too, which lets an exact comparison
    // of Events() also rule out stray messages.
    ClientEvents events_{ClientEvents::Messages::Listed};
    std::shared_ptr<BrivoClient> client_;
};

TEST_F(BrivoClientSessionTest, RegistersLogsInStoresAndReadsAttributesAndHearsAPush) {
    Start();
    ASSERT_TRUE(WaitPumping([&] { return Count("ConnectionOpened") == 1; }));
    EXPECT_TRUE(client_->WebSocketConnected());

    // Numbers start at 1; 0 is what SendRequest returns without a connection.
    const int registerId = client_->SendRequest("auth.register", nullptr);
    EXPECT_EQ(registerId, 1);
    Heard registered = WaitFor("auth.register", registerId);
    ASSERT_EQ(registered.code, "ok");
    ASSERT_TRUE(registered.data);
    const std::string uid = registered.data->SafeGetString("uid");
    const std::int64_t userId = registered.data->SafeGetValue<std::int64_t>("id", 0);

    const int loginId = client_->SendRequest(
        "user.login", BrivoObject::Create({{"login", uid}, {"auth", registered.data->SafeGetString("password")}}));
    EXPECT_EQ(loginId, 2);
    ASSERT_EQ(WaitFor("user.login", loginId).code, "ok");
    EXPECT_TRUE(client_->LoggedIn());
    EXPECT_EQ(client_->ConnectionId(), "conn-1");

    const int setId = client_->SendRequest("attr.set", BrivoObject::Create({{"key", "coins"}, {"val", 50}}));
    EXPECT_EQ(WaitFor("attr.set", setId).code, "ok");
    const int getId = client_->SendRequest("attr.getAll", nullptr);
    Heard all = WaitFor("attr.getAll", getId);
    ASSERT_EQ(all.code, "ok");
    ASSERT_TRUE(all.data);
    BrivoListPtr list = all.data->SafeGetValue<BrivoListPtr>("data", nullptr);
    ASSERT_TRUE(list);
    // Remains -1 if the list has no coins entry, so a missing attribute cannot pass for the stored
    // 50.
    int coins = -1;
    for (const auto& item : *list) {
        BrivoObjectPtr entry = item.AsRecord();
        if (entry && entry->SafeGetString("key") == "coins") coins = entry->SafeGetValue<int>("val", -1);
    }
    EXPECT_EQ(coins, 50);

    server_.ChangeAttributes(userId, {{"coins", GameValue(75)}});
    Heard push = WaitFor("attr.changed");
    // A push answers no request and carries number 0. An unfound Heard has that number as well, so
    // the data check below is what tells them apart.
    EXPECT_EQ(push.id, 0);
    ASSERT_TRUE(push.data);
    EXPECT_TRUE(push.data->SafeGetValue<BrivoListPtr>("list", nullptr));

    ExpectEverythingOnThisThread();
    // The server saw the client key only before the login, the debug id always.
    for (const auto& [type, withKey] : {std::pair{"auth.register", true}, std::pair{"user.login", true},
                                        std::pair{"attr.set", false}, std::pair{"attr.getAll", false}}) {
        auto received = server_.LastOfType(type);
        ASSERT_TRUE(received) << type;
        // Register and getAll were sent with null data, yet the server must see a record, because
        // the client adds its own fields.
        ASSERT_TRUE(received->Data()) << type;
        EXPECT_EQ(received->Data()->Find("ckey") != nullptr, withKey) << type;
        EXPECT_EQ(received->Data()->StringAt("debugID"), BrivoConfig::DebugId().value_or("?")) << type;
    }
    // Register, login, set and getAll took 1 to 4, and the server sees the same number that
    // SendRequest returned.
    EXPECT_EQ(server_.LastOfType("attr.getAll")->Id(), 4);
}

TEST_F(BrivoClientSessionTest, ServerCloseIsOneConnectionClosedAndNumberingGoesOnAfterReconnect) {
    Start();
    ASSERT_TRUE(WaitPumping([&] { return Count("ConnectionOpened") == 1; }));
    EXPECT_EQ(client_->SendRequest("vars.getAll", nullptr), 1);
    EXPECT_EQ(client_->SendRequest("vars.getAll", nullptr), 2);
    // Both requests must have arrived before the close, or it could cut them off.
    ASSERT_TRUE(server_.WaitForType("vars.getAll", 2));

    server_.CloseConnection();
    ASSERT_TRUE(WaitPumping([&] { return Count("ConnectionClosed") == 1; }));
    EXPECT_FALSE(client_->Connected());
    // The refused request uses up no number: after 1 and 2, the first one sent on the new
    // connection is 3.
    EXPECT_EQ(client_->SendRequest("vars.getAll", nullptr), 0);

    client_->Connect();
    // Counts run over the whole test, so the reconnect shows as the second opening.
    ASSERT_TRUE(WaitPumping([&] { return Count("ConnectionOpened") == 2; }));
    EXPECT_EQ(client_->SendRequest("vars.getAll", nullptr), 3);
    ASSERT_TRUE(server_.WaitForType("vars.getAll", 3));
    EXPECT_EQ(server_.LastOfType("vars.getAll")->Id(), 3);
    // Checked again after the reconnect, to catch a late duplicate of the close event.
    EXPECT_EQ(Count("ConnectionClosed"), 1);
    ExpectEverythingOnThisThread();
}

TEST_F(BrivoClientSessionTest, UdpAddressWithoutKcpTransportFallsBackToTheWebSocket) {
    Start(true);
    ASSERT_TRUE(WaitPumping([&] { return Count("ConnectionOpened") == 1; }));
    // The exact list fixes the order, failure before opening, and shows that neither event was
    // repeated up to here.
    EXPECT_EQ(Events(), (std::vector<std::string>{"UdpConnectionFailed", "ConnectionOpened"}));
    EXPECT_TRUE(client_->WebSocketConnected());
    EXPECT_FALSE(client_->UdpClientConnected());
    ExpectEverythingOnThisThread();
}

}  // namespace
}  // namespace Corvel::Brivo
