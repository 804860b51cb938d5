#pragma once
// Helpers shared by the transport tests: a server that never answers, a loopback UDP peer, a
// bounded wait that keeps the main thread's queue running, and the set-up the configuration needs.

#include "backend/record/BrivoObject.h"
#include "backend/transport/BrivoConfig.h"
#include "platform/engine/DataFolder.h"
#include "platform/runtime/EngineLog.h"
#include "platform/engine/MemoryPreferences.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Dispatcher.h"
#include "platform/runtime/testing/WaitForQuiet.h"
#include "platform/runtime/testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Corvel::Brivo::Testing {

// A TCP port on 127.0.0.1 that listens but never accepts: connections complete in the kernel and
// then hear nothing, so a WebSocket attempt neither opens nor closes.
class SilentServer {
public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd_, 8) != 0) {
            throw std::runtime_error("silent server: cannot listen");
        }
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    std::string Url() const { return "ws://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// A UDP socket on 127.0.0.1 with an ephemeral port, served by its own thread: each datagram that
// arrives goes to onDatagram, which may answer it with Reply; tick (when given) runs after every
// wait of at most pollMs. Both run on the peer's thread only, and no longer once the destructor
// has returned.
class LoopbackUdpPeer {
public:
    using OnDatagram = std::function<void(LoopbackUdpPeer&, std::span<const std::uint8_t>)>;

    explicit LoopbackUdpPeer(OnDatagram onDatagram, std::function<void()> tick = {}, int pollMs = 20)
        : onDatagram_(std::move(onDatagram)), tick_(std::move(tick)), pollMs_(pollMs) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            if (fd_ >= 0) ::close(fd_);
            throw std::runtime_error("loopback UDP peer: cannot bind");
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~LoopbackUdpPeer() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    LoopbackUdpPeer(const LoopbackUdpPeer&) = delete;
    LoopbackUdpPeer& operator=(const LoopbackUdpPeer&) = delete;

    std::uint16_t Port() const { return port_; }

    // Sends to whoever sent the latest datagram; nothing before the first one (peer thread only).
    void Reply(std::span<const std::uint8_t> bytes) {
        if (fromLength_ == 0) return;
        ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&from_), fromLength_);
    }

private:
    void Run() {
        std::vector<std::uint8_t> buffer(65536);
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, pollMs_) > 0) {
                sockaddr_storage from{};
                socklen_t fromLength = sizeof from;
                const auto n = ::recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from),
                                          &fromLength);
                if (n > 0) {
                    from_ = from;
                    fromLength_ = fromLength;
                    onDatagram_(*this, std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n)));
                }
            }
            if (tick_) tick_();
        }
    }

    OnDatagram onDatagram_;
    std::function<void()> tick_;
    int pollMs_;
    int fd_ = -1;
    std::uint16_t port_ = 0;
    sockaddr_storage from_{};
    socklen_t fromLength_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Waits (in real time, bounded) until pred() holds, running the main thread's queue meanwhile so
// that workers handing work to the main thread can go on.
template <class Pred>
bool WaitPumping(Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    return Corvel::Testing::WaitUntil(pred, limit, [] { Dispatcher::Main().Pump(); });
}

// Waits until n workers are parked on the clock, running the main thread's queue meanwhile.
inline bool WaitForSleepers(const ManualClock& clock, int n) {
    return WaitPumping([&] { return clock.Sleepers() >= n; });
}

// Before a test checks that nothing happened: waits for quiet on the test's clock (see
// WaitForQuiet.h), running the main thread's queue meanwhile.
inline void Settle(const ManualClock& clock) {
    if (!Corvel::Testing::WaitForQuiet(clock, [] { return Dispatcher::Main().Pump(); }))
        ADD_FAILURE() << "the workers never became quiet";
}

// The same for tests whose workers sleep on the real clock, where quiet cannot be seen: keeps
// the main thread's queue running for a short real-time moment. Prefer the manual clock's form.
inline void Settle(std::chrono::milliseconds span = std::chrono::milliseconds(50)) {
    WaitPumping([] { return false; }, span);
}

// Binds the main thread to the test's thread, gives the configuration a memory preference store
// and a data folder, and configures the WebSocket addresses.
inline void InitConfig(const std::vector<std::string>& webSocketUrls) {
    EngineLog::SetEcho(false);
    Dispatcher::Main().BindToCurrentThread();
    Preferences::SetCurrent(std::make_shared<MemoryPreferences>());
    DataFolder::SetCurrent(std::make_shared<DataFolder>("/tmp/corvel-transport-test-data"));
    auto urls = std::make_shared<BrivoList>();
    for (const auto& url : webSocketUrls) urls->push_back(url);
    auto record = BrivoObject::Create();
    record->Set("server_urls", urls);
    BrivoConfig::Init(record, Dispatcher::Main());
}

}  // namespace Corvel::Brivo::Testing
