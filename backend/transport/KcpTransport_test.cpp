#include "backend/transport/KcpTransport.h"

#include "backend/transport/BrivoConfig.h"
#include "backend/transport/TransportTestSupport.h"
#include "backend/transport/testing/KcpTestSupport.h"
#include "platform/runtime/EngineLog.h"
#include "platform/kcp/Kcp.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/WorkerPool.h"
#include "tests/peers/GameValue.h"
#include "tests/peers/WebSocketPeer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <thread>

namespace Corvel::Brivo {
namespace {

using namespace std::chrono_literals;
using Testing::WaitPumping;
using ByteVector = std::vector<std::uint8_t>;
using Peers::GameValue;

constexpr std::uint8_t UNREL = 2;

using Testing::KcpServerEnd;
using Testing::ScriptedSocket;

ByteVector ServerPayload(std::uint8_t kind, const ByteVector& body, std::optional<std::int32_t> length = {}) {
    const auto n = static_cast<std::uint32_t>(length.value_or(static_cast<std::int32_t>(body.size())));
    ByteVector out{kind, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n >> 16),
                   static_cast<std::uint8_t>(n >> 24)};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

ByteVector Envelope(const std::string& type, int id) {
    return GameValue::Map({{"t", type}, {"id", id}, {"errorCode", "ok"}}).Encode();
}

void InitUdp(const std::vector<std::string>& udpUrls, bool compression = false, int minBytes = 13312) {
    Testing::InitConfig({});
    auto urls = std::make_shared<BrivoList>();
    for (const auto& url : udpUrls) urls->push_back(url);
    auto record = BrivoObject::Create();
    record->Set("server_udp_urls", urls);
    BrivoConfig::Init(record, Dispatcher::Main());
    BrivoConfig::SetCompressionEnabled(compression);
    BrivoConfig::SetMinMessageBytesToCompress(minBytes);
}

class KcpTransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitUdp({"a.test:1001", "b.test:1002", "c.test:1003"});
        transport = KcpTransport::Create({clock, [this]() -> std::shared_ptr<DatagramSocket> {
                                              auto socket = std::make_shared<ScriptedSocket>();
                                              std::lock_guard lock(mutex);
                                              sockets.push_back(socket);
                                              return socket;
                                          }});
        transport->ConnectionOpenedHandler = [this] {
            ++opened;
            if (onOpened) onOpened();
        };
        transport->ConnectionClosedHandler = [this] {
            closedWithEstablished.push_back(transport->ConnectionEstablished());
            ++closed;
        };
        transport->MessageReceivedHandler = [this](BrivoObjectPtr message) {
            std::lock_guard lock(mutex);
            received.push_back(message ? message->SafeGetString("t") : "<none>");
        };
    }
    void TearDown() override {
        transport.reset();
        WorkerPool::Shared().WaitIdle();
    }

    std::shared_ptr<ScriptedSocket> Socket(std::size_t i) {
        std::lock_guard lock(mutex);
        return i < sockets.size() ? sockets[i] : nullptr;
    }
    // Connect and wait until the socket of attempt `n` (from 0) was asked to connect and the
    // loop parks on the clock.
    std::shared_ptr<ScriptedSocket> StartAttempt(std::size_t n) {
        transport->Connect();
        EXPECT_TRUE(WaitPumping([&] { return Socket(n) && Socket(n)->Connects().size() == 1; }));
        EXPECT_TRUE(Testing::WaitForSleepers(*clock, 1));
        return Socket(n);
    }
    std::uint32_t Ms() const { return static_cast<std::uint32_t>(clock->NowMs()); }
    // One loop period: the server reads and acknowledges, time moves, the loop ticks once.
    void Step() {
        if (server) fromClient = server->ReadAndAcknowledge(Ms());
        clock->Advance(KcpTransport::NETWORK_LOOP_INTERVAL_MS);
        ASSERT_TRUE(Testing::WaitForSleepers(*clock, 1));
    }
    void Authenticate(std::size_t attempt = 0) {
        auto socket = StartAttempt(attempt);
        socket->Complete(true);
        server = std::make_unique<KcpServerEnd>(socket);
        server->ReadAndAcknowledge(Ms());
        server->Send(1);
        Step();
        ASSERT_TRUE(WaitPumping([&] { return opened.load() == 1; }));
        ASSERT_TRUE(transport->Connected());
    }
    std::vector<std::string> Received() {
        std::lock_guard lock(mutex);
        return received;
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<KcpTransport> transport;
    std::unique_ptr<KcpServerEnd> server;
    std::vector<ByteVector> fromClient;
    std::function<void()> onOpened;
    std::atomic<int> opened{0};
    std::atomic<int> closed{0};
    std::vector<bool> closedWithEstablished;
    LogCapture logs;
    std::mutex mutex;
    std::vector<std::shared_ptr<ScriptedSocket>> sockets;
    std::vector<std::string> received;
};

// ---------------------------------------------------------------- client payload form

struct ClientFormCase {
    const char* name;
    bool compression;
    int minBytes;
    bool writeLength;
    bool deflated;
};

class KcpClientFormTest : public KcpTransportTest, public ::testing::WithParamInterface<ClientFormCase> {};

// {"t": "a"} encodes as 81 A1 74 A1 61: n = 5.
TEST_P(KcpClientFormTest, ByteLayout) {
    const auto& c = GetParam();
    BrivoConfig::SetCompressionEnabled(c.compression);
    BrivoConfig::SetMinMessageBytesToCompress(c.minBytes);
    const ByteVector body = {0x81, 0xA1, 0x74, 0xA1, 0x61};
    ByteVector bytes;
    transport->SerializeMessage(*BrivoObject::Create({{"t", "a"}}), c.writeLength,
                                [&](std::span<const std::uint8_t> view) { bytes.assign(view.begin(), view.end()); });
    ASSERT_FALSE(bytes.empty());
    const std::size_t offset = c.writeLength ? 5 : 1;
    if (!c.deflated) {
        ByteVector expected = c.writeLength ? ByteVector{4, 9, 0, 0, 0} : ByteVector{4};
        expected.insert(expected.end(), body.begin(), body.end());
        EXPECT_EQ(bytes, expected);
        return;
    }
    ASSERT_GT(bytes.size(), offset);
    EXPECT_EQ(bytes[0], 6);
    const ByteVector deflated(bytes.begin() + static_cast<long>(offset), bytes.end());
    if (c.writeLength) {
        const std::uint32_t n = deflated.size() + 4;
        EXPECT_EQ(ByteVector(bytes.begin() + 1, bytes.begin() + 5),
                  (ByteVector{static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), 0, 0}));
    }
    EXPECT_EQ(Peers::RawInflate(deflated), body);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KcpClientFormTest,
    ::testing::Values(ClientFormCase{"PlainWithLength", true, 13312, true, false},
                      ClientFormCase{"PlainBatchItemHasNoLength", true, 13312, false, false},
                      ClientFormCase{"CompressionOffNeverDeflates", false, 0, true, false},
                      ClientFormCase{"ThresholdZeroDeflatesAll", true, 0, true, true},
                      ClientFormCase{"HeaderCountsTowardsThresholdEqual", true, 10, true, true},
                      ClientFormCase{"OneByteBelowThreshold", true, 11, true, false},
                      ClientFormCase{"BatchItemThresholdEqual", true, 6, false, true},
                      ClientFormCase{"BatchItemOneBelow", true, 7, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KcpTransportTest, BackToBackSendsArriveInOrderEachFullyFramed) {
    Authenticate();
    // The first outgrows the 10240-byte buffer and is chunked; the second reuses the larger buffer.
    const std::string big(20000, 'x');
    transport->DoSendRequest(BrivoObject::Create({{"t", "big"}, {"s", big}}));
    transport->DoSendRequest(BrivoObject::Create({{"t", "small"}}));
    std::vector<ByteVector> payloads;
    std::map<int, ByteVector> joining;
    ASSERT_TRUE(WaitPumping([&] {
        Step();
        for (auto& m : fromClient) {
            if (m[0] == 3) payloads.emplace_back(m.begin() + 1, m.end());
            if (m[0] == 5) {
                auto& joined = joining[m[1]];
                joined.insert(joined.end(), m.begin() + 4, m.end());
                if (m[2] + 1 == m[3]) payloads.push_back(joined);
            }
        }
        return payloads.size() >= 2;
    }));
    ASSERT_EQ(payloads.size(), 2u);
    std::vector<std::string> types;
    for (const auto& p : payloads) {
        ASSERT_GE(p.size(), 5u);
        EXPECT_EQ(p[0], 4);
        const std::uint32_t length = p[1] | (p[2] << 8) | (p[3] << 16) | (p[4] << 24);
        EXPECT_EQ(length, p.size() - 1);
        types.push_back(GameValue::Decode(std::span(p).subspan(5)).StringAt("t"));
    }
    EXPECT_EQ(types, (std::vector<std::string>{"big", "small"}));
}

// ---------------------------------------------------------------- server payload form

enum class Outcome { Record, Dropped, Throws };

struct ServerFormCase {
    const char* name;
    ByteVector payload;
    bool compressed;
    Outcome outcome;
    std::string log{};
};

class KcpServerFormTest : public KcpTransportTest, public ::testing::WithParamInterface<ServerFormCase> {};

TEST_P(KcpServerFormTest, ReadMessage) {
    const auto& c = GetParam();
    if (c.outcome == Outcome::Throws) {
        EXPECT_ANY_THROW(transport->ReadMessage(c.payload, c.compressed));
        return;
    }
    BrivoObjectPtr record = transport->ReadMessage(c.payload, c.compressed);
    if (c.outcome == Outcome::Record) {
        ASSERT_TRUE(record);
        EXPECT_EQ(record->SafeGetString("t"), "m");
    } else {
        EXPECT_FALSE(record);
    }
    if (!c.log.empty()) {
        EXPECT_TRUE(logs.Contains(c.log)) << logs.All();
    }
}

ByteVector WithTail(ByteVector bytes, ByteVector tail) {
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

const ByteVector M = Envelope("m", 1);

INSTANTIATE_TEST_SUITE_P(
    Cases, KcpServerFormTest,
    ::testing::Values(
        ServerFormCase{"LengthEqualsRest", ServerPayload(5, M), false, Outcome::Record},
        ServerFormCase{"BytesBeyondTheLengthAreIgnored", WithTail(ServerPayload(5, M), {0xC1, 0xC1, 0xC1}), false,
                       Outcome::Record},
        ServerFormCase{"LengthOneTooLarge", ServerPayload(5, M, static_cast<std::int32_t>(M.size() + 1)), false,
                       Outcome::Dropped,
                       "[KcpTransport] ProcessMessage - Message lenght ($" + std::to_string(M.size() + 1) +
                           " bytes) is greater than the buffer size ($" + std::to_string(M.size() + 5) + " bytes)"},
        ServerFormCase{"NegativeLength", ServerPayload(5, M, -1), false, Outcome::Dropped},
        ServerFormCase{"ShorterThanItsHeader", ByteVector{5, 0, 0}, false, Outcome::Dropped},
        ServerFormCase{"CompressedFlagInflates", ServerPayload(5, Peers::RawDeflate(M)), true, Outcome::Record},
        ServerFormCase{"BodyThatIsNoMap", ServerPayload(5, GameValue::Array({1, 2}).Encode()), false, Outcome::Dropped},
        ServerFormCase{"CorruptDeflate", ServerPayload(7, ByteVector{0xFF, 0xFF, 0xFF}), true, Outcome::Throws},
        ServerFormCase{"TruncatedMessagePack", ServerPayload(5, ByteVector(M.begin(), M.end() - 3)), false,
                       Outcome::Throws}),
    [](const auto& info) { return std::string(info.param.name); });

// Bad payloads of every kind reach the transport through the connection; only the good ones come
// out, in order, and the connection stays up.
TEST_F(KcpTransportTest, BadPayloadsAreDroppedAndTheConnectionGoesOn) {
    Authenticate();
    auto socket = Socket(0);
    server->Send(3, ServerPayload(5, Envelope("first", 1)));
    server->Send(3, ServerPayload(9, Envelope("wrongKind", 2)));
    server->Send(3, ServerPayload(4, Envelope("clientKind", 3)));
    server->Send(3, ServerPayload(7, ByteVector{0xFF, 0x00, 0x12}));
    server->Send(3, ServerPayload(5, Envelope("tooLong", 4), 400));
    server->Send(3, ByteVector{5, 1});
    server->Send(3, ServerPayload(5, GameValue(7).Encode()));
    server->Send(3, ServerPayload(7, Peers::RawDeflate(Envelope("deflated", 5))));
    // A joined CompressedChunk message: kind 5 in front, inflated all the same.
    const ByteVector deflated = Peers::RawDeflate(Envelope("chunked", 6));
    server->Send(6, WithTail(ByteVector{1, 0, 1}, deflated));
    ASSERT_TRUE(WaitPumping([&] {
        Step();
        return Received().size() >= 3;
    }));
    // An unreliable server payload is read like a reliable one.
    socket->Queue(WithTail(ByteVector{UNREL}, ServerPayload(5, Envelope("unreliable", 7))));
    socket->Queue(WithTail(ByteVector{UNREL}, ServerPayload(2, Envelope("unreliableOtherKind", 8))));
    ASSERT_TRUE(WaitPumping([&] {
        Step();
        return Received().size() >= 4;
    }));
    // Bytes after the map inside the length are read past, and told.
    server->Send(3, ServerPayload(5, WithTail(Envelope("tail", 10), {0xC0, 0xC0})));
    server->Send(3, ServerPayload(5, Envelope("last", 9)));
    ASSERT_TRUE(WaitPumping([&] {
        Step();
        return Received().size() >= 6;
    }));
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(Received(), (std::vector<std::string>{"first", "deflated", "chunked", "unreliable", "tail", "last"}));
    EXPECT_TRUE(transport->Connected());
    EXPECT_EQ(closed, 0);
    // Each kind of unusable payload is logged once on the connection, with its reason and size.
    const std::string tag = "[KcpTransport] ProcessMessage - ";
    const std::string once = "; further ones on this connection are not logged";
    const auto wrongKind = ServerPayload(9, Envelope("wrongKind", 2));
    EXPECT_TRUE(logs.Contains(tag + "payload of kind 9 dropped (" + std::to_string(wrongKind.size()) + " bytes)" + once))
        << logs.All();
    EXPECT_EQ(logs.Count("payload of kind"), 1u);  // kinds 4 and 2 came later on the same connection
    EXPECT_TRUE(logs.Contains(tag + "payload shorter than its 5 header bytes dropped (2 bytes)" + once)) << logs.All();
    EXPECT_TRUE(logs.Contains(tag + "message dropped: its value is Int32, not a map (1 bytes)" + once)) << logs.All();
    EXPECT_TRUE(logs.Contains(tag + "2 bytes after the message's map ignored")) << logs.All();
}

// ---------------------------------------------------------------- connecting and closing

TEST_F(KcpTransportTest, ConnectWhileAConnectionExistsDoesNothing) {
    transport->DoSendRequest(BrivoObject::Create({{"t", "early"}}));  // no connection: dropped
    auto socket = StartAttempt(0);
    EXPECT_TRUE(transport->Started());
    transport->Connect();
    WaitPumping([] { return false; }, 30ms);
    EXPECT_EQ(Socket(1), nullptr);
    EXPECT_EQ(logs.Count("[BrivoClient] StartNetworkLoop"), 1);
    EXPECT_EQ(socket->Connects(), (std::vector<std::string>{"a.test:1001"}));
}

struct DisconnectCase {
    const char* name;
    enum Phase { Connecting, Handshaking, Established } phase;
    int closedCalls;
    bool establishedAtClose;
    std::int32_t indexAfter;
};

class KcpDisconnectTest : public KcpTransportTest, public ::testing::WithParamInterface<DisconnectCase> {};

TEST_P(KcpDisconnectTest, ReportsByPhase) {
    const auto& c = GetParam();
    std::shared_ptr<ScriptedSocket> socket;
    if (c.phase == DisconnectCase::Established) {
        Authenticate();
        socket = Socket(0);
    } else {
        socket = StartAttempt(0);
        if (c.phase == DisconnectCase::Handshaking) socket->Complete(true);
    }
    transport->Disconnect();  // the close, if any, is reported before this returns
    EXPECT_EQ(closed, c.closedCalls);
    if (c.closedCalls) {
        EXPECT_EQ(closedWithEstablished, std::vector<bool>{c.establishedAtClose});
    }
    EXPECT_FALSE(transport->Started());
    EXPECT_FALSE(transport->ConnectionEstablished());
    EXPECT_EQ(BrivoConfig::ServerUdpUrlIndex(), c.indexAfter);
    if (c.phase != DisconnectCase::Connecting) {
        // The disconnect message left with the call.
        KcpServerEnd reader(socket);
        bool sawDisconnect = false;
        for (auto& m : (server ? *server : reader).ReadAndAcknowledge(Ms())) sawDisconnect |= m == ByteVector{4};
        EXPECT_TRUE(sawDisconnect);
        EXPECT_FALSE(transport->NetworkLoopRunning());
    } else {
        // The idle loop goes on until the next Connect replaces it.
        EXPECT_TRUE(transport->NetworkLoopRunning());
        // The socket that connects late starts nothing and reports nothing.
        socket->Complete(true);
        EXPECT_TRUE(socket->TakeSent().empty());
        EXPECT_EQ(closed, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KcpDisconnectTest,
    ::testing::Values(DisconnectCase{"WhileTheSocketConnects", DisconnectCase::Connecting, 0, false, 0},
                      DisconnectCase{"DuringTheHandshake", DisconnectCase::Handshaking, 1, false, 1},
                      DisconnectCase{"Established", DisconnectCase::Established, 1, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KcpTransportTest, FailedAttemptsWalkTheUdpAddressesAndWrap) {
    std::vector<std::string> tried;
    std::vector<std::int32_t> indices;
    for (std::size_t n = 0; n < 4; ++n) {
        auto socket = StartAttempt(n);
        tried.push_back(socket->Connects().at(0));
        socket->Complete(false);
        ASSERT_TRUE(WaitPumping([&] { return closed.load() == static_cast<int>(n + 1); }));
        indices.push_back(BrivoConfig::ServerUdpUrlIndex());
        EXPECT_FALSE(transport->Started());
    }
    EXPECT_EQ(tried, (std::vector<std::string>{"a.test:1001", "b.test:1002", "c.test:1003", "a.test:1001"}));
    EXPECT_EQ(indices, (std::vector<std::int32_t>{1, 2, 0, 1}));
    EXPECT_EQ(logs.Count("[BrivoClient] Next udp url"), 3);  // not for the wrap to 0
    EXPECT_EQ(closedWithEstablished, (std::vector<bool>{false, false, false, false}));
}

struct SilenceCase {
    const char* name;
    bool authenticated;
    int limitMs;
    std::int32_t indexAfter;
};

class KcpSilenceTest : public KcpTransportTest, public ::testing::WithParamInterface<SilenceCase> {};

// The server stops answering: the connection ends at the limit for its state (on the clock).
TEST_P(KcpSilenceTest, EndsTheConnectionAtTheLimit) {
    const auto& c = GetParam();
    if (c.authenticated) {
        Authenticate();
    } else {
        StartAttempt(0)->Complete(true);
    }
    server.reset();  // silent from now on
    const auto start = clock->NowMs();
    while (closed == 0 && clock->NowMs() - start < c.limitMs + 500) {
        clock->Advance(KcpTransport::NETWORK_LOOP_INTERVAL_MS);
        WaitPumping([&] { return closed.load() > 0 || clock->Sleepers() >= 1; });
    }
    ASSERT_EQ(closed, 1);
    EXPECT_GE(clock->NowMs() - start, c.limitMs);
    EXPECT_LE(clock->NowMs() - start, c.limitMs + 100);
    EXPECT_EQ(closedWithEstablished, std::vector<bool>{c.authenticated});
    EXPECT_EQ(transport->ConnectionEstablished(), c.authenticated);  // kept after the close
    EXPECT_EQ(BrivoConfig::ServerUdpUrlIndex(), c.indexAfter);
    EXPECT_FALSE(transport->NetworkLoopRunning());
}

INSTANTIATE_TEST_SUITE_P(Cases, KcpSilenceTest,
                         ::testing::Values(SilenceCase{"WaitingForTheHandshake", false, 5000, 1},
                                           SilenceCase{"Authenticated", true, 3000, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KcpTransportTest, ServerDisconnectOfAnEstablishedLinkKeepsTheAddress) {
    Authenticate();
    server->Send(4);
    ASSERT_TRUE(WaitPumping([&] {
        if (closed == 0) clock->Advance(KcpTransport::NETWORK_LOOP_INTERVAL_MS);
        return closed.load() == 1;
    }));
    EXPECT_EQ(closedWithEstablished, std::vector<bool>{true});
    EXPECT_EQ(BrivoConfig::ServerUdpUrlIndex(), 0);
    // A new attempt starts a fresh connection to the same address.
    EXPECT_EQ(StartAttempt(1)->Connects(), (std::vector<std::string>{"a.test:1001"}));
    EXPECT_FALSE(transport->ConnectionEstablished());
}

// ---------------------------------------------------------------- late events and exceptions

TEST_F(KcpTransportTest, LateEventsOfADroppedConnectionAreIgnored) {
    auto old = StartAttempt(0);
    transport->Disconnect();
    Authenticate(1);
    old->Complete(false);  // the dropped attempt fails late
    old->Complete(true);   // or connects late
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(transport->Connected());
    EXPECT_TRUE(old->TakeSent().empty());
}

TEST_F(KcpTransportTest, PayloadsStillQueuedAtDisconnectAreNotDelivered) {
    Authenticate();
    // Hold the decoding task on the main thread until the disconnect has happened.
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    std::atomic<int> entered{0};
    transport->MessageReceivedHandler = [&](BrivoObjectPtr) {
        ++entered;
        gate.wait();
    };
    server->Send(3, ServerPayload(5, Envelope("one", 1)));
    server->Send(3, ServerPayload(5, Envelope("two", 2)));
    Step();
    ASSERT_TRUE(WaitPumping([&] { return entered.load() == 1; }));
    // "one" is in the handler; "two" waits behind it.
    transport->Disconnect();
    release.set_value();
    WorkerPool::Shared().WaitIdle();
    EXPECT_EQ(entered, 1);
}

struct ThrowCase {
    const char* name;
    std::function<void()> thrower;
    const char* log;
};

class KcpTickThrowTest : public KcpTransportTest, public ::testing::WithParamInterface<ThrowCase> {};

// A handler that throws inside the tick ends the connection, whichever way the exception leaves.
TEST_P(KcpTickThrowTest, EndsTheConnectionWithoutACrash) {
    const auto& c = GetParam();
    onOpened = c.thrower;
    auto socket = StartAttempt(0);
    socket->Complete(true);
    server = std::make_unique<KcpServerEnd>(socket);
    server->ReadAndAcknowledge(Ms());
    server->Send(1);
    clock->Advance(KcpTransport::NETWORK_LOOP_INTERVAL_MS);
    ASSERT_TRUE(WaitPumping([&] { return closed.load() == 1; }));
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(transport->Started());
    EXPECT_TRUE(logs.Contains(c.log)) << logs.All();
    EXPECT_FALSE(transport->NetworkLoopRunning());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KcpTickThrowTest,
    ::testing::Values(ThrowCase{"StandardException", [] { throw std::runtime_error("handler broke"); }, "handler broke"},
                      ThrowCase{"OtherException", [] { throw 7; }, "[BrivoClient] NetworkLoop - Exception: unknown error"}),
    [](const auto& info) { return std::string(info.param.name); });

class KcpWhilePollingTest : public KcpTransportTest, public ::testing::WithParamInterface<bool> {};

// The loop is inside a tick, polling the socket, when the test disconnects or lets go of the
// transport: the socket is closed, the close is reported at most once, nothing crashes.
TEST_P(KcpWhilePollingTest, EndingTheTransportIsSafe) {
    const bool drop = GetParam();
    Authenticate();
    auto socket = Socket(0);
    std::promise<void> release;
    socket->gate = release.get_future().share();
    clock->Advance(KcpTransport::NETWORK_LOOP_INTERVAL_MS);
    ASSERT_EQ(socket->atGate.get_future().wait_for(5s), std::future_status::ready);
    for (int i = 0; i < 20; ++i) transport->DoSendRequest(BrivoObject::Create({{"t", "x"}, {"i", i}}));
    if (drop) {
        transport.reset();
    } else {
        transport->Disconnect();
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(closedWithEstablished, std::vector<bool>{true});
    }
    release.set_value();
    ASSERT_TRUE(WaitPumping([&] { return socket->Disposed(); }));
    WorkerPool::Shared().WaitIdle();
    EXPECT_EQ(closed, drop ? 0 : 1);  // after a drop nobody is left to tell
    if (!drop) {
        EXPECT_FALSE(transport->Started());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, KcpWhilePollingTest, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "Dropped" : "Disconnected"); });

}  // namespace
}  // namespace Corvel::Brivo
