/*
 * Runs one connection attempt as a chain: Connect records the start and hands the host to the
 * resolver, whose completion enters OnResolved, which times the lookup, tries the addresses
 * through ConnectSocket and ends in one event. The sender, the network loop and the disposer share
 * socket_, so they copy the pointer under mutex_ and use the copy without the lock. disposed_,
 * guarded by the same mutex, decides whether a socket that connects late is kept.
 */
#include "backend/transport/UdpSocketWrapper.h"

#include "backend/record/DebugLogger.h"
#include "backend/transport/Analytics.h"
#include "platform/runtime/WorkerPool.h"

namespace Corvel::Brivo {

UdpSocketWrapper::UdpSocketWrapper(std::shared_ptr<Clock> clock, Resolver resolver)
    : clock_(clock ? std::move(clock) : Clock::Default()),
      resolver_(resolver ? std::move(resolver) : Resolver(&UdpSocket::ResolveAsync)) {}

UdpSocketWrapper::~UdpSocketWrapper() {
    if (socket_) socket_->Close();
}

void UdpSocketWrapper::Connect(const std::string& host, std::uint16_t port) {
    const std::string url = host + ":" + std::to_string(port);
    DebugLogger::Log("[UdpSocketWrapper] connect to " + url);
    Analytics::SetConnectionUrl(url);
    Analytics::SetUdpException(nullptr);
    Analytics::TrackSocketStartConnection(SOCKET_NAME);

    const auto started = clock_->Now();
    auto self = shared_from_this();
    try {
        resolver_(host, [self, host, port, started](ResolveResult result) {
            self->OnResolved(host, port, started, std::move(result));
        });
    } catch (const std::exception& e) {
        // A resolver that cannot even start leaves no addresses, like one that fails.
        ResolveResult failed;
        failed.error = e.what();
        // Posted to the pool rather than called here, so OnDisconnected is not raised from inside
        // Connect.
        WorkerPool::Shared().Run([self, host, port, started, failed] { self->OnResolved(host, port, started, failed); });
    }
}

void UdpSocketWrapper::OnResolved(const std::string& host, std::uint16_t port, Clock::TimePoint started,
                                  ResolveResult result) {
    // The error flag only adds a log line. Whether the attempt goes on depends on the address list
    // alone, so an empty list without an error also ends in OnDisconnected.
    if (result.socketError) DebugLogger::Log("[UdpSocketWrapper] Failed to resolve host: " + host);
    // One clock reading ends the lookup period and starts the connect period, so the two metrics
    // neither overlap nor leave a gap.
    const auto resolvedAt = clock_->Now();
    Analytics::SetUdpDnsResolveTime(resolvedAt - started);

    if (result.addresses.empty()) {
        Analytics::SetUdpDnsResolved(false);
        RaiseGuarded(OnDisconnected);
        return;
    }
    Analytics::SetUdpDnsResolved(true);
    // Runs without mutex_, so Dispose need not wait while the addresses are tried.
    auto socket = ConnectSocket(result.addresses, port);
    Analytics::SetUdpSocketConnectTime(clock_->Now() - resolvedAt);

    if (socket) {
        std::lock_guard lock(mutex_);
        if (disposed_) {
            // The owner gave up while we connected: the late socket is closed, not kept.
            socket->Close();
            socket.reset();
        } else {
            socket_ = socket;
        }
    }
    // A socket closed because of Dispose was reset above and therefore counts as disconnected. The
    // event is raised after mutex_ is released, since a handler that calls Send or Dispose needs
    // that mutex.
    RaiseGuarded(socket ? OnConnected : OnDisconnected);
}

std::shared_ptr<UdpSocket> UdpSocketWrapper::ConnectSocket(const std::vector<IpAddress>& addresses, std::uint16_t port) {
    for (const auto& address : addresses) {
        try {
            std::shared_ptr<UdpSocket> socket = UdpSocket::Connect(address, port);
            if (socket->IsConnected()) return socket;
        } catch (const std::exception&) {
            // A later failure replaces an earlier one, and a later success does not clear it.
            Analytics::SetUdpException(std::current_exception());
        }
    }
    return nullptr;
}

std::shared_ptr<UdpSocket> UdpSocketWrapper::CurrentSocket() const {
    std::lock_guard lock(mutex_);
    return socket_;
}

void UdpSocketWrapper::Send(std::span<const std::uint8_t> data) {
    auto socket = CurrentSocket();
    if (!socket) return;
    try {
        socket->Send(data);
    } catch (const std::exception&) {
        Analytics::SetUdpException(std::current_exception());
        bool ours;
        {
            std::lock_guard lock(mutex_);
            // Dispose may have moved socket_ away since the copy was taken. The pointers then
            // differ and the failure raises no event, because the owner ended the link itself.
            ours = socket_ == socket;
            if (ours) socket_.reset();
        }
        socket->Close();
        // Only the send that took the socket away reports it, so concurrent failures report once.
        if (ours) RaiseGuarded(OnDisconnected);
    }
}

std::size_t UdpSocketWrapper::Receive(std::span<std::uint8_t> buffer) {
    auto socket = CurrentSocket();
    return socket ? socket->Receive(buffer) : 0;
}

bool UdpSocketWrapper::Poll(std::chrono::microseconds timeout, SelectMode mode) {
    auto socket = CurrentSocket();
    return socket ? socket->Poll(timeout, mode) : false;
}

void UdpSocketWrapper::Dispose() {
    std::shared_ptr<UdpSocket> socket;
    {
        std::lock_guard lock(mutex_);
        disposed_ = true;
        // Leaves socket_ null, so later calls find no socket and a second Dispose closes nothing.
        socket = std::move(socket_);
    }
    if (socket) socket->Close();
}

bool UdpSocketWrapper::Connected() const {
    auto socket = CurrentSocket();
    return socket && socket->IsConnected();
}

void UdpSocketWrapper::RaiseGuarded(Event<>& event) {
    // Raised on a worker or a sender's thread: an exception of a handler has nobody to reach.
    try {
        event.Raise();
    } catch (const std::exception& e) {
        DebugLogger::LogError(std::string("[UdpSocketWrapper] handler failed: ") + e.what());
    }
}

}  // namespace Corvel::Brivo
