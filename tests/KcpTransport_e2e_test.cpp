// The request client over real UDP on 127.0.0.1 against the KCP peer: connect, log in, store and
// read attributes, hear pushes, large replies as chunks, a lossy link, the server's disconnect,
// and the fall back to the WebSocket when the UDP handshake never completes.
//
// The KCP transport runs on a ManualClock that the test moves by one loop period whenever the
// loop has parked, so the 5 s and 3 s silence rules take milliseconds of real time; the real
// waits below only bound the test.

#include "backend/transport/BrivoClient.h"

#include "backend/transport/BrivoConfig.h"
#include "backend/transport/KcpTransport.h"
#include "backend/transport/TransportTestSupport.h"
#include "platform/runtime/WorkerPool.h"
#include "tests/ClientEvents.h"
#include "tests/peers/FakeGameServer.h"
#include "tests/peers/KcpPeer.h"

#include <gtest/gtest.h>

#include <thread>

namespace Corvel::Brivo {
namespace {

using namespace std::chrono_literals;
using Peers::Account;
using Peers::FakeGameServer;
using Peers::GameServerCore;
using Peers::GameValue;
using Peers::KcpPeer;
using Testing::ClientEvents;
using Testing::Heard;

class KcpEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::InitConfig({});
        auto record = BrivoObject::Create();
        record->Set("client_key", GameServerCore::DEFAULT_CLIENT_KEY);
        record->Set("server_urls", std::make_shared<BrivoList>(BrivoList{webSocket_.Url()}));
        record->Set("server_udp_urls",
                    std::make_shared<BrivoList>(BrivoList{"127.0.0.1:" + std::to_string(peer_.Port())}));
        BrivoConfig::Init(record, Dispatcher::Main());
        account_ = peer_.CreateAccount("udp player");
        webAccount_ = webSocket_.CreateAccount("ws player");
    }
    void TearDown() override {
        if (client_) client_->Disconnect(false);
        client_.reset();
        peer_.Stop();
        webSocket_.Stop();
        WorkerPool::Shared().WaitIdle();
    }

    void Start() {
        BrivoClient::Options options;
        options.kcpFactory = [this] {
            KcpTransport::Options kcp;
            kcp.clock = clock_;
            kcp_ = KcpTransport::Create(std::move(kcp));
            return std::make_shared<KcpSide<KcpTransport>>(kcp_);
        };
        client_ = BrivoClient::Create(std::move(options));
        events_.Attach(*client_);
        client_->Connect();
    }

    // Runs the main thread's queue and moves the transport's clock one loop period each time the
    // loop has parked, until pred() holds (bounded in real time).
    template <class Pred>
    bool Drive(Pred pred, std::chrono::milliseconds limit = 5s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Dispatcher::Main().Pump();
            if (clock_->Sleepers() >= 1) clock_->Advance(KcpTransport::NETWORK_LOOP_INTERVAL_MS);
            std::this_thread::sleep_for(1ms);  // lets the datagrams cross
        }
        return true;
    }

    std::vector<std::string> Events() { return events_.Names(); }
    int Count(const std::string& what) { return events_.Count(what); }
    Heard WaitFor(const std::string& type, int id = -1) {
        Heard found;
        const bool ok = Drive([&] {
            auto heard = events_.Find(type, id);
            if (heard) found = *heard;
            return heard.has_value();
        });
        EXPECT_TRUE(ok) << "no " << type << " " << id;
        return found;
    }
    void Login(const Account& account) {
        const int id = client_->SendRequest(
            "user.login", BrivoObject::Create({{"login", account.uid}, {"auth", account.password}}));
        ASSERT_GT(id, 0);
        ASSERT_EQ(WaitFor("user.login", id).code, "ok");
        ASSERT_TRUE(client_->LoggedIn());
    }
    void ConnectOverUdpAndLogIn() {
        Start();
        ASSERT_TRUE(Drive([&] { return Count("ConnectionOpened") == 1; }));
        ASSERT_TRUE(client_->UdpClientConnected());
        Login(account_);
    }
    static int AttributeIn(const Heard& reply, const std::string& key) {
        if (!reply.data) return -1;
        BrivoListPtr list = reply.data->SafeGetValue<BrivoListPtr>("data", nullptr);
        if (!list) list = reply.data->SafeGetValue<BrivoListPtr>("list", nullptr);
        if (!list) return -1;
        for (const auto& item : *list) {
            BrivoObjectPtr entry = item.AsRecord();
            if (entry && entry->SafeGetString("key") == key) return entry->SafeGetValue<int>("val", -1);
        }
        return -1;
    }
    static std::string TextIn(const Heard& reply, const std::string& key) {
        BrivoListPtr list = reply.data ? reply.data->SafeGetValue<BrivoListPtr>("data", nullptr) : nullptr;
        if (!list) return {};
        for (const auto& item : *list) {
            BrivoObjectPtr entry = item.AsRecord();
            if (entry && entry->SafeGetString("key") == key) return entry->SafeGetString("val");
        }
        return {};
    }

    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    KcpPeer peer_;
    FakeGameServer webSocket_;
    Account account_;
    Account webAccount_;
    ClientEvents events_;
    std::shared_ptr<BrivoClient> client_;
    std::shared_ptr<KcpTransport> kcp_;
};

TEST_F(KcpEndToEndTest, LogsInStoresAndReadsAttributesAndHearsAPushOverUdp) {
    ConnectOverUdpAndLogIn();
    EXPECT_EQ(client_->ConnectionId(), "conn-1");
    EXPECT_FALSE(client_->WebSocketConnected());

    const int setId = client_->SendRequest("attr.set", BrivoObject::Create({{"key", "coins"}, {"val", 50}}));
    EXPECT_EQ(WaitFor("attr.set", setId).code, "ok");
    EXPECT_EQ(peer_.Attribute(account_.id, "coins"), GameValue(50));
    const int getId = client_->SendRequest("attr.getAll", nullptr);
    const Heard all = WaitFor("attr.getAll", getId);
    ASSERT_EQ(all.code, "ok");
    EXPECT_EQ(AttributeIn(all, "coins"), 50);

    peer_.ChangeAttributes(account_.id, {{"coins", GameValue(75)}});
    const Heard push = WaitFor("attr.changed");
    EXPECT_EQ(push.id, 0);
    EXPECT_EQ(AttributeIn(push, "coins"), 75);

    // Every request came in the client payload form: kind 4, length field counting its own bytes.
    const auto payloads = peer_.Payloads();
    ASSERT_EQ(payloads.size(), 3u);
    for (const auto& p : payloads) {
        EXPECT_EQ(p.kind, 4);
        EXPECT_EQ(p.lengthField, static_cast<std::int32_t>(p.bytes - 1));
    }
    auto login = peer_.LastOfType("user.login");
    ASSERT_TRUE(login && login->Data());
    EXPECT_EQ(login->Data()->StringAt("ckey"), GameServerCore::DEFAULT_CLIENT_KEY);
    EXPECT_EQ(peer_.BadDatagrams(), 0u);
    EXPECT_LE(peer_.LargestDatagram(), KcpPeer::DATAGRAM_BYTES);

    // Our own disconnect: one ConnectionClosed, the server is told, no UDP failure.
    client_->Disconnect();
    EXPECT_TRUE(Drive([&] { return Count("ConnectionClosed") == 1; }));
    EXPECT_TRUE(peer_.WaitUntil([&] { return peer_.Disconnects() == 1; }));
    EXPECT_EQ(Count("UdpConnectionFailed"), 0);
}

struct LargeReplyCase {
    const char* name;
    std::optional<std::size_t> compressMinBytes;
    std::size_t valueBytes;
    std::uint8_t header;  // how the reply left the server
    std::uint8_t kind;
};

class KcpLargeReplyTest : public KcpEndToEndTest, public ::testing::WithParamInterface<LargeReplyCase> {};

// Replies longer than one segment come as chunks of the body, deflated or not.
TEST_P(KcpLargeReplyTest, ArrivesWhole) {
    const auto& c = GetParam();
    peer_.SetCompressMinBytes(c.compressMinBytes);
    // Letters in no pattern that deflate finds, so the deflated body keeps most of its size.
    std::string text(c.valueBytes, 'a');
    std::uint32_t state = 12345;
    for (auto& ch : text) {
        state = state * 1103515245u + 12345u;
        ch = static_cast<char>('a' + (state >> 16) % 26);
    }
    peer_.SetAttribute(account_.id, "blob", GameValue(text));
    ConnectOverUdpAndLogIn();
    const int getId = client_->SendRequest("attr.getAll", nullptr);
    const Heard all = WaitFor("attr.getAll", getId);
    ASSERT_EQ(all.code, "ok");
    EXPECT_EQ(TextIn(all, "blob"), text);
    EXPECT_TRUE(client_->UdpClientConnected());
    const auto sends = peer_.Sends();
    ASSERT_FALSE(sends.empty());
    EXPECT_EQ(sends.back().header, c.header);
    EXPECT_EQ(sends.back().kind, c.kind);
}

INSTANTIATE_TEST_SUITE_P(Cases, KcpLargeReplyTest,
                         ::testing::Values(LargeReplyCase{"OneDataMessage", std::nullopt, 200, 3, 5},
                                           LargeReplyCase{"PlainChunks", std::nullopt, 5000, 5, 5},
                                           LargeReplyCase{"DeflatedChunks", 100, 60000, 6, 7},
                                           LargeReplyCase{"DeflatedDataMessage", 100, 1200, 3, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KcpEndToEndTest, LargeRequestLeavesAsChunksOfTheWholePayload) {
    ConnectOverUdpAndLogIn();
    const std::string big(5000, 'q');
    const int setId = client_->SendRequest("attr.set", BrivoObject::Create({{"key", "note"}, {"val", big}}));
    EXPECT_EQ(WaitFor("attr.set", setId).code, "ok");
    EXPECT_EQ(peer_.Attribute(account_.id, "note"), GameValue(big));
    const auto payloads = peer_.Payloads();
    ASSERT_FALSE(payloads.empty());
    EXPECT_TRUE(payloads.back().chunked);
    EXPECT_EQ(payloads.back().lengthField, static_cast<std::int32_t>(payloads.back().bytes - 1));
}

TEST_F(KcpEndToEndTest, BatchItemsThatLeaveAloneReachTheServer) {
    ConnectOverUdpAndLogIn();
    auto set = [](int id, BrivoValue val) {
        return BrivoObject::Create(
            {{"t", "attr.set"}, {"id", id}, {"data", BrivoObject::Create({{"key", "note"}, {"val", std::move(val)}})}});
    };
    // A batch of one, and an item too large for an empty batch followed by a small one.
    kcp_->DoSendBatch({set(9001, 1)});
    EXPECT_EQ(WaitFor("attr.set", 9001).code, "ok");
    kcp_->DoSendBatch({set(9002, std::string(3000, 'q')), set(9003, 3)});
    EXPECT_EQ(WaitFor("attr.set", 9002).code, "ok");
    EXPECT_EQ(WaitFor("attr.set", 9003).code, "ok");
    EXPECT_EQ(peer_.Attribute(account_.id, "note"), GameValue(3));
}

struct LinkFaultCase {
    const char* name;
    double dropShare;
    bool reorder;
    bool duplicate;
};

class KcpLinkFaultTest : public KcpEndToEndTest, public ::testing::WithParamInterface<LinkFaultCase> {};

// The reliable channel hides a poor link: requests and replies still get through, in order.
TEST_P(KcpLinkFaultTest, RequestsStillGetThrough) {
    const auto& c = GetParam();
    peer_.SetDropShare(c.dropShare);
    peer_.SetReorder(c.reorder);
    peer_.SetDuplicate(c.duplicate);
    ConnectOverUdpAndLogIn();
    std::vector<int> ids;
    for (int i = 1; i <= 5; ++i)
        ids.push_back(client_->SendRequest("attr.set", BrivoObject::Create({{"key", "coins"}, {"val", i}})));
    for (int id : ids) EXPECT_EQ(WaitFor("attr.set", id).code, "ok");
    EXPECT_EQ(peer_.Attribute(account_.id, "coins"), GameValue(5));  // applied in the order sent
    EXPECT_TRUE(client_->UdpClientConnected());
}

INSTANTIATE_TEST_SUITE_P(Cases, KcpLinkFaultTest,
                         ::testing::Values(LinkFaultCase{"LosesAFifth", 0.2, false, false},
                                           LinkFaultCase{"Reorders", 0, true, false},
                                           LinkFaultCase{"Duplicates", 0, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KcpEndToEndTest, UnreliableAndOddDatagramsFromTheServer) {
    ConnectOverUdpAndLogIn();
    // An unreliable push is read like a reliable one; odd datagrams are dropped.
    peer_.SendDatagram({3, 1, 2, 3});                  // unknown channel
    peer_.SendDatagram({1, 0xDE, 0xAD});               // a reliable datagram too short for a segment
    peer_.SendPayload({9, 0, 0, 0, 0});                // unknown payload kind
    peer_.SendPayload(KcpPeer::ServerPayload(5, std::vector<std::uint8_t>{0xC1}));  // no MessagePack
    peer_.SendMessage(peer_.MakePush("attr.changed", GameValue::Map({{"list", GameValue::Array()}})),
                      KcpPeer::SendForm::Unreliable);
    const Heard push = WaitFor("attr.changed");
    EXPECT_EQ(push.code, "ok");
    EXPECT_EQ(peer_.Sends().back().header, 0);  // it did come unreliable
    EXPECT_TRUE(client_->UdpClientConnected());
    const int getId = client_->SendRequest("attr.getAll", nullptr);
    EXPECT_EQ(WaitFor("attr.getAll", getId).code, "ok");
}

TEST_F(KcpEndToEndTest, ServerDisconnectOfAnEstablishedLinkClosesTheClient) {
    ConnectOverUdpAndLogIn();
    peer_.SendDisconnect();
    ASSERT_TRUE(Drive([&] { return Count("ConnectionClosed") == 1; }));
    EXPECT_EQ(Events(), (std::vector<std::string>{"ConnectionOpened", "UdpConnectionFailed", "ConnectionClosed"}));
    EXPECT_FALSE(client_->Connected());
    Testing::Settle(*clock_);
    EXPECT_FALSE(client_->WebSocketConnected());  // no fall back after an established link
    EXPECT_TRUE(webSocket_.Received().empty());
}

TEST_F(KcpEndToEndTest, SilentServerFallsBackToTheWebSocket) {
    peer_.SetSilent(true);
    Start();
    ASSERT_TRUE(Drive([&] { return Count("ConnectionOpened") == 1; }));
    EXPECT_EQ(Events(), (std::vector<std::string>{"UdpConnectionFailed", "ConnectionOpened"}));
    EXPECT_GE(clock_->NowMs(), KcpTransport::AUTHENTICATION_TIMEOUT_MS.count());
    EXPECT_TRUE(client_->WebSocketConnected());
    EXPECT_FALSE(client_->UdpClientConnected());
    EXPECT_GT(peer_.DatagramsReceived(), 0u);  // the handshake and pings did leave

    Login(webAccount_);
    const int setId = client_->SendRequest("attr.set", BrivoObject::Create({{"key", "coins"}, {"val", 9}}));
    EXPECT_EQ(WaitFor("attr.set", setId).code, "ok");
    EXPECT_EQ(webSocket_.Attribute(webAccount_.id, "coins"), GameValue(9));
}

TEST_F(KcpEndToEndTest, AfterAFallbackTheNextConnectTriesUdpAgain) {
    peer_.SetSilent(true);
    Start();
    ASSERT_TRUE(Drive([&] { return Count("ConnectionOpened") == 1; }));
    EXPECT_TRUE(client_->WebSocketConnected());
    client_->Disconnect();
    ASSERT_TRUE(Drive([&] { return Count("ConnectionClosed") == 1; }));

    peer_.SetSilent(false);
    client_->Connect();
    ASSERT_TRUE(Drive([&] { return Count("ConnectionOpened") == 2; }));
    EXPECT_TRUE(client_->UdpClientConnected());
    EXPECT_FALSE(client_->WebSocketConnected());
    Login(account_);
}

}  // namespace
}  // namespace Corvel::Brivo
