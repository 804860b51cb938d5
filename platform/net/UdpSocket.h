#pragma once
// A connected UDP datagram socket (IPv4 or IPv6) and asynchronous host name resolution.
//
// Contract:
// - ResolveAsync returns at once; `done` runs exactly once, on a worker thread of
//   WorkerPool::Shared(), never before ResolveAsync has returned.
// - Connect creates a socket of the address's family and connects it; a UDP connect sends nothing,
//   it only fixes the peer, so it completes (or fails) at once.
// - Send, Receive and Poll report socket failures as UdpSocketError. Once Close has been called
//   (from any thread) they throw UdpSocketClosed; a Poll waiting on another thread at that moment
//   wakes up and throws UdpSocketClosed too. The descriptor is released only when no call is
//   using it any more, so a closed descriptor number is never reused under a running call.
// - All members are safe to call from any thread; sends from several threads are not interleaved
//   within a datagram but their order is the caller's business.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace Corvel {

// A socket failure; Code() is the errno value (0 when there is none).
class UdpSocketError : public std::runtime_error {
public:
    UdpSocketError(const std::string& message, int code) : std::runtime_error(message), code_(code) {}
    int Code() const { return code_; }

private:
    int code_;
};

// A use of a socket after Close.
class UdpSocketClosed : public UdpSocketError {
public:
    UdpSocketClosed() : UdpSocketError("Cannot access a closed socket.", 0) {}
};

struct IpAddress {
    enum class Family { V4, V6 };
    Family family = Family::V4;
    std::string text;  // numeric form, "127.0.0.1" or "::1"

    bool operator==(const IpAddress&) const = default;
};

struct ResolveResult {
    std::vector<IpAddress> addresses;  // in the order the resolver gave them, duplicates dropped
    // Set when resolution failed: the resolver's message, and whether it was a failure of the
    // name service (as opposed to, say, running out of memory).
    std::string error;
    bool socketError = false;
};

enum class SelectMode { SelectRead, SelectWrite, SelectError };

class UdpSocket {
public:
    static void ResolveAsync(std::string host, std::function<void(ResolveResult)> done);
    // The blocking form, for callers already on a worker thread.
    static ResolveResult Resolve(const std::string& host);

    // Throws UdpSocketError when the socket cannot be created or connected.
    static std::unique_ptr<UdpSocket> Connect(const IpAddress& address, std::uint16_t port);

    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Sends the bytes as one datagram.
    void Send(std::span<const std::uint8_t> datagram);
    // Receives one datagram into buffer. Returns the datagram's full length, which is larger than
    // the buffer when the datagram did not fit (the excess is lost). Blocks when nothing waits.
    std::size_t Receive(std::span<std::uint8_t> buffer);
    // Waits up to timeout (0: not at all) until the socket is ready for the mode.
    bool Poll(std::chrono::microseconds timeout, SelectMode mode = SelectMode::SelectRead);
    // Closes the socket; safe while another thread polls or receives, and more than once.
    void Close();

    bool IsConnected() const;
    IpAddress::Family Family() const { return family_; }
    std::uint16_t LocalPort() const;

private:
    UdpSocket(int fd, int wakeFd, IpAddress::Family family);

    // Keeps the descriptors open while a call uses them; throws UdpSocketClosed after Close.
    class Use;
    void Release();

    mutable std::mutex mutex_;
    int fd_;
    int wakeFd_;  // eventfd that Close signals to wake a waiting Poll
    int users_ = 0;
    bool closed_ = false;
    IpAddress::Family family_;
};

}  // namespace Corvel
