#pragma once
// The UDP socket of one KCP connection: resolves the server's host name, connects to the first
// address that accepts, sends and receives datagrams, and records the attempt's timings and
// failures in the connection metrics of Analytics. The contract is DatagramSocket's.
//
// Threads: Connect starts on the caller's thread and continues on a worker thread (the resolver's
// completion), where OnConnected or OnDisconnected is raised. Send runs on the sender's thread and
// a failed send raises OnDisconnected there. Receive and Poll run on the owner's network loop.
// A wrapper connects once; it must be owned by a std::shared_ptr (the attempt keeps it alive).

#include "backend/transport/DatagramSocket.h"
#include "platform/runtime/Clock.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Corvel::Brivo {

class UdpSocketWrapper final : public DatagramSocket, public std::enable_shared_from_this<UdpSocketWrapper> {
public:
    static constexpr const char* SOCKET_NAME = "UdpSocketWrapper";

    // Resolves a host name and calls done once, on any thread but not before it has returned.
    using Resolver = std::function<void(std::string host, std::function<void(ResolveResult)> done)>;

    // Null clock: Clock::Default(); null resolver: UdpSocket::ResolveAsync.
    explicit UdpSocketWrapper(std::shared_ptr<Clock> clock = nullptr, Resolver resolver = nullptr);
    ~UdpSocketWrapper() override;

    void Connect(const std::string& host, std::uint16_t port) override;
    void Send(std::span<const std::uint8_t> data) override;
    std::size_t Receive(std::span<std::uint8_t> buffer) override;
    bool Poll(std::chrono::microseconds timeout, SelectMode mode) override;
    void Dispose() override;
    bool Connected() const override;

    // Tries the addresses in order and returns the first socket that connects, or null. Each
    // failure is recorded as Analytics::UdpException. Runs on the calling thread.
    static std::shared_ptr<UdpSocket> ConnectSocket(const std::vector<IpAddress>& addresses, std::uint16_t port);

private:
    void OnResolved(const std::string& host, std::uint16_t port, Clock::TimePoint started, ResolveResult result);
    std::shared_ptr<UdpSocket> CurrentSocket() const;
    void RaiseGuarded(Event<>& event);

    std::shared_ptr<Clock> clock_;
    Resolver resolver_;
    mutable std::mutex mutex_;
    std::shared_ptr<UdpSocket> socket_;
    bool disposed_ = false;
};

}  // namespace Corvel::Brivo
