/*
 * Drives the wrapper against local test servers and checks what it delivers, which reason it
 * records and on which thread its callbacks come. The fixture creates the wrapper on the main
 * thread, so callbacks go through that thread's dispatcher and the tests wait with WaitPumping for
 * them to arrive. Calls records them, and a Settle before a final count gives unwanted extra
 * callbacks time to show up. The time-out tests move a manual clock by hand, and the last test
 * runs the same client inside WebSocketTransport.
 */
#include "backend/transport/LoopWebSocketWrapper.h"

#include "backend/transport/Analytics.h"
#include "backend/transport/BrivoConfig.h"
#include "backend/transport/TransportTestSupport.h"
#include "backend/transport/WebSocketTransport.h"
#include "backend/transport/testing/RecordingTracker.h"
#include "tests/peers/WebSocketPeer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace Corvel::Brivo {
namespace {

using namespace std::chrono_literals;
using Testing::Settle;
using Testing::SilentServer;
using Testing::WaitPumping;

// A wrapper's callbacks, with the threads they came on.
struct Calls {
    // Counters are atomic and the lists are locked, because a wrapper created off the main thread
    // would call back on its loops' threads.
    std::atomic<int> opened{0};
    std::atomic<int> closed{0};
    std::mutex mutex;
    std::vector<std::vector<std::uint8_t>> messages;
    std::vector<std::thread::id> threads;

    // The callbacks keep a pointer to this object, so it must outlive their use. Attach before
    // Connect, or an early callback is missed.
    void Attach(WebSocketWrapper& wrapper) {
        wrapper.OnConnectionOpened = [this] {
            // Noted before the counter moves, so a test that has seen the count also finds the
            // thread's entry.
            Note();
            ++opened;
        };
        wrapper.OnConnectionClosed = [this] {
            Note();
            ++closed;
        };
        wrapper.ProcessMessage = [this](std::vector<std::uint8_t> bytes) {
            // Must come before the lock below: Note takes the same mutex, which is not recursive.
            Note();
            std::lock_guard lock(mutex);
            messages.push_back(std::move(bytes));
        };
    }
    void Note() {
        std::lock_guard lock(mutex);
        threads.push_back(std::this_thread::get_id());
    }
    std::size_t MessageCount() {
        std::lock_guard lock(mutex);
        return messages.size();
    }
};

// A null clock is allowed here; Make replaces it with a SystemClock.
LoopWebSocketWrapper::Options Options(std::shared_ptr<Clock> clock, std::size_t maxMessageBytes = LoopWebSocketWrapper::MAX_MESSAGE_BYTES) {
    LoopWebSocketWrapper::Options options;
    options.clock = std::move(clock);
    options.maxMessageBytes = maxMessageBytes;
    return options;
}

class LoopWebSocketWrapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::InitConfig({});
        Analytics::SetTracker(tracker_, Dispatcher::Main());
    }
    void TearDown() override {
        // Null in the transport test, which never calls Make. The wrapper goes first, while the
        // tracker and dispatcher it reports through are still in place.
        if (wrapper_) wrapper_->Dispose();
        Analytics::SetTracker(nullptr, Dispatcher::Main());
        Dispatcher::Main().Shutdown();
    }

    // Made on the test's thread, the main thread: callbacks come through its dispatcher.
    LoopWebSocketWrapper& Make(LoopWebSocketWrapper::Options options = {}) {
        if (!options.clock) options.clock = std::make_shared<SystemClock>();
        wrapper_ = LoopWebSocketWrapper::Create(LoopWebSocketWrapper::RECEIVE_BUFFER_SIZE,
                                                LoopWebSocketWrapper::MESSAGE_BUFFER_SIZE, std::move(options));
        calls_.Attach(*wrapper_);
        return *wrapper_;
    }

    // Waits for both ends, since the client's opened callback does not show that the peer has
    // counted the connection. A failed ASSERT returns from this helper only, not from the calling
    // test.
    void Open(Peers::WebSocketPeer& peer) {
        Make().Connect(peer.Url());
        ASSERT_TRUE(WaitPumping([&] { return calls_.opened == 1; }));
        ASSERT_TRUE(peer.WaitForOpenConnections(1));
    }

    Peers::WebSocketPeer peer_;
    std::shared_ptr<Testing::RecordingTracker> tracker_ = std::make_shared<Testing::RecordingTracker>();
    std::shared_ptr<LoopWebSocketWrapper> wrapper_;
    Calls calls_;
};

TEST_F(LoopWebSocketWrapperTest, AMessageReadInPartsArrivesWholeOnTheCreatingThread) {
    Open(peer_);
    EXPECT_TRUE(wrapper_->IsConnected());
    EXPECT_FALSE(Analytics::WebSocketDisconnectReason().has_value());

    const std::vector<std::uint8_t> out = {1, 2, 3};
    wrapper_->SendRequest(out);
    ASSERT_TRUE(peer_.WaitForFrames(1));
    EXPECT_EQ(peer_.Frames()[0].bytes, out);
    EXPECT_TRUE(peer_.Frames()[0].binary);

    // 10241 bytes in receives of 4096: one message, the buffer grown to exactly its size.
    Peers::Bytes big(10241);
    // The product is cut to a byte, so neighbouring bytes differ: index 37 gives 259, stored as 3.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
    ASSERT_TRUE(peer_.Push(big));
    // A short message after the long one shows that the length starts again at 0: two bytes must
    // arrive, with none of the 10241 still lying in the buffer.
    ASSERT_TRUE(peer_.PushText("hi"));
    ASSERT_TRUE(WaitPumping([&] { return calls_.MessageCount() == 2; }));
    // The wait above ends at the second message; counting again after a pause would reveal a
    // third.
    Settle();
    ASSERT_EQ(calls_.MessageCount(), 2u);
    EXPECT_EQ(calls_.messages[0], big);
    EXPECT_EQ(calls_.messages[1], (std::vector<std::uint8_t>{'h', 'i'}));
    // Parts of 4096, 4096 and 2049 bytes add up to this size, and "hi" does not shrink it again.
    EXPECT_EQ(wrapper_->MessageBufferSize(), 10241u);
    for (auto id : calls_.threads) EXPECT_EQ(id, std::this_thread::get_id());

    // pong starts as true, so the false checked below can only have come from the callback.
    bool answered = false, pong = true;
    wrapper_->Ping([&](bool ok) {
        answered = true;
        pong = ok;
    });
    EXPECT_TRUE(answered);  // at once: this client cannot ping
    EXPECT_FALSE(pong);
    EXPECT_EQ(peer_.PingsReceived(), 0);

    auto events = tracker_->Events();
    ASSERT_FALSE(events.empty());
    // Connect tracks this event before it queues the attempt, so it is the first one recorded.
    EXPECT_EQ(events[0].EventType(), "Socket Start Connection");
    EXPECT_EQ(events[0].snapshot->SafeGetString("socket"), "LoopWebSocketWrapper");
}

TEST_F(LoopWebSocketWrapperTest, AServerCloseIsAnsweredWithANormalClosureAndReportedOnce) {
    Open(peer_);
    LogCapture log;
    ASSERT_TRUE(peer_.Close(1000, "bye"));
    ASSERT_TRUE(WaitPumping([&] { return calls_.closed == 1; }));
    EXPECT_EQ(Analytics::WebSocketDisconnectReason(), std::optional<std::string>("Server disconnected"));
    EXPECT_TRUE(log.Contains("[WebSocketWrapper] OnWebSocketClosed: Server disconnected"));
    // The peer can see this code only because the close is answered before the socket is aborted.
    ASSERT_TRUE(peer_.WaitForClientCloses(1));
    EXPECT_EQ(peer_.ClientCloses()[0].code, 1000);
    EXPECT_FALSE(wrapper_->IsConnected());
    Settle();
    // The send loop loses its socket too; a second report from it would make this 2.
    EXPECT_EQ(calls_.closed, 1);
    EXPECT_EQ(calls_.threads.back(), std::this_thread::get_id());
}

TEST_F(LoopWebSocketWrapperTest, DisconnectStopsBothLoopsWithoutACallback) {
    Open(peer_);
    wrapper_->Disconnect();
    EXPECT_FALSE(wrapper_->IsConnected());
    EXPECT_EQ(Analytics::WebSocketDisconnectReason(), std::optional<std::string>("Manual disconnect"));
    ASSERT_TRUE(peer_.WaitForOpenConnections(0));
    wrapper_->SendRequest(std::vector<std::uint8_t>{9});  // dropped: not open
    // Four loop pauses of 50 ms, enough for a loop that had survived the Disconnect to run again.
    Settle(200ms);
    EXPECT_EQ(calls_.closed, 0);
    EXPECT_EQ(calls_.MessageCount(), 0u);
    EXPECT_EQ(peer_.FrameCount(), 0u);
    // Aborted, not closed: no close frame went out.
    EXPECT_TRUE(peer_.ClientCloses().empty());
}

TEST_F(LoopWebSocketWrapperTest, ASilentServerIsGivenUpAfterFiveSecondsOfTheClock) {
    SilentServer server;
    auto clock = std::make_shared<ManualClock>();
    LogCapture log;
    Make(Options(clock)).Connect(server.Url());
    // The clock may move only once the timer sleeps on it. A delay begun after the Advance would
    // count its 5000 ms from the later time.
    ASSERT_TRUE(Testing::WaitForSleepers(*clock, 1));  // the opening limit runs

    // Stops at 4999 ms, where nothing may have happened yet; the single millisecond added below
    // reaches the limit.
    clock->Advance(LoopWebSocketWrapper::CONNECTION_TIMEOUT_MS - 1ms);
    Settle();
    EXPECT_EQ(calls_.closed, 0);
    clock->Advance(1ms);
    ASSERT_TRUE(WaitPumping([&] { return calls_.closed == 1; }));
    // The limit works by cancelling the connect, so the recorded reason is the text of the
    // cancelled operation and not a separate time-out message.
    EXPECT_EQ(Analytics::WebSocketDisconnectReason(), std::optional<std::string>(PlainWebSocket::CANCELED_TEXT));
    EXPECT_TRUE(log.Contains("[LoopWebSocketWrapper] Connection failed: The operation was canceled."));
    EXPECT_EQ(calls_.opened, 0);
}

TEST_F(LoopWebSocketWrapperTest, DisconnectWhileConnectingReportsNothing) {
    SilentServer server;
    auto clock = std::make_shared<ManualClock>();
    Make(Options(clock)).Connect(server.Url());
    ASSERT_TRUE(Testing::WaitForSleepers(*clock, 1));
    wrapper_->Disconnect();
    // Twice the opening limit, so a timer left running would have fired. Nothing is reported,
    // because the attempt finds its token cancelled before it looks at the failure.
    clock->Advance(10s);
    Settle(200ms);
    EXPECT_EQ(calls_.closed, 0);
    EXPECT_EQ(calls_.opened, 0);
}

TEST_F(LoopWebSocketWrapperTest, EachWayOfFailingGivesItsReason) {
    struct Case {
        const char* name;
        Peers::PeerRefusal refusal;
        const char* reasonStart;
    };
    // Both rows fail before the link opens, so the reason comes from the connect's own error text.
    const Case cases[] = {
        {"Refused", Peers::PeerRefusal::NotListening, "Unable to connect to the remote server: "},
        {"HandshakeRejected", Peers::PeerRefusal::RejectHandshake, "Unable to connect to the remote server: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Peers::WebSocketPeer peer;
        peer.SetRefusal(c.refusal);
        // Fresh for each row, so the counts start at 0 and the fixture's wrapper stays unused
        // until the last part of the test.
        Calls calls;
        auto wrapper = LoopWebSocketWrapper::Create();
        calls.Attach(*wrapper);
        wrapper->Connect(peer.Url());
        ASSERT_TRUE(WaitPumping([&] { return calls.closed == 1; }));
        EXPECT_EQ(calls.opened, 0);
        // rfind with position 0 tests for a prefix, leaving the rest of the error text open. A
        // missing reason becomes an empty string, which lacks the prefix and fails.
        EXPECT_EQ(Analytics::WebSocketDisconnectReason().value_or("").rfind(c.reasonStart, 0), 0u)
            << Analytics::WebSocketDisconnectReason().value_or("<none>");
        wrapper->Dispose();
    }

    // A dropped TCP connection in the middle of a message is a receive error.
    Open(peer_);
    // This link was open, so the receive loop reports the loss and the reason gets its prefix
    // instead of the connect's.
    ASSERT_TRUE(peer_.Drop());
    ASSERT_TRUE(WaitPumping([&] { return calls_.closed == 1; }));
    EXPECT_EQ(Analytics::WebSocketDisconnectReason().value_or("").rfind("Receive exception: ", 0), 0u)
        << Analytics::WebSocketDisconnectReason().value_or("<none>");
}

TEST_F(LoopWebSocketWrapperTest, AMessageOverTheLimitClosesTheConnectionInsteadOfGrowingTheBuffer) {
    LogCapture log;
    Make(Options(nullptr, 20000)).Connect(peer_.Url());
    ASSERT_TRUE(WaitPumping([&] { return calls_.opened == 1; }));
    ASSERT_TRUE(peer_.WaitForOpenConnections(1));
    // In full receives this is four parts of 4096, making 16384, and one of 3616: a total of
    // 20000, which is not above the limit. One byte more in the last part is refused.
    ASSERT_TRUE(peer_.Push(Peers::Bytes(20000, 1)));  // exactly the limit passes
    ASSERT_TRUE(WaitPumping([&] { return calls_.MessageCount() == 1; }));
    ASSERT_TRUE(peer_.Push(Peers::Bytes(20001, 2)));
    ASSERT_TRUE(WaitPumping([&] { return calls_.closed == 1; }));
    EXPECT_EQ(Analytics::WebSocketDisconnectReason(), std::optional<std::string>("Message too big"));
    EXPECT_TRUE(log.Contains("[LoopWebSocketWrapper] A message of more than 20000 bytes - closing the connection"));
    EXPECT_EQ(calls_.MessageCount(), 1u);
    // The limit is checked before the buffer is resized, so the refused message cannot have pushed
    // it past 20000.
    EXPECT_LE(wrapper_->MessageBufferSize(), 20000u);
    ASSERT_TRUE(peer_.WaitForOpenConnections(0));
}

// ---- in the transport ----

TEST_F(LoopWebSocketWrapperTest, TheTransportRunsNoHeartbeatAndItsConnectionCheckClosesASilentLink) {
    BrivoConfig::SetWebSocketImplementation(BrivoConfig::WebSocketImplementations::LoopClient);
    Testing::InitConfig({peer_.Url()});
    // Two clocks keep the timings apart: the transport's stands still until the test moves it,
    // while the client's loops go on in real time and can send the frame.
    auto clock = std::make_shared<ManualClock>();
    WebSocketTransport::Options options;
    options.clock = clock;  // the transport's own rules
    options.webSocket.clock = std::make_shared<SystemClock>();  // the looped client's pauses
    auto transport = WebSocketTransport::Create(std::move(options));
    std::atomic<int> opened{0}, closed{0};
    transport->ConnectionOpenedHandler = [&] { ++opened; };
    transport->ConnectionClosedHandler = [&] { ++closed; };
    transport->MessageReceivedHandler = [](BrivoObjectPtr) {};
    transport->Connect();
    ASSERT_TRUE(WaitPumping([&] { return opened == 1; }));
    ASSERT_TRUE(peer_.WaitForOpenConnections(1));

    LogCapture log;
    transport->SetLoggedIn(true);
    transport->SendMessage(BrivoObject::Create({{"t", "x"}, {"id", 1}}));
    ASSERT_TRUE(peer_.WaitForFrames(1));
    // The send task and the connection check sleep on the transport's clock; no heartbeat does.
    ASSERT_TRUE(Testing::WaitForSleepers(*clock, 2));
    // The peer never answered the frame sent above, so when the wait runs out the check treats the
    // link as silent and closes it.
    clock->Advance(WebSocketTransport::CHECK_CONNECTION_WAIT_MS);
    ASSERT_TRUE(WaitPumping([&] { return closed == 1; }));
    EXPECT_TRUE(log.Contains("CheckConnectionTask - pong NOT received"));
    EXPECT_EQ(peer_.PingsReceived(), 0);
    transport->Disconnect();
}

}  // namespace
}  // namespace Corvel::Brivo
