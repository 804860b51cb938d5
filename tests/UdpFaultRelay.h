#pragma once
// A UDP relay for tests that sits between one client and a server on 127.0.0.1 and spoils the
// link on purpose: each datagram, in either direction, is lost, held back behind the next one
// (reordered) or sent twice, by a seeded generator, so that a failing run can be run again.
// A held datagram leaves after the next one of its direction, or after HOLD_LIMIT when none
// comes, so the last datagram of an exchange is late but not lost.
//
// The relay answers the first address that writes to it as its client; its own thread moves the
// datagrams and stops with the relay.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace Corvel::Testing {

class UdpFaultRelay {
public:
    struct Faults {
        double loss = 0;       // share of datagrams dropped
        double reorder = 0;    // share held back behind the next one
        double duplicate = 0;  // share sent twice
        std::uint32_t seed = 1;
    };
    struct Counts {
        std::size_t passed = 0;
        std::size_t lost = 0;
        std::size_t reordered = 0;
        std::size_t duplicated = 0;
    };
    static constexpr std::chrono::milliseconds HOLD_LIMIT{30};

    UdpFaultRelay(std::uint16_t serverPort, Faults faults) : faults_(faults), random_(faults.seed) {
        front_ = Bind(0);
        back_ = Bind(0);
        server_ = Address(serverPort);
        sockaddr_in own{};
        socklen_t length = sizeof own;
        ::getsockname(front_, reinterpret_cast<sockaddr*>(&own), &length);
        port_ = ntohs(own.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~UdpFaultRelay() {
        stop_ = true;
        thread_.join();
        ::close(front_);
        ::close(back_);
    }
    UdpFaultRelay(const UdpFaultRelay&) = delete;
    UdpFaultRelay& operator=(const UdpFaultRelay&) = delete;

    // The port the client is pointed at.
    std::uint16_t Port() const { return port_; }
    Counts Stats() const {
        std::lock_guard lock(mutex_);
        return counts_;
    }

private:
    struct Direction {
        int out = -1;
        std::optional<std::vector<std::uint8_t>> held;
        std::chrono::steady_clock::time_point heldSince;
    };

    static int Bind(std::uint16_t port) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address = Address(port);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        return fd;
    }
    static sockaddr_in Address(std::uint16_t port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }
    bool Chance(double share) { return share > 0 && std::uniform_real_distribution<double>(0, 1)(random_) < share; }

    void Send(bool toServer, const std::vector<std::uint8_t>& datagram) {
        if (toServer) {
            ::sendto(back_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&server_),
                     sizeof server_);
        } else if (client_) {
            ::sendto(front_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&*client_),
                     sizeof *client_);
        }
    }
    void Pass(bool toServer, Direction& direction, std::vector<std::uint8_t> datagram) {
        std::lock_guard lock(mutex_);
        if (Chance(faults_.loss)) {
            ++counts_.lost;
            return;
        }
        if (!direction.held && Chance(faults_.reorder)) {
            ++counts_.reordered;
            direction.held = std::move(datagram);
            direction.heldSince = std::chrono::steady_clock::now();
            return;
        }
        ++counts_.passed;
        Send(toServer, datagram);
        if (Chance(faults_.duplicate)) {
            ++counts_.duplicated;
            Send(toServer, datagram);
        }
        if (direction.held) {
            Send(toServer, *direction.held);
            direction.held.reset();
        }
    }
    void Release(bool toServer, Direction& direction) {
        std::lock_guard lock(mutex_);
        if (direction.held && std::chrono::steady_clock::now() - direction.heldSince >= HOLD_LIMIT) {
            Send(toServer, *direction.held);
            direction.held.reset();
        }
    }

    void Run() {
        Direction up, down;
        std::vector<std::uint8_t> buffer(65536);
        while (!stop_) {
            pollfd fds[2] = {{front_, POLLIN, 0}, {back_, POLLIN, 0}};
            if (::poll(fds, 2, 5) > 0) {
                if (fds[0].revents & POLLIN) {
                    sockaddr_in from{};
                    socklen_t length = sizeof from;
                    const auto n = ::recvfrom(front_, buffer.data(), buffer.size(), 0,
                                              reinterpret_cast<sockaddr*>(&from), &length);
                    if (n >= 0) {
                        if (!client_) client_ = from;
                        Pass(true, up, {buffer.begin(), buffer.begin() + n});
                    }
                }
                if (fds[1].revents & POLLIN) {
                    const auto n = ::recv(back_, buffer.data(), buffer.size(), 0);
                    if (n >= 0) Pass(false, down, {buffer.begin(), buffer.begin() + n});
                }
            }
            Release(true, up);
            Release(false, down);
        }
    }

    Faults faults_;
    std::mt19937 random_;
    int front_ = -1;
    int back_ = -1;
    sockaddr_in server_{};
    std::optional<sockaddr_in> client_;  // the relay thread's only
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    Counts counts_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace Corvel::Testing
