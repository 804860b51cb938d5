#include "platform/net/UdpSocket.h"

#include "platform/runtime/WorkerPool.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace Corvel {

namespace {

UdpSocketError ErrnoError(const char* what, int code) {
    return UdpSocketError(std::string(what) + ": " + std::strerror(code), code);
}

bool FillAddress(const IpAddress& address, std::uint16_t port, sockaddr_storage& storage, socklen_t& length) {
    std::memset(&storage, 0, sizeof storage);
    if (address.family == IpAddress::Family::V4) {
        auto* in = reinterpret_cast<sockaddr_in*>(&storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        length = sizeof(sockaddr_in);
        return inet_pton(AF_INET, address.text.c_str(), &in->sin_addr) == 1;
    }
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(port);
    length = sizeof(sockaddr_in6);
    return inet_pton(AF_INET6, address.text.c_str(), &in6->sin6_addr) == 1;
}

}  // namespace

class UdpSocket::Use {
public:
    explicit Use(UdpSocket& socket) : socket_(socket) {
        std::lock_guard lock(socket_.mutex_);
        if (socket_.closed_) throw UdpSocketClosed();
        ++socket_.users_;
        fd = socket_.fd_;
        wakeFd = socket_.wakeFd_;
    }
    ~Use() { socket_.Release(); }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

    // Throws UdpSocketClosed when Close ran while this call was under way.
    void ThrowIfClosed() const {
        std::lock_guard lock(socket_.mutex_);
        if (socket_.closed_) throw UdpSocketClosed();
    }

    int fd = -1;
    int wakeFd = -1;

private:
    UdpSocket& socket_;
};

ResolveResult UdpSocket::Resolve(const std::string& host) {
    ResolveResult result;
    try {
        boost::asio::io_context io;
        boost::asio::ip::udp::resolver resolver(io);
        boost::system::error_code error;
        auto entries = resolver.resolve(host, "", error);
        if (error) {
            result.error = error.message();
            result.socketError = true;
            return result;
        }
        for (const auto& entry : entries) {
            const auto address = entry.endpoint().address();
            IpAddress ip{address.is_v6() ? IpAddress::Family::V6 : IpAddress::Family::V4, address.to_string()};
            if (std::find(result.addresses.begin(), result.addresses.end(), ip) == result.addresses.end())
                result.addresses.push_back(std::move(ip));
        }
    } catch (const std::exception& e) {
        result.addresses.clear();
        result.error = e.what();
        result.socketError = false;
    }
    return result;
}

void UdpSocket::ResolveAsync(std::string host, std::function<void(ResolveResult)> done) {
    WorkerPool::Shared().Run([host = std::move(host), done = std::move(done)] { done(Resolve(host)); });
}

std::unique_ptr<UdpSocket> UdpSocket::Connect(const IpAddress& address, std::uint16_t port) {
    sockaddr_storage storage;
    socklen_t length = 0;
    if (!FillAddress(address, port, storage, length))
        throw UdpSocketError("Invalid IP address: " + address.text, EINVAL);

    const int family = address.family == IpAddress::Family::V4 ? AF_INET : AF_INET6;
    const int fd = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0) throw ErrnoError("socket", errno);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&storage), length) != 0) {
        const int code = errno;
        ::close(fd);
        throw ErrnoError("connect", code);
    }
    const int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        const int code = errno;
        ::close(fd);
        throw ErrnoError("eventfd", code);
    }
    return std::unique_ptr<UdpSocket>(new UdpSocket(fd, wakeFd, address.family));
}

UdpSocket::UdpSocket(int fd, int wakeFd, IpAddress::Family family) : fd_(fd), wakeFd_(wakeFd), family_(family) {}

UdpSocket::~UdpSocket() {
    Close();
}

void UdpSocket::Release() {
    std::lock_guard lock(mutex_);
    if (--users_ == 0 && closed_ && fd_ >= 0) {
        ::close(fd_);
        ::close(wakeFd_);
        fd_ = wakeFd_ = -1;
    }
}

void UdpSocket::Close() {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    closed_ = true;
    if (users_ > 0) {
        // Wake whoever waits: Poll watches the eventfd, a blocking recv returns on shutdown. The
        // last user closes the descriptors.
        const std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof one);
        ::shutdown(fd_, SHUT_RDWR);
        return;
    }
    ::close(fd_);
    ::close(wakeFd_);
    fd_ = wakeFd_ = -1;
}

bool UdpSocket::IsConnected() const {
    std::lock_guard lock(mutex_);
    return !closed_;
}

std::uint16_t UdpSocket::LocalPort() const {
    Use use(const_cast<UdpSocket&>(*this));
    sockaddr_storage storage;
    socklen_t length = sizeof storage;
    if (::getsockname(use.fd, reinterpret_cast<sockaddr*>(&storage), &length) != 0) throw ErrnoError("getsockname", errno);
    if (storage.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
}

void UdpSocket::Send(std::span<const std::uint8_t> datagram) {
    Use use(*this);
    ssize_t sent;
    do {
        sent = ::send(use.fd, datagram.data(), datagram.size(), MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) {
        const int code = errno;
        use.ThrowIfClosed();
        throw ErrnoError("send", code);
    }
}

std::size_t UdpSocket::Receive(std::span<std::uint8_t> buffer) {
    Use use(*this);
    ssize_t received;
    do {
        // MSG_TRUNC makes recv report the datagram's real length, so an oversized one is seen.
        received = ::recv(use.fd, buffer.data(), buffer.size(), MSG_TRUNC);
    } while (received < 0 && errno == EINTR);
    use.ThrowIfClosed();
    if (received < 0) throw ErrnoError("recv", errno);
    return static_cast<std::size_t>(received);
}

bool UdpSocket::Poll(std::chrono::microseconds timeout, SelectMode mode) {
    Use use(*this);
    short events = POLLIN;
    if (mode == SelectMode::SelectWrite) events = POLLOUT;
    if (mode == SelectMode::SelectError) events = POLLPRI;
    pollfd fds[2] = {{use.fd, events, 0}, {use.wakeFd, POLLIN, 0}};
    const auto us = std::max<std::int64_t>(timeout.count(), 0);
    timespec limit{static_cast<time_t>(us / 1000000), static_cast<long>((us % 1000000) * 1000)};
    int ready;
    do {
        ready = ::ppoll(fds, 2, &limit, nullptr);
    } while (ready < 0 && errno == EINTR);
    use.ThrowIfClosed();
    if (ready < 0) throw ErrnoError("poll", errno);
    const short revents = fds[0].revents;
    switch (mode) {
    case SelectMode::SelectRead:
        // A pending error counts as readable: the next Receive reports it.
        return (revents & (POLLIN | POLLERR | POLLHUP)) != 0;
    case SelectMode::SelectWrite:
        return (revents & POLLOUT) != 0;
    case SelectMode::SelectError:
        return (revents & (POLLERR | POLLPRI)) != 0;
    }
    return false;
}

}  // namespace Corvel
