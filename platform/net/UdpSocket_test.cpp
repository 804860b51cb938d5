/*
 * Exercises UdpSocket against real loopback sockets, with no mocked network. EchoPeer supplies the
 * far end: it binds a port picked by the kernel and answers from its own thread, so a test
 * connects to peer.Port(), sends one datagram and collects the answer through ReceiveOne. The
 * failure tests use a port without a listener, addresses that do not parse, and a Close issued
 * while another thread is inside Poll or Receive. Waiting for a datagram or for a worker's result
 * is bounded by WAIT_LIMIT, which a passing test does not reach.
 */
#include "platform/net/UdpSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

using namespace Corvel;

namespace {

constexpr auto WAIT_LIMIT = std::chrono::seconds(5);  // real time; only bounds a failing test

// A loopback echo: answers every datagram with the same bytes, or with `reply` when it is set.
class EchoPeer {
public:
    explicit EchoPeer(int family = AF_INET, std::vector<std::uint8_t> reply = {}) : reply_(std::move(reply)) {
        fd_ = ::socket(family, SOCK_DGRAM, 0);
        // Zeroed storage leaves the port at 0, which makes bind pick a free one; getsockname then
        // writes the chosen port back into the same storage.
        sockaddr_storage storage{};
        socklen_t length;
        if (family == AF_INET) {
            auto* in = reinterpret_cast<sockaddr_in*>(&storage);
            in->sin_family = AF_INET;
            in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            length = sizeof *in;
        } else {
            auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
            in6->sin6_family = AF_INET6;
            in6->sin6_addr = in6addr_loopback;
            length = sizeof *in6;
        }
        ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&storage), length) == 0 &&
              ::getsockname(fd_, reinterpret_cast<sockaddr*>(&storage), &length) == 0;
        // Without a bound socket no thread is started; the destructor copes through joinable() and
        // its check of fd_.
        if (!ok_) return;
        port_ = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in*>(&storage)->sin_port
                                        : reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port);
        // Started last, because Run reads fd_ and reply_ without a lock and both must be final by
        // then.
        thread_ = std::thread([this] { Run(); });
    }
    ~EchoPeer() {
        // Run looks at stop_ at least every 20 ms while idle, so the join is short. The descriptor
        // is closed only after the join, so Run never polls a closed number.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    bool Ok() const { return ok_; }
    std::uint16_t Port() const { return port_; }

private:
    void Run() {
        // Larger than the biggest UDP payload, so an incoming datagram is never cut.
        std::vector<std::uint8_t> buffer(65536);
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // A timeout gives 0 and a failure -1; both go back to look at stop_ again.
            if (::poll(&p, 1, 20) <= 0) continue;
            sockaddr_storage from{};
            socklen_t length = sizeof from;
            const auto n = ::recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (n < 0) continue;
            const auto* data = reply_.empty() ? buffer.data() : reply_.data();
            const auto size = reply_.empty() ? static_cast<std::size_t>(n) : reply_.size();
            ::sendto(fd_, data, size, 0, reinterpret_cast<sockaddr*>(&from), length);
        }
    }

    int fd_ = -1;
    bool ok_ = false;
    std::uint16_t port_ = 0;
    std::vector<std::uint8_t> reply_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Waits for one datagram, returns the bytes that fitted and reports the full size through
// `length`: 1500 bytes into a 1200-byte buffer give length 1500 and a vector of 1200. On a timeout
// it records a failure and returns an empty vector with length 0, so the caller does not block in
// Receive.
std::vector<std::uint8_t> ReceiveOne(UdpSocket& socket, std::size_t bufferSize, std::size_t& length) {
    std::vector<std::uint8_t> buffer(bufferSize);
    if (!socket.Poll(std::chrono::duration_cast<std::chrono::microseconds>(WAIT_LIMIT))) {
        ADD_FAILURE() << "no datagram came back";
        length = 0;
        return {};
    }
    length = socket.Receive(buffer);
    buffer.resize(std::min(length, bufferSize));
    return buffer;
}

}  // namespace

TEST(UdpSocketTest, RoundTripOverLoopbackInBothFamilies) {
    struct Case {
        int family;
        const char* host;
        IpAddress::Family expected;
    };
    for (const Case c : {Case{AF_INET, "127.0.0.1", IpAddress::Family::V4}, Case{AF_INET6, "::1", IpAddress::Family::V6}}) {
        SCOPED_TRACE(c.host);
        EchoPeer peer(c.family);
        if (!peer.Ok()) {
            ASSERT_EQ(c.family, AF_INET6) << "IPv4 loopback must be there";
            continue;  // no IPv6 on this machine
        }
        const auto resolved = UdpSocket::Resolve(c.host);
        ASSERT_TRUE(resolved.error.empty()) << resolved.error;
        ASSERT_EQ(resolved.addresses.size(), 1u);
        EXPECT_EQ(resolved.addresses[0].family, c.expected);

        auto socket = UdpSocket::Connect(resolved.addresses[0], peer.Port());
        EXPECT_TRUE(socket->IsConnected());
        EXPECT_NE(socket->LocalPort(), 0);
        EXPECT_FALSE(socket->Poll(std::chrono::microseconds(0))) << "nothing sent yet";

        // The 0 and 255 bytes would expose code that treats the payload as text.
        const std::vector<std::uint8_t> message{1, 2, 3, 0, 255};
        socket->Send(message);
        std::size_t length = 0;
        EXPECT_EQ(ReceiveOne(*socket, 1200, length), message);
        EXPECT_EQ(length, message.size());
    }
}

TEST(UdpSocketTest, ResolveAsyncCallsBackOnceWithTheLoopbackAddress) {
    std::promise<ResolveResult> result;
    UdpSocket::ResolveAsync("localhost", [&](ResolveResult r) { result.set_value(std::move(r)); });
    auto future = result.get_future();
    ASSERT_EQ(future.wait_for(WAIT_LIMIT), std::future_status::ready);
    const auto r = future.get();
    ASSERT_FALSE(r.addresses.empty()) << r.error;
    // The name may map to either family, so both loopback forms are accepted.
    for (const auto& a : r.addresses) EXPECT_TRUE(a.text == "127.0.0.1" || a.text == "::1") << a.text;
}

TEST(UdpSocketTest, OversizedDatagramReportsItsFullLength) {
    // Whatever it is sent, this peer answers with 1500 bytes, 300 more than the receive buffer
    // below holds.
    EchoPeer peer(AF_INET, std::vector<std::uint8_t>(1500, 7));
    ASSERT_TRUE(peer.Ok());
    auto socket = UdpSocket::Connect({IpAddress::Family::V4, "127.0.0.1"}, peer.Port());
    socket->Send(std::vector<std::uint8_t>{1});
    std::size_t length = 0;
    const auto bytes = ReceiveOne(*socket, 1200, length);
    EXPECT_EQ(length, 1500u);
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(1200, 7));
}

TEST(UdpSocketTest, RefusedPortSurfacesAsSocketErrorOnReceive) {
    // A bound-then-closed port on loopback answers with "port unreachable".
    std::uint16_t port;
    {
        EchoPeer gone(AF_INET);
        ASSERT_TRUE(gone.Ok());
        port = gone.Port();
    }
    auto socket = UdpSocket::Connect({IpAddress::Family::V4, "127.0.0.1"}, port);
    socket->Send(std::vector<std::uint8_t>{1});
    // A pending socket error counts as readable, so the poll returns true and Receive is the call
    // that collects the error.
    ASSERT_TRUE(socket->Poll(std::chrono::duration_cast<std::chrono::microseconds>(WAIT_LIMIT)));
    std::vector<std::uint8_t> buffer(1200);
    // UdpSocketClosed derives from UdpSocketError, so it has to be caught first; in the other
    // order its handler could never run.
    try {
        socket->Receive(buffer);
        FAIL() << "expected a socket error";
    } catch (const UdpSocketClosed&) {
        FAIL() << "the socket was not closed";
    } catch (const UdpSocketError& e) {
        EXPECT_EQ(e.Code(), ECONNREFUSED);
    }
    // A failed receive reports the error but leaves the socket connected.
    EXPECT_TRUE(socket->IsConnected());
}

TEST(UdpSocketTest, BadAddressFailsToConnect) {
    for (const IpAddress& bad : {IpAddress{IpAddress::Family::V4, "256.0.0.1"}, IpAddress{IpAddress::Family::V6, "127.0.0.1"},
                                IpAddress{IpAddress::Family::V4, ""}}) {
        SCOPED_TRACE(bad.text);
        EXPECT_THROW(UdpSocket::Connect(bad, 9), UdpSocketError);
    }
}

TEST(UdpSocketTest, CloseWakesAPollOnAnotherThreadAndLaterUsesThrowClosed) {
    EchoPeer peer(AF_INET);
    ASSERT_TRUE(peer.Ok());
    auto socket = UdpSocket::Connect({IpAddress::Family::V4, "127.0.0.1"}, peer.Port());

    std::promise<void> started;
    // The future of std::async waits for its thread when destroyed. It is declared after socket,
    // so the thread has ended before the socket goes away, even when an assertion returns early.
    auto poller = std::async(std::launch::async, [&] {
        started.set_value();
        try {
            // Far longer than the test is allowed to take: only Close can end it in time.
            socket->Poll(std::chrono::seconds(60));
            return std::string("returned");
        } catch (const UdpSocketClosed&) {
            return std::string("closed");
        }
    });
    // This proves that the thread runs, not that it already waits inside Poll; the sleep narrows
    // that gap. If Close still came first, Poll would throw the same exception and the result
    // would not change.
    started.get_future().wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let the poll begin waiting
    socket->Close();
    ASSERT_EQ(poller.wait_for(WAIT_LIMIT), std::future_status::ready);
    EXPECT_EQ(poller.get(), "closed");

    EXPECT_FALSE(socket->IsConnected());
    std::vector<std::uint8_t> buffer(16);
    EXPECT_THROW(socket->Send(buffer), UdpSocketClosed);
    EXPECT_THROW(socket->Receive(buffer), UdpSocketClosed);
    // Even a poll that would not wait has to throw here instead of returning false.
    EXPECT_THROW(socket->Poll(std::chrono::microseconds(0)), UdpSocketClosed);
    socket->Close();  // a second close is harmless
}

TEST(UdpSocketTest, CloseWakesABlockingReceive) {
    EchoPeer peer(AF_INET);
    ASSERT_TRUE(peer.Ok());
    auto socket = UdpSocket::Connect({IpAddress::Family::V4, "127.0.0.1"}, peer.Port());
    auto receiver = std::async(std::launch::async, [&] {
        std::vector<std::uint8_t> buffer(16);
        try {
            // Nothing was sent, so the peer has nothing to answer and only Close can end this
            // call.
            socket->Receive(buffer);
            return false;
        } catch (const UdpSocketClosed&) {
            return true;
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    socket->Close();
    ASSERT_EQ(receiver.wait_for(WAIT_LIMIT), std::future_status::ready);
    EXPECT_TRUE(receiver.get());
}
