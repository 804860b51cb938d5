/*
 * Drives UdpSocketWrapper over real loopback datagrams, with injected resolvers and a manual clock
 * where the lookup has to be controlled. The tests bind an Outcome to the wrapper's events before
 * Connect, let the attempt end, then check the event counters and, where it matters, the Analytics
 * values and the captured log. Analytics is reached through static calls and shared by the tests,
 * so a value read there belongs to the latest attempt.
 */
#include "backend/transport/UdpSocketWrapper.h"

#include "backend/transport/Analytics.h"
#include "backend/transport/TransportTestSupport.h"
#include "platform/runtime/EngineLog.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <span>
#include <thread>

using namespace Corvel;
using namespace Corvel::Brivo;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr auto WAIT_LIMIT = 5s;  // real time; only bounds a failing test

// A loopback UDP echo on an ephemeral port.
class Echo : public Brivo::Testing::LoopbackUdpPeer {
public:
    Echo() : LoopbackUdpPeer([](LoopbackUdpPeer& peer, std::span<const std::uint8_t> bytes) { peer.Reply(bytes); }) {}
};

// Records the outcome of one attempt.
struct Outcome {
    // Atomic because the events arrive on a worker or a sending thread while the test thread reads
    // the counts.
    std::atomic<int> connected{0};
    std::atomic<int> disconnected{0};
    std::promise<void> first;
    std::atomic<bool> signalled{false};

    void Bind(DatagramSocket& socket) {
        socket.OnConnected.Add(Event<>::Make(this, nullptr, [this] { ++connected; Signal(); }));
        socket.OnDisconnected.Add(Event<>::Make(this, &first, [this] { ++disconnected; Signal(); }));
    }
    void Signal() {
        // A promise throws when it is set twice, so the exchange lets the first event through and
        // later ones are merely counted.
        if (!signalled.exchange(true)) first.set_value();
    }
    // Call it once per Outcome: a promise hands out its future a single time.
    bool Wait() { return first.get_future().wait_for(WAIT_LIMIT) == std::future_status::ready; }
};

// Builds a resolver with a fixed answer. A non-empty error also sets socketError, which is what
// makes the wrapper log the failed lookup.
UdpSocketWrapper::Resolver ResolvesTo(std::vector<IpAddress> addresses, std::string error = "",
                                      std::shared_ptr<ManualClock> clock = nullptr) {
    return [=](std::string, std::function<void(ResolveResult)> done) {
        // Answers from a pool task because a Resolver must not call done before it has returned.
        // The captures are copies, since the task can outlive this call.
        WorkerPool::Shared().Run([=] {
            // Connect read the clock before calling the resolver and OnResolved reads it after
            // done, so the measured lookup is exactly 30 ms however long the task really took.
            if (clock) clock->Advance(30ms);
            ResolveResult result;
            result.addresses = addresses;
            result.error = error;
            result.socketError = !error.empty();
            done(result);
        });
    };
}

Bytes EchoOf(UdpSocketWrapper& socket, const Bytes& message) {
    socket.Send(message);
    // A timeout yields an empty result, so the caller's comparison fails instead of the test going
    // on to read.
    if (!socket.Poll(std::chrono::duration_cast<std::chrono::microseconds>(WAIT_LIMIT), SelectMode::SelectRead)) return {};
    Bytes buffer(1200);
    // Receive runs before resize and sees all 1200 bytes; a four-byte echo then shrinks the buffer
    // to four, ready for comparison.
    buffer.resize(socket.Receive(buffer));
    return buffer;
}

class UdpSocketWrapperTest : public ::testing::Test {
protected:
    void SetUp() override { EngineLog::SetEcho(false); }
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    LogCapture logs;
    Outcome outcome;
};

}  // namespace

TEST_F(UdpSocketWrapperTest, ConnectsAndEchoesOverLoopback) {
    Echo echo;
    auto socket = std::make_shared<UdpSocketWrapper>(clock);
    outcome.Bind(*socket);
    socket->Connect("127.0.0.1", echo.Port());
    ASSERT_TRUE(outcome.Wait());
    EXPECT_EQ(outcome.connected, 1);
    EXPECT_EQ(outcome.disconnected, 0);
    EXPECT_TRUE(socket->Connected());

    const std::string url = "127.0.0.1:" + std::to_string(echo.Port());
    EXPECT_TRUE(logs.Contains("[UdpSocketWrapper] connect to " + url));
    EXPECT_EQ(Analytics::ConnectionUrl(), url);
    EXPECT_TRUE(Analytics::UdpDnsResolved());
    // Connect clears the exception left by an earlier attempt, so an empty value here shows that
    // no address failed in this one.
    EXPECT_FALSE(Analytics::UdpException());

    const Bytes message{1, 0, 255, 7};
    EXPECT_EQ(EchoOf(*socket, message), message);

    socket->Dispose();
    EXPECT_FALSE(socket->Connected());
    // The wrapper no longer holds a socket, so Send returns early, Receive gives 0 and Poll gives
    // false. Dispose itself raises no event either.
    socket->Send(message);  // nothing, no event
    Bytes buffer(16);
    EXPECT_EQ(socket->Receive(buffer), 0u);
    EXPECT_FALSE(socket->Poll(0us, SelectMode::SelectRead));
    EXPECT_EQ(outcome.disconnected, 0);
}

TEST_F(UdpSocketWrapperTest, TriesEachAddressAndKeepsTheFailureOfTheFirst) {
    Echo echo;
    // 256 is out of range for an IPv4 octet, so the first address fails on any machine and the
    // second one has to carry the connection.
    auto socket = std::make_shared<UdpSocketWrapper>(
        clock, ResolvesTo({{IpAddress::Family::V4, "256.0.0.1"}, {IpAddress::Family::V4, "127.0.0.1"}}));
    outcome.Bind(*socket);
    socket->Connect("two.test", echo.Port());
    ASSERT_TRUE(outcome.Wait());
    EXPECT_EQ(outcome.connected, 1);
    // The failure of the first address stays recorded although the attempt succeeded.
    ASSERT_TRUE(Analytics::UdpException());
    EXPECT_THROW(std::rethrow_exception(Analytics::UdpException()), UdpSocketError);
    EXPECT_EQ(EchoOf(*socket, Bytes{4, 2}), (Bytes{4, 2}));
}

TEST_F(UdpSocketWrapperTest, AttemptsWithoutAUsableAddressEndDisconnected) {
    struct Case {
        const char* name;
        std::vector<IpAddress> addresses;
        std::string error;
        bool resolved;
        bool failureLogged;
        bool exceptionKept;
    };
    for (const Case& c : {Case{"unresolvable", {}, "Host not found", false, true, false},
                          Case{"no address", {}, "", false, false, false},
                          Case{"every address fails", {{IpAddress::Family::V4, "x"}, {IpAddress::Family::V6, "1.2.3.4"}}, "",
                               true, false, true}}) {
        SCOPED_TRACE(c.name);
        // A fresh capture and outcome for each row keep the log lines and events of one row from
        // satisfying the checks of the next.
        LogCapture capture;
        Outcome result;
        auto socket = std::make_shared<UdpSocketWrapper>(clock, ResolvesTo(c.addresses, c.error, clock));
        result.Bind(*socket);
        socket->Connect("nowhere.test", 9);
        ASSERT_TRUE(result.Wait());
        // Wait returns at the first event. Letting the pool run dry gives a second, unwanted event
        // the time to show up in the counts.
        WorkerPool::Shared().WaitIdle();
        EXPECT_EQ(result.connected, 0);
        EXPECT_EQ(result.disconnected, 1);
        EXPECT_FALSE(socket->Connected());
        EXPECT_EQ(Analytics::UdpDnsResolved(), c.resolved);
        EXPECT_EQ(Analytics::UdpDnsResolveTime(), std::chrono::milliseconds(30)) << "measured on the injected clock";
        EXPECT_EQ(capture.Contains("[UdpSocketWrapper] Failed to resolve host: nowhere.test"), c.failureLogged);
        EXPECT_EQ(static_cast<bool>(Analytics::UdpException()), c.exceptionKept);
        if (c.exceptionKept) {
            try {
                std::rethrow_exception(Analytics::UdpException());
            } catch (const UdpSocketError& e) {
                // Finding the second address in the text shows that its failure replaced the one
                // recorded for "x".
                EXPECT_NE(std::string(e.what()).find("1.2.3.4"), std::string::npos) << "the last failure: " << e.what();
            }
        }
    }
}

TEST_F(UdpSocketWrapperTest, FailedSendClosesTheSocketAndReportsOnce) {
    std::uint16_t port;
    {
        // The peer ends with this block, which leaves a port number that it no longer listens on.
        Echo gone;
        port = gone.Port();
    }
    auto socket = std::make_shared<UdpSocketWrapper>(clock);
    outcome.Bind(*socket);
    socket->Connect("127.0.0.1", port);
    ASSERT_TRUE(outcome.Wait());
    // Connecting a UDP socket sends no datagram, so it succeeds although nobody listens.
    ASSERT_EQ(outcome.connected, 1);

    // Loopback answers "port unreachable"; the next send reports it.
    socket->Send(Bytes{1});
    // Waits for the answer to reach the socket; without this the second Send could run first and
    // succeed.
    ASSERT_TRUE(socket->Poll(std::chrono::duration_cast<std::chrono::microseconds>(WAIT_LIMIT), SelectMode::SelectRead));
    socket->Send(Bytes{2});
    EXPECT_EQ(outcome.disconnected, 1);
    EXPECT_FALSE(socket->Connected());
    ASSERT_TRUE(Analytics::UdpException());
    // The failed send already took the socket out of the wrapper, so this one returns early and
    // the count stays at 1.
    socket->Send(Bytes{3});
    EXPECT_EQ(outcome.disconnected, 1);
}

TEST_F(UdpSocketWrapperTest, SocketConnectedAfterDisposeIsClosed) {
    Echo echo;
    std::function<void(ResolveResult)> pending;
    // The resolver only stores its callback, which lets the test place Dispose between the start
    // of the lookup and its answer.
    auto socket = std::make_shared<UdpSocketWrapper>(
        clock, [&](std::string, std::function<void(ResolveResult)> done) { pending = std::move(done); });
    outcome.Bind(*socket);
    socket->Connect("late.test", echo.Port());
    socket->Dispose();
    ResolveResult result;
    result.addresses = {{IpAddress::Family::V4, "127.0.0.1"}};
    // Runs OnResolved on this thread, so the event has been counted when the call returns and no
    // wait is needed.
    pending(result);
    EXPECT_EQ(outcome.connected, 0);
    EXPECT_EQ(outcome.disconnected, 1) << "the attempt still ends in one event";
    EXPECT_FALSE(socket->Connected());
}

TEST_F(UdpSocketWrapperTest, DisposeWhileAnotherThreadPollsAndReceives) {
    Echo echo;
    auto socket = std::make_shared<UdpSocketWrapper>(clock);
    outcome.Bind(*socket);
    socket->Connect("127.0.0.1", echo.Port());
    ASSERT_TRUE(outcome.Wait());

    std::atomic<bool> disposed{false};
    std::promise<void> looping;
    auto loop = std::async(std::launch::async, [&] {
        Bytes buffer(1200);
        bool signalled = false;
        // The bound makes the loop end with false if the dispose never becomes visible, instead of
        // hanging the test.
        for (int i = 0; i < 100000; ++i) {
            try {
                // Sends on each pass so that echoes keep coming and Poll and Receive have real
                // work when Dispose strikes.
                socket->Send(Bytes{1});
                if (socket->Poll(1000us, SelectMode::SelectRead)) socket->Receive(buffer);
            } catch (const UdpSocketError&) {
                // closed under us: the end of input
            }
            if (!signalled) {
                signalled = true;
                looping.set_value();
            }
            if (disposed && !socket->Connected()) return true;
        }
        return false;
    });
    // Waits for one full pass, so that Dispose meets a loop already using the socket.
    looping.get_future().wait();
    socket->Dispose();
    disposed = true;
    ASSERT_EQ(loop.wait_for(WAIT_LIMIT), std::future_status::ready);
    EXPECT_TRUE(loop.get());
    // A Send that fails on the closed socket finds socket_ already moved out by Dispose and so
    // raises nothing.
    EXPECT_EQ(outcome.disconnected, 0) << "a dispose is not a failure";
}
