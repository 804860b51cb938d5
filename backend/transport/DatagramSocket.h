#pragma once
// The datagram socket a KCP connection runs on: UdpSocketWrapper in the program, a fake in tests.
//
// Contract:
// - Connect starts resolving and connecting and returns at once. The attempt ends in exactly one
//   of OnConnected or OnDisconnected, raised on the thread that completed it, never before Connect
//   has returned.
// - Send hands one datagram to the network. When it fails, the socket closes itself and raises
//   OnDisconnected on the sending thread (once, however many sends fail); Send never throws.
// - Receive takes one datagram into the buffer and returns its full length (larger than the
//   buffer when it did not fit); Poll tells whether one is waiting. Both report socket failures as
//   UdpSocketError, and UdpSocketClosed when the socket was disposed meanwhile. Without a connected
//   socket Receive returns 0 and Poll false.
// - Dispose closes the socket; safe from any thread, also while another thread polls or receives,
//   and more than once. A socket that an attempt connects after Dispose is closed at once.
// - The events may still be raised by an attempt under way when a handler is removed; handlers
//   must tell such a late call from a current one themselves.

#include "platform/net/UdpSocket.h"
#include "platform/runtime/Event.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace Corvel::Brivo {

class DatagramSocket {
public:
    virtual ~DatagramSocket() = default;

    Event<> OnConnected;
    Event<> OnDisconnected;

    virtual void Connect(const std::string& host, std::uint16_t port) = 0;
    virtual void Send(std::span<const std::uint8_t> data) = 0;
    virtual std::size_t Receive(std::span<std::uint8_t> buffer) = 0;
    virtual bool Poll(std::chrono::microseconds timeout, SelectMode mode) = 0;
    virtual void Dispose() = 0;
    virtual bool Connected() const = 0;
};

}  // namespace Corvel::Brivo
