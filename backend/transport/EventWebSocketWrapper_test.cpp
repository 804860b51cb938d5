/*
 * Drives an EventWebSocketWrapper through opening, messaging, pinging, timing out, closing and
 * disposal, and checks what it reports at each end. The fixture gives it a manual clock, so its
 * time limits pass only when a test advances that clock, and runs the blocking Connect on a pool
 * worker while the test thread pumps and polls. Callbacks land in one Calls record, whose counts
 * show that an end is reported exactly once, or not at all after Disconnect. Tests wait for the
 * state they need before they advance the clock, since a step taken too early would prove nothing.
 */
#include "backend/transport/EventWebSocketWrapper.h"

#include "backend/transport/Analytics.h"
#include "backend/transport/testing/RecordingTracker.h"
#include "backend/transport/TransportTestSupport.h"
#include "tests/peers/WebSocketPeer.h"
#include "platform/runtime/WorkerPool.h"

#include <future>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace Corvel::Brivo {
namespace {

using namespace std::chrono_literals;
using Testing::SilentServer;
using Testing::WaitPumping;

// Counts a wrapper's callbacks.
struct Calls {
    // Atomic, like the mutex around messages, so that a callback may run on another thread than
    // the one that polls.
    std::atomic<int> opened{0};
    std::atomic<int> closed{0};
    std::mutex mutex;
    std::vector<std::vector<std::uint8_t>> messages;

    // The callbacks hold a bare pointer to this object, so it has to outlive the wrapper's last
    // callback; the fixture disposes the wrapper in TearDown, before its members are destroyed.
    void Attach(WebSocketWrapper& wrapper) {
        wrapper.OnConnectionOpened = [this] { ++opened; };
        wrapper.OnConnectionClosed = [this] { ++closed; };
        wrapper.ProcessMessage = [this](std::vector<std::uint8_t> bytes) {
            std::lock_guard lock(mutex);
            messages.push_back(std::move(bytes));
        };
    }
    std::size_t MessageCount() {
        std::lock_guard lock(mutex);
        return messages.size();
    }
};

class EventWebSocketWrapperTest : public ::testing::Test {
protected:
    // The tracker is in place before the wrapper exists and the callbacks are attached before any
    // Connect, so no early event or callback can be missed.
    void SetUp() override {
        Testing::InitConfig({});
        Analytics::SetTracker(tracker_, Dispatcher::Main());
        wrapper_ = EventWebSocketWrapper::Create(WebSocketClientOptions{.clock = clock_});
        calls_.Attach(*wrapper_);
    }
    // The order matters: Dispose ends a Connect that may still block a worker, the pumping wait
    // lets that worker finish, and only then do the tracker and the dispatcher it may use go away.
    void TearDown() override {
        wrapper_->Dispose();
        // A test that never called StartConnect leaves an invalid future, on which wait_for must
        // not be called.
        if (connecting_.valid()) WaitPumping([&] { return connecting_.wait_for(0s) == std::future_status::ready; });
        Analytics::SetTracker(nullptr, Dispatcher::Main());
        Dispatcher::Main().Shutdown();
    }

    // Servers live until after TearDown, so that their closing reaches a disposed wrapper.
    Peers::WebSocketPeer& MakePeer() {
        peers_.push_back(std::make_unique<Peers::WebSocketPeer>());
        return *peers_.back();
    }

    // Connect blocks its worker until the attempt is decided, as it does on the transport's task.
    void StartConnect(const std::string& url) {
        // The task owns a reference to the wrapper and its own copy of the URL, so it depends on
        // nothing in the fixture while it runs.
        connecting_ = WorkerPool::Shared().Run([wrapper = wrapper_, url] { wrapper->Connect(url); });
    }

    // Members are destroyed in reverse order, so the servers declared first go last, after the
    // wrapper reference and the call record.
    std::vector<std::unique_ptr<Peers::WebSocketPeer>> peers_;
    std::unique_ptr<SilentServer> silent_ = std::make_unique<SilentServer>();
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    std::shared_ptr<Testing::RecordingTracker> tracker_ = std::make_shared<Testing::RecordingTracker>();
    std::shared_ptr<EventWebSocketWrapper> wrapper_;
    Calls calls_;
    std::shared_future<void> connecting_;
};

TEST_F(EventWebSocketWrapperTest, OpenSocketSendsReceivesAndPings) {
    Peers::WebSocketPeer& peer = MakePeer();
    peer.SetEcho(true);
    StartConnect(peer.Url());
    ASSERT_TRUE(WaitPumping([&] { return calls_.opened == 1; }));
    EXPECT_TRUE(wrapper_->IsConnected());
    EXPECT_FALSE(Analytics::WebSocketDisconnectReason().has_value());

    const std::vector<std::uint8_t> bytes = {1, 2, 3};
    wrapper_->SendRequest(bytes);
    ASSERT_TRUE(WaitPumping([&] { return calls_.MessageCount() == 1; }));
    EXPECT_EQ(calls_.messages[0], bytes);

    // -1 stands for no answer yet, which keeps a false answer (0) apart from a missing one.
    std::atomic<int> pong{-1};
    wrapper_->Ping([&](bool ok) { pong = ok ? 1 : 0; });
    ASSERT_TRUE(WaitPumping([&] { return pong != -1; }));
    EXPECT_EQ(pong, 1);

    ASSERT_TRUE(WaitPumping([&] { return !tracker_->Events().empty(); }));
    auto event = tracker_->Events()[0];
    EXPECT_EQ(event.EventType(), "Socket Start Connection");
    EXPECT_EQ(event.snapshot->SafeGetString("socket"), "EventWebSocketWrapper");
}

TEST_F(EventWebSocketWrapperTest, SilentServerIsReportedClosedOnceWhenTheOpeningLimitPasses) {
    SilentServer& server = *silent_;
    LogCapture log;
    StartConnect(server.Url());
    // Advancing before the wrapper sleeps on the clock would start its limit from the later time,
    // and the 1 ms boundary below would no longer be exact.
    ASSERT_TRUE(Testing::WaitForSleepers(*clock_, 1));  // the opening limit runs

    // One millisecond short of the limit nothing may be reported; the next 1 ms reaches the limit
    // exactly and must produce the report.
    clock_->Advance(EventWebSocketWrapper::CONNECTION_TIMEOUT_MS - 1ms);
    Testing::Settle(*clock_);
    EXPECT_EQ(calls_.closed, 0);

    clock_->Advance(1ms);
    ASSERT_TRUE(WaitPumping([&] { return calls_.closed == 1; }));
    EXPECT_EQ(Analytics::WebSocketDisconnectReason(), std::optional<std::string>("WebSocketWrapper - Connection timed out"));
    EXPECT_TRUE(log.Contains("[WebSocketWrapper] WaitForConnection - Connection timed out"));
    EXPECT_TRUE(log.Contains("[WebSocketWrapper] OnWebSocketClosed: WebSocketWrapper - Connection timed out"));

    // More time passes so that a second report, from a timer left running, would show in the
    // count.
    clock_->Advance(20s);
    Testing::Settle(*clock_);
    EXPECT_EQ(calls_.closed, 1);
    EXPECT_EQ(calls_.opened, 0);
    EXPECT_FALSE(wrapper_->IsConnected());
}

struct EarlyEndCase {
    const char* name;
    Peers::PeerRefusal refusal;  // None: the socket opens and the peer closes it
};

// Reuses the fixture's set-up and tear-down for each way a connection can end early.
class EarlyEndTest : public EventWebSocketWrapperTest, public ::testing::WithParamInterface<EarlyEndCase> {};

TEST_P(EarlyEndTest, ALibraryCloseBeforeTheLimitIsTheOnlyReport) {
    Peers::WebSocketPeer& peer = MakePeer();
    peer.SetRefusal(GetParam().refusal);
    StartConnect(peer.Url());
    // Only this case has an open phase to wait for; the two refusals must lead to a close report
    // without any step from the test.
    if (GetParam().refusal == Peers::PeerRefusal::None) {
        ASSERT_TRUE(WaitPumping([&] { return calls_.opened == 1; }));
        ASSERT_TRUE(peer.WaitForOpenConnections(1));
        ASSERT_TRUE(peer.Close(4000, "bye"));
    }
    ASSERT_TRUE(WaitPumping([&] { return calls_.closed == 1; }));
    if (GetParam().refusal == Peers::PeerRefusal::None) {
        EXPECT_EQ(Analytics::WebSocketDisconnectReason(), std::optional<std::string>("bye"));
    }

    // Goes well past the opening limit: if the limit were still armed after the close, it would
    // raise the count to 2.
    clock_->Advance(EventWebSocketWrapper::CONNECTION_TIMEOUT_MS * 3);
    Testing::Settle(*clock_);
    EXPECT_EQ(calls_.closed, 1);
}

// The last argument turns the case name into the test's suffix, so names must be unique and hold
// only characters that GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Ends, EarlyEndTest,
                         ::testing::Values(EarlyEndCase{"OpenedThenClosed", Peers::PeerRefusal::None},
                                           EarlyEndCase{"Refused", Peers::PeerRefusal::NotListening},
                                           EarlyEndCase{"HandshakeRejected", Peers::PeerRefusal::RejectHandshake}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventWebSocketWrapperTest, DisconnectWhileOpeningReportsNothing) {
    SilentServer& server = *silent_;
    StartConnect(server.Url());
    ASSERT_TRUE(Testing::WaitForSleepers(*clock_, 1));
    wrapper_->Disconnect();
    // Shows that Disconnect also releases the worker blocked in Connect, without the clock having
    // moved.
    ASSERT_TRUE(WaitPumping([&] { return connecting_.wait_for(0s) == std::future_status::ready; }));

    clock_->Advance(EventWebSocketWrapper::CONNECTION_TIMEOUT_MS * 2);
    Testing::Settle(*clock_);
    EXPECT_EQ(calls_.closed, 0);
    EXPECT_EQ(calls_.opened, 0);
    EXPECT_EQ(Analytics::WebSocketDisconnectReason(), std::optional<std::string>("Manual disconnect"));
}

TEST_F(EventWebSocketWrapperTest, DisconnectOfAnOpenSocketClosesItAndReportsNothing) {
    Peers::WebSocketPeer& peer = MakePeer();
    StartConnect(peer.Url());
    ASSERT_TRUE(WaitPumping([&] { return calls_.opened == 1; }));
    wrapper_->Disconnect();
    EXPECT_FALSE(wrapper_->IsConnected());
    // Once the peer has seen the close, a message pushed by it must no longer reach
    // ProcessMessage.
    ASSERT_TRUE(peer.WaitForClientCloses(1));
    peer.Push({1, 2, 3});
    Testing::Settle(*clock_);
    EXPECT_EQ(calls_.closed, 0);
    EXPECT_EQ(calls_.MessageCount(), 0u);
}

// Nothing connects here, so the wrapper is in its initial closed state. The plain bools suffice
// because the answer has to come inside the Ping call, on this thread.
TEST_F(EventWebSocketWrapperTest, ClosedWrapperDropsSendsAndAnswersPingFalseAtOnce) {
    bool answered = false;
    bool result = true;
    wrapper_->Ping([&](bool pong) {
        answered = true;
        result = pong;
    });
    EXPECT_TRUE(answered);  // before Ping returned
    EXPECT_FALSE(result);
    wrapper_->SendRequest(std::vector<std::uint8_t>{1, 2});
    EXPECT_FALSE(wrapper_->IsConnected());
}

TEST_F(EventWebSocketWrapperTest, DisposedWrapperConnectsNoMore) {
    Peers::WebSocketPeer& peer = MakePeer();
    // TearDown disposes the wrapper again, so this test also relies on a second Dispose being
    // harmless.
    wrapper_->Dispose();
    StartConnect(peer.Url());
    // The count below means something only after Connect has returned; before that, zero could
    // just mean that the attempt had not started.
    ASSERT_TRUE(WaitPumping([&] { return connecting_.wait_for(0s) == std::future_status::ready; }));
    EXPECT_EQ(peer.ConnectionsOpened(), 0);
}

}  // namespace
}  // namespace Corvel::Brivo
