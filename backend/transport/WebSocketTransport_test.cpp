#include "backend/transport/WebSocketTransport.h"

#include "backend/transport/Analytics.h"
#include "backend/transport/TransportTestSupport.h"
#include "tests/peers/TestCertificates.h"
#include "tests/peers/WebSocketPeer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace Corvel::Brivo {
namespace {

using namespace std::chrono_literals;
using Peers::Bytes;
using Peers::MsgMap;
using Peers::WebSocketPeer;
using Testing::Settle;
using Testing::SilentServer;
using Testing::WaitPumping;

// What a transport reported to its client.
struct Reports {
    std::atomic<int> opened{0};
    std::atomic<int> closed{0};
    std::atomic<int> inFlight{0};
    std::atomic<int> maxInFlight{0};
    std::mutex mutex;
    std::vector<BrivoObjectPtr> messages;  // none included
    std::vector<int> sentIds;              // messages handed to the socket
    std::function<void()> onClosed;
    std::function<void(const BrivoObjectPtr&)> onMessage;

    std::size_t MessageCount() {
        std::lock_guard lock(mutex);
        return messages.size();
    }
    // The "id" of each message, -1 for none.
    std::vector<int> Ids() {
        std::lock_guard lock(mutex);
        std::vector<int> ids;
        for (const auto& m : messages) ids.push_back(m ? m->SafeGetValue<int>("id", 0) : -1);
        return ids;
    }
};

Bytes MapFrame(int id) { return Peers::EncodeMap({{"t", "push"}, {"id", id}}); }

int FrameId(const Peers::PeerFrame& frame) {
    const msgpack::object* id = frame.Find("id");
    return id ? id->as<int>() : -1;
}

// A message whose MessagePack form is exactly `total` bytes long.
BrivoObjectPtr SizedMessage(std::size_t total, int id = 1) {
    auto encoded = [&](std::size_t length) {
        return Peers::EncodeMap({{"t", "x"}, {"id", id}, {"s", std::string(length, 's')}}).size();
    };
    const std::size_t guess = total - 16;
    const std::size_t length = guess - (encoded(guess) - total);
    return BrivoObject::Create({{"t", "x"}, {"id", id}, {"s", std::string(length, 's')}});
}

class WebSocketTransportTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (transport_) transport_->Disconnect();
        transport_.reset();
        // Releases any worker still handing work to the main thread, before the servers go.
        Dispatcher::Main().Shutdown();
    }

    // Servers live until after TearDown, so that their closing reaches a disconnected transport.
    WebSocketPeer& MakePeer(Peers::WebSocketPeerOptions options = {}) {
        peers_.push_back(std::make_unique<WebSocketPeer>(std::move(options)));
        return *peers_.back();
    }
    SilentServer& MakeSilentServer() {
        silentServers_.push_back(std::make_unique<SilentServer>());
        return *silentServers_.back();
    }

    void Start(const std::vector<std::string>& urls, WebSocketClientOptions webSocket = {}) {
        Testing::InitConfig(urls);
        WebSocketTransport::Options options;
        options.clock = clock_;
        options.webSocket = std::move(webSocket);
        transport_ = WebSocketTransport::Create(std::move(options));
        Attach(*transport_);
        transport_->Connect();
    }

    void Attach(WebSocketTransport& transport) {
        // The handlers share the reports: Disconnect does not wait for a handler that is still
        // finishing on a worker, and that one must not find them gone with the fixture.
        std::shared_ptr<Reports> r = reportsOwner_;
        transport.ConnectionOpenedHandler = [r] { ++r->opened; };
        transport.ConnectionClosedHandler = [r] {
            ++r->closed;
            if (r->onClosed) r->onClosed();
        };
        transport.MessageReceivedHandler = [r](BrivoObjectPtr message) {
            int now = ++r->inFlight;
            for (int seen = r->maxInFlight; now > seen && !r->maxInFlight.compare_exchange_weak(seen, now);) {
            }
            {
                std::lock_guard lock(r->mutex);
                r->messages.push_back(message);
            }
            if (r->onMessage) r->onMessage(message);
            --r->inFlight;
        };
        transport.MessageSentHandler = [r](const BrivoObjectPtr& message) {
            std::lock_guard lock(r->mutex);
            r->sentIds.push_back(message->SafeGetValue<int>("id", 0));
        };
    }
    std::vector<int> SentIds() {
        std::lock_guard lock(reports_.mutex);
        return reports_.sentIds;
    }

    void StartOpen(WebSocketPeer& peer) {
        Start({peer.Url()});
        ASSERT_TRUE(WaitPumping([&] { return reports_.opened == 1; }));
        ASSERT_TRUE(peer.WaitForOpenConnections(1));  // so that Push and Close find the connection
    }

    // Moves the clock and waits until `sleepers` workers are parked on it again.
    void Step(Clock::Duration d, int sleepers = 1) {
        clock_->Advance(d);
        ASSERT_TRUE(Testing::WaitForSleepers(*clock_, sleepers));
    }

    std::vector<std::unique_ptr<WebSocketPeer>> peers_;
    std::vector<std::unique_ptr<SilentServer>> silentServers_;
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    std::shared_ptr<WebSocketTransport> transport_;
    std::shared_ptr<Reports> reportsOwner_ = std::make_shared<Reports>();
    Reports& reports_ = *reportsOwner_;
};

// ---------------------------------------------------------------- frames out

struct OutCase {
    const char* name;
    bool compression;
    std::int32_t threshold;
    std::size_t size;
    bool compressed;
};

class OutgoingFrameTest : public WebSocketTransportTest, public ::testing::WithParamInterface<OutCase> {};

TEST_P(OutgoingFrameTest, MessageLeavesPlainOrDeflatedByItsSize) {
    const OutCase& c = GetParam();
    WebSocketPeer& peer = MakePeer();
    StartOpen(peer);
    BrivoConfig::SetCompressionEnabled(c.compression);
    BrivoConfig::SetMinMessageBytesToCompress(c.threshold);

    transport_->SendMessage(SizedMessage(c.size, 5));
    ASSERT_TRUE(peer.WaitForFrames(1));
    const Peers::PeerFrame frame = peer.Frames()[0];
    ASSERT_TRUE(frame.binary);
    EXPECT_EQ(frame.compressed, c.compressed);
    ASSERT_TRUE(frame.IsMap()) << frame.decodeError;
    EXPECT_EQ(FrameId(frame), 5);
    if (c.compressed) {
        ASSERT_GT(frame.bytes.size(), 2u);
        EXPECT_EQ(Peers::RawInflate(std::span(frame.bytes).subspan(2)).size(), c.size);
    } else {
        EXPECT_EQ(frame.bytes.size(), c.size);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, OutgoingFrameTest,
    ::testing::Values(OutCase{"AtDefaultThreshold", true, 13312, 13312, true},
                      OutCase{"OneBelowDefaultThreshold", true, 13312, 13311, false},
                      OutCase{"CompressionOff", false, 13312, 13312, false},
                      OutCase{"AtSmallThreshold", true, 200, 200, true},
                      OutCase{"OneBelowSmallThreshold", true, 200, 199, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebSocketTransportTest, MessagesLeaveOnePerIntervalInOrderWithoutBlockingTheCaller) {
    WebSocketPeer& peer = MakePeer();
    StartOpen(peer);
    // The clock stands still: had SendMessage waited for the send task, it would never return.
    for (int id = 1; id <= 3; ++id) transport_->SendMessage(BrivoObject::Create({{"t", "x"}, {"id", id}}));

    ASSERT_TRUE(peer.WaitForFrames(1));
    ASSERT_TRUE(Testing::WaitForSleepers(*clock_, 1));  // the send task waits for its next turn
    EXPECT_EQ(peer.FrameCount(), 1u);
    // The client hears of each message when it leaves for the socket, not when it was queued.
    EXPECT_EQ(SentIds(), std::vector<int>{1});

    clock_->Advance(WebSocketTransport::SEND_INTERVAL_MS - 1ms);
    Settle(*clock_);
    EXPECT_EQ(peer.FrameCount(), 1u);
    EXPECT_EQ(SentIds(), std::vector<int>{1});

    clock_->Advance(1ms);
    ASSERT_TRUE(peer.WaitForFrames(2));
    ASSERT_TRUE(Testing::WaitForSleepers(*clock_, 1));
    EXPECT_EQ(peer.FrameCount(), 2u);

    clock_->Advance(WebSocketTransport::SEND_INTERVAL_MS);
    ASSERT_TRUE(peer.WaitForFrames(3));
    std::vector<int> ids;
    for (const auto& f : peer.Frames()) ids.push_back(FrameId(f));
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
    // The send task tells the client after the socket took the frame, so the peer may see it first.
    ASSERT_TRUE(WaitPumping([&] { return SentIds().size() == 3; }));
    EXPECT_EQ(SentIds(), (std::vector<int>{1, 2, 3}));
}

// The batch frame read back by hand: AA BC, then 3-byte little-endian lengths and frames.
std::vector<Bytes> BatchEntries(const Bytes& frame) {
    std::vector<Bytes> entries;
    std::size_t at = 2;
    while (at + 3 <= frame.size()) {
        std::size_t n = frame[at] | (frame[at + 1] << 8) | (frame[at + 2] << 16);
        at += 3;
        if (at + n > frame.size()) break;
        entries.emplace_back(frame.begin() + at, frame.begin() + at + n);
        at += n;
    }
    EXPECT_EQ(at, frame.size()) << "batch frame has trailing bytes";
    return entries;
}

struct BatchCase {
    const char* name;
    std::size_t middleSize;
    bool middleSent;
};

class BatchFrameTest : public WebSocketTransportTest, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(BatchFrameTest, BatchCarriesLengthPrefixedFramesAndLeavesOutOnesTooLongForTheField) {
    WebSocketPeer& peer = MakePeer();
    StartOpen(peer);
    BrivoConfig::SetCompressionEnabled(false);
    LogCapture log;

    transport_->SendBatch({BrivoObject::Create({{"id", 1}, {"t", "a"}}), SizedMessage(GetParam().middleSize, 2),
                           BrivoObject::Create({{"id", 3}, {"t", "b"}})});
    // The longest case writes 16 MiB, which takes seconds under ThreadSanitizer on a busy machine.
    ASSERT_TRUE(peer.WaitForFrames(1, std::chrono::seconds(60)));
    const Peers::PeerFrame frame = peer.Frames()[0];
    ASSERT_TRUE(frame.batch);
    std::vector<Bytes> entries = BatchEntries(frame.bytes);
    ASSERT_EQ(entries.size(), GetParam().middleSent ? 3u : 2u);
    EXPECT_EQ(entries.front(), Peers::EncodeMap({{"t", "a"}, {"id", 1}}));
    EXPECT_EQ(entries.back(), Peers::EncodeMap({{"t", "b"}, {"id", 3}}));
    if (GetParam().middleSent) {
        EXPECT_EQ(entries[1].size(), GetParam().middleSize);
    } else {
        EXPECT_TRUE(log.Contains("too long for a batch"));
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, BatchFrameTest,
                         ::testing::Values(BatchCase{"Small", 300, true},
                                           BatchCase{"LongestThatFits", WebSocketTransport::BATCH_ENTRY_LIMIT_BYTES - 1, true},
                                           BatchCase{"OneTooLong", WebSocketTransport::BATCH_ENTRY_LIMIT_BYTES, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- frames in

TEST_F(WebSocketTransportTest, IncomingFramesAreDecodedIgnoredOrDroppedByTheirForm) {
    WebSocketPeer& peer = MakePeer();
    StartOpen(peer);
    LogCapture log;

    Bytes batchFromServer = {0xAA, 0xBC};
    const Bytes entry = MapFrame(90);
    batchFromServer.insert(batchFromServer.end(), {static_cast<std::uint8_t>(entry.size()), 0, 0});
    batchFromServer.insert(batchFromServer.end(), entry.begin(), entry.end());
    const Bytes fullMap = MapFrame(91);
    const Bytes truncatedMap(fullMap.begin(), fullMap.begin() + 5);
    const Bytes overCap(BrivoConfig::DEFAULT_MAX_INFLATED_MESSAGE_BYTES + 1, 0);
    auto withTail = [](Bytes frame, std::initializer_list<std::uint8_t> tail) {
        frame.insert(frame.end(), tail);
        return frame;
    };

    const std::vector<Bytes> frames = {
        {},                                          // ignored
        {0x80},                                      // one byte (an empty map): ignored
        MapFrame(1),                                 // plain map
        Peers::CompressedFrame(MapFrame(2)),         // deflated map
        Peers::EncodeMsgPack(Peers::MsgArray{1, 2}), // not a map: none
        batchFromServer,                             // not unpacked: none
        truncatedMap,                                // dropped
        {0xAA, 0xBB, 0xFF, 0xFF, 0xFF},              // bad deflate data: dropped
        Peers::CompressedFrame(overCap),             // inflates past the cap: dropped
        MapFrame(3),
        withTail(MapFrame(4), {0xC0, 0xC0}),                          // the map, its tail logged
        Peers::CompressedFrame(withTail(MapFrame(5), {0xC1})),        // the same inflated: not logged again
        Peers::EncodeMsgPack(Peers::MsgArray{3}),                     // not a map again: not logged again
        {0x81},                                                       // one byte again: not logged again
        MapFrame(6),
    };
    for (const auto& f : frames) ASSERT_TRUE(peer.Push(f));

    ASSERT_TRUE(WaitPumping([&] { return !reports_.Ids().empty() && reports_.Ids().back() == 6; }));
    EXPECT_EQ(reports_.Ids(), (std::vector<int>{1, 2, -1, -1, 3, 4, 5, -1, 6}));
    EXPECT_EQ(log.Count("frame dropped"), 3u);
    // Every kind of frame that gives the client nothing (or more than its map) leaves one line
    // with its reason and size on this connection.
    const std::string tail = "; further ones on this connection are not logged";
    const std::string tag = "[BrivoClient] ProcessWebSocketMessage - ";
    EXPECT_TRUE(log.Contains(tag + "frame of 0 bytes ignored" + tail)) << log.All();
    EXPECT_TRUE(log.Contains(tag + "message dropped: its value is List, not a map (3 bytes)" + tail)) << log.All();
    EXPECT_TRUE(log.Contains(tag + "batch frame from the server not unpacked (" + std::to_string(batchFromServer.size()) +
                             " bytes)" + tail))
        << log.All();
    EXPECT_TRUE(log.Contains(tag + "2 bytes after the message's map ignored (" + std::to_string(MapFrame(4).size() + 2) +
                             " bytes)" + tail))
        << log.All();
    EXPECT_EQ(log.Count(tail), 4u);
}

TEST_F(WebSocketTransportTest, FramesAreHandedOverOneAtATimeInArrivalOrder) {
    WebSocketPeer& peer = MakePeer();
    StartOpen(peer);
    reports_.onMessage = [](const BrivoObjectPtr&) { std::this_thread::sleep_for(1ms); };
    std::vector<int> sent;
    for (int id = 1; id <= 30; ++id) {
        // Deflated frames take longer to decode; a later plain frame must still not overtake.
        peer.Push(id % 2 ? Peers::CompressedFrame(MapFrame(id)) : MapFrame(id));
        sent.push_back(id);
    }
    ASSERT_TRUE(WaitPumping([&] { return reports_.MessageCount() == 30; }));
    EXPECT_EQ(reports_.Ids(), sent);
    EXPECT_EQ(reports_.maxInFlight, 1);
}

// ---------------------------------------------------------------- heartbeat

TEST_F(WebSocketTransportTest, APongWithinAMillisecondKeepsItsFraction) {
    WebSocketPeer& peer = MakePeer();
    StartOpen(peer);
    LogCapture log;
    peer.SetReading(false);
    transport_->SetLoggedIn(true);
    ASSERT_TRUE(Testing::WaitForSleepers(*clock_, 2));
    clock_->Advance(250us);
    peer.SetReading(true);
    ASSERT_TRUE(WaitPumping([&] { return log.Contains("[BrivoClient] [] Heartbeat pong"); }));
    EXPECT_TRUE(log.Contains("[BrivoClient] [] Heartbeat pong 0.25 ms")) << log.All();
    EXPECT_EQ(Analytics::PingTime(), 250us);  // a pong, not the zero of "none"
}

TEST_F(WebSocketTransportTest, HeartbeatPingsAtLoginThenAfterThirtySecondsWithoutAFrame) {
    WebSocketPeer& peer = MakePeer();
    StartOpen(peer);
    LogCapture log;

    // The first pong is held back for 40 ms of the clock, which the ping time must show.
    peer.SetReading(false);
    transport_->SetLoggedIn(true);
    ASSERT_TRUE(Testing::WaitForSleepers(*clock_, 2));  // the heartbeat and the pong limit
    clock_->Advance(40ms);
    peer.SetReading(true);
    ASSERT_TRUE(WaitPumping([&] { return log.Contains("[BrivoClient] [] Heartbeat pong 40 ms"); }));
    EXPECT_EQ(Analytics::PingTime(), 40ms);
    EXPECT_EQ(peer.PingsReceived(), 1);

    Step(5s - 40ms);  // 5 s after the login ping
    for (int i = 0; i < 4; ++i) Step(5s);
    EXPECT_EQ(peer.PingsReceived(), 1) << "25 s after the first ping";
    clock_->Advance(5s);
    ASSERT_TRUE(peer.WaitForPings(2)) << "30 s after the first ping";
    ASSERT_TRUE(Testing::WaitForSleepers(*clock_, 2));

    // A frame 10 s later puts the next ping 30 s after it.
    Step(5s);
    Step(5s);
    ASSERT_TRUE(peer.Push(MapFrame(1)));
    ASSERT_TRUE(WaitPumping([&] { return reports_.MessageCount() == 1; }));
    for (int i = 0; i < 5; ++i) Step(5s);
    EXPECT_EQ(peer.PingsReceived(), 2) << "25 s after the frame";
    clock_->Advance(5s);
    ASSERT_TRUE(peer.WaitForPings(3)) << "30 s after the frame";
    EXPECT_EQ(reports_.closed, 0);
}

TEST_F(WebSocketTransportTest, UnansweredHeartbeatZeroesThePingTimeAndClosesNothing) {
    WebSocketPeer& peer = MakePeer();
    StartOpen(peer);
    LogCapture log;
    Analytics::SetPingTime(123ms);
    peer.SetReading(false);
    transport_->SetLoggedIn(true);
    ASSERT_TRUE(Testing::WaitForSleepers(*clock_, 2));
    clock_->Advance(WebSocketClient::PONG_TIMEOUT_MS);
    ASSERT_TRUE(WaitPumping([&] { return log.Contains("[BrivoClient] [] Heartbeat pong NOT RECEIVED"); }));
    EXPECT_EQ(Analytics::PingTime(), 0ms);
    Settle(*clock_);
    EXPECT_EQ(reports_.closed, 0);
    EXPECT_TRUE(transport_->Connected());
}

// ---------------------------------------------------------------- connection check

struct CheckCase {
    const char* name;
    bool loggedIn;
    bool peerReads;
    bool frameArrives;
    bool disconnectOnClose;
    bool expectBad;
    bool expectClose;
};

class ConnectionCheckTest : public WebSocketTransportTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ConnectionCheckTest, SilenceAfterASendIsCheckedWithAPing) {
    const CheckCase& c = GetParam();
    WebSocketPeer& peer = MakePeer();
    StartOpen(peer);
    LogCapture log;
    if (c.disconnectOnClose) reports_.onClosed = [t = transport_.get()] { t->Disconnect(); };

    if (c.loggedIn) {
        transport_->SetLoggedIn(true);
        ASSERT_TRUE(peer.WaitForPings(1));
        ASSERT_TRUE(WaitPumping([&] { return log.Contains("Heartbeat pong"); }));
    }
    if (!c.peerReads) peer.SetReading(false);
    transport_->SendMessage(BrivoObject::Create({{"t", "x"}, {"id", 1}}));
    // Parked: the send task, and when logged in the check, the heartbeat and the first pong limit.
    ASSERT_TRUE(Testing::WaitForSleepers(*clock_, c.loggedIn ? 4 : 1));
    if (c.frameArrives) {
        ASSERT_TRUE(peer.Push(MapFrame(7)));
        ASSERT_TRUE(WaitPumping([&] { return reports_.MessageCount() == 1; }));
    }

    clock_->Advance(WebSocketTransport::CHECK_CONNECTION_WAIT_MS);
    if (c.expectBad) {
        ASSERT_TRUE(WaitPumping([&] { return log.Contains("[BrivoClient] [] CheckConnectionTask - Bad connection detected"); }));
        // The line comes before the check's ping reaches the socket, whose pong limit starts from
        // the clock's time then: wait until that limit is parked (beside the send task, the
        // check's poll and the heartbeat) so that it is not started after the clock moves on.
        ASSERT_TRUE(Testing::WaitForSleepers(*clock_, 4));
    } else {
        Settle(*clock_);
        EXPECT_FALSE(log.Contains("Bad connection detected"));
    }
    if (c.expectBad && c.peerReads) {
        ASSERT_TRUE(WaitPumping([&] { return log.Contains("[BrivoClient] [] CheckConnectionTask - pong received"); }));
        EXPECT_FALSE(transport_->BadConnection());
        EXPECT_EQ(peer.PingsReceived(), 2);
    }

    clock_->Advance(WebSocketClient::PONG_TIMEOUT_MS);
    if (c.expectClose) {
        ASSERT_TRUE(WaitPumping([&] { return reports_.closed == 1; }));
        EXPECT_TRUE(log.Contains("[BrivoClient] [] CheckConnectionTask - pong NOT received"));
        EXPECT_FALSE(transport_->LoggedIn());
    }
    // The client's close frame waits behind what the peer did not read; the peer reads again
    // before the client's disposal gives up on the closing handshake.
    if (c.disconnectOnClose) peer.SetReading(true);
    // Later silence, pings and closes report nothing more.
    for (int i = 0; i < 8; ++i) {
        clock_->Advance(5s);
        Settle(*clock_);
    }
    Settle(*clock_);
    EXPECT_EQ(reports_.closed, c.expectClose ? 1 : 0);
    EXPECT_EQ(log.Count("CheckConnectionTask - Disconnect detected"), c.expectClose ? 1u : 0u);
    if (c.disconnectOnClose) {
        EXPECT_FALSE(transport_->Connected());
        EXPECT_TRUE(peer.WaitForClientCloses(1));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionCheckTest,
    ::testing::Values(CheckCase{"SilentPeerIsClosedOnce", true, false, false, false, true, true},
                      CheckCase{"SilentPeerClosedByTheClient", true, false, false, true, true, true},
                      CheckCase{"PongClearsTheMark", true, true, false, false, true, false},
                      CheckCase{"IncomingFrameEndsTheCheck", true, false, true, false, false, false},
                      CheckCase{"NoCheckBeforeLogin", false, false, false, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- opening and closing

struct OpeningCase {
    const char* name;
    bool serverAnswers;       // false: a silent server
    bool disconnectEarly;     // Disconnect while opening
    bool expectClose;
    std::int32_t expectIndex; // the WebSocket address in use afterwards
};

class OpeningTest : public WebSocketTransportTest, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(OpeningTest, OpeningLimitAndAddressRotation) {
    const OpeningCase& c = GetParam();
    SilentServer& silent = MakeSilentServer();
    WebSocketPeer& peer = MakePeer();
    const std::string url = c.serverAnswers ? peer.Url() : silent.Url();
    Start({url, "ws://127.0.0.1:9/other"});
    LogCapture log;

    if (c.serverAnswers) {
        ASSERT_TRUE(WaitPumping([&] { return reports_.opened == 1; }));
        ASSERT_TRUE(peer.WaitForOpenConnections(1));
        ASSERT_TRUE(peer.Close(1000, "server going away"));
    } else {
        ASSERT_TRUE(Testing::WaitForSleepers(*clock_, 1));
        if (c.disconnectEarly) transport_->Disconnect();
        clock_->Advance(4999ms);
        Settle(*clock_);
        EXPECT_EQ(reports_.closed, 0);
        clock_->Advance(1ms);
    }
    if (c.expectClose) {
        ASSERT_TRUE(WaitPumping([&] { return reports_.closed == 1; }));
    }
    clock_->Advance(20s);
    Settle(*clock_);
    EXPECT_EQ(reports_.closed, c.expectClose ? 1 : 0);
    EXPECT_EQ(BrivoConfig::ServerWebSocketUrlIndex(), c.expectIndex);
    EXPECT_EQ(Analytics::ConnectionUrl(), std::optional<std::string>(url));
    if (!c.serverAnswers && c.expectClose) {
        EXPECT_EQ(Analytics::WebSocketDisconnectReason(),
                  std::optional<std::string>("WebSocketWrapper - Connection timed out"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OpeningTest,
                         ::testing::Values(OpeningCase{"NeverOpensMovesToTheNextAddress", false, false, true, 1},
                                           OpeningCase{"DisconnectWhileOpeningReportsNothing", false, true, false, 0},
                                           OpeningCase{"OpenedThenClosedKeepsTheAddress", true, false, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TlsCase {
    const char* name;
    bool trustTheCa;
};

class SecureUrlTest : public WebSocketTransportTest, public ::testing::WithParamInterface<TlsCase> {};

TEST_P(SecureUrlTest, WssAddressIsVerifiedByTheClient) {
    Peers::TestCertificateAuthority ca;
    const Peers::IssuedCertificate issued = ca.Issue({"127.0.0.1"});
    WebSocketPeer& peer = MakePeer(Peers::WebSocketPeerOptions{.certificatePem = issued.certificatePem,
                                                               .privateKeyPem = issued.privateKeyPem});
    ASSERT_EQ(peer.Url().rfind("wss://", 0), 0u);
    WebSocketClientOptions webSocket;
    if (GetParam().trustTheCa) webSocket.caFile = ca.WriteCertificateFile();
    Start({peer.Url()}, webSocket);

    if (GetParam().trustTheCa) {
        ASSERT_TRUE(WaitPumping([&] { return reports_.opened == 1; }));
        transport_->SendMessage(BrivoObject::Create({{"t", "x"}, {"id", 4}}));
        ASSERT_TRUE(peer.WaitForFrames(1));
        EXPECT_EQ(FrameId(peer.Frames()[0]), 4);
    } else {
        ASSERT_TRUE(WaitPumping([&] { return reports_.closed == 1; }));
        EXPECT_EQ(reports_.opened, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Trust, SecureUrlTest,
                         ::testing::Values(TlsCase{"TrustedServer", true}, TlsCase{"UntrustedServer", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- after Disconnect

TEST_F(WebSocketTransportTest, NothingIsReportedOrSentAfterDisconnect) {
    WebSocketPeer& peer = MakePeer();
    StartOpen(peer);
    transport_->SetLoggedIn(true);
    ASSERT_TRUE(peer.WaitForPings(1));
    transport_->SendMessage(BrivoObject::Create({{"t", "x"}, {"id", 1}}));
    ASSERT_TRUE(peer.WaitForFrames(1));

    transport_->Disconnect();
    EXPECT_FALSE(transport_->Connected());
    EXPECT_FALSE(transport_->Started());
    transport_->SendMessage(BrivoObject::Create({{"t", "x"}, {"id", 2}}));
    peer.Push(MapFrame(1));
    peer.Close(1000, "late");
    for (int i = 0; i < 10; ++i) {
        clock_->Advance(5s);
        Settle(*clock_);
    }
    ASSERT_TRUE(peer.WaitForClientCloses(1));
    Settle(*clock_);
    EXPECT_EQ(reports_.closed, 0);
    EXPECT_EQ(reports_.MessageCount(), 0u);
    EXPECT_EQ(peer.FrameCount(), 1u);
    EXPECT_EQ(peer.PingsReceived(), 1);
}

TEST_F(WebSocketTransportTest, DisconnectInsideTheMessageCallbackStopsTheRestOfTheFrames) {
    WebSocketPeer& peer = MakePeer();
    StartOpen(peer);
    reports_.onMessage = [t = transport_.get()](const BrivoObjectPtr&) { t->Disconnect(); };
    for (int id = 1; id <= 5; ++id) peer.Push(MapFrame(id));
    ASSERT_TRUE(peer.WaitForClientCloses(1));
    Settle(*clock_);
    EXPECT_EQ(reports_.Ids(), (std::vector<int>{1}));
    EXPECT_EQ(reports_.closed, 0);
}

TEST_F(WebSocketTransportTest, DroppingTheLastReferenceInsideACallbackEndsTheLinkSafely) {
    WebSocketPeer& peer = MakePeer();
    StartOpen(peer);
    transport_->SetLoggedIn(true);
    reports_.onMessage = [this](const BrivoObjectPtr&) { transport_.reset(); };
    for (int id = 1; id <= 5; ++id) peer.Push(MapFrame(id));
    ASSERT_TRUE(peer.WaitForClientCloses(1));
    clock_->Advance(40s);
    Settle(*clock_);
    EXPECT_EQ(reports_.Ids(), (std::vector<int>{1}));
}

}  // namespace
}  // namespace Corvel::Brivo
