#pragma once
// PlainWebSocket: a client WebSocket (ws:// and wss://) with blocking calls and nothing of its
// own on top: connect, send one binary message, receive into a caller's buffer, close, abort.
// It never pings and keeps no timer; what a caller wants beyond that (a send queue, reassembly,
// a connection limit) it builds itself.
//
// Contract:
// - Connect, Send, Receive and Close block the calling thread until their step is done and throw
//   PlainWebSocketError when it failed. A cancelled token aborts the socket (like Abort) and the
//   call throws with the text "The operation was canceled.".
// - One Send and one Receive may run at the same time (from two threads); two of one kind may not.
// - Receive fills at most the buffer's size and tells whether the message ended there; a message
//   larger than the buffer comes in several calls. A close frame from the server gives the kind
//   Close: the library has answered it with a close frame of the same code by then (1000 for a
//   frame without one), so the connection is over and Close does nothing more.
// - Ping frames from the server are answered with pongs inside Receive.
// - Abort closes the TCP connection at once, without a close handshake; pending calls end with an
//   error. The destructor aborts. Every member is safe from any thread.

#include "platform/runtime/CancellationToken.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

namespace Corvel {

class PlainWebSocketError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PlainWebSocketOptions {
    // Trusted CAs for wss: a PEM file and/or a directory of hashed certificates; the system's
    // default store when both are empty.
    std::string caFile;
    std::string caPath;
    bool tcpNoDelay = true;
};

class PlainWebSocket {
public:
    static constexpr const char* CANCELED_TEXT = "The operation was canceled.";

    enum class State { None, Connecting, Open, CloseReceived, Closed, Aborted };
    enum class MessageKind { Text, Binary, Close };

    struct ReceiveResult {
        std::size_t count = 0;
        MessageKind kind = MessageKind::Binary;
        bool endOfMessage = false;
        // Close only: the server's close code (1005 when its frame had none) and reason.
        std::uint16_t closeStatus = 0;
        std::string closeDescription;
    };

    explicit PlainWebSocket(PlainWebSocketOptions options = {});
    ~PlainWebSocket();
    PlainWebSocket(const PlainWebSocket&) = delete;
    PlainWebSocket& operator=(const PlainWebSocket&) = delete;

    // Once per socket; a second call throws.
    void Connect(const std::string& url, const CancellationToken& token = {});
    State GetState() const;
    void Send(std::span<const std::uint8_t> bytes, const CancellationToken& token = {});
    ReceiveResult Receive(std::span<std::uint8_t> buffer, const CancellationToken& token = {});
    // The closing handshake from this side; nothing when the server's close came first.
    void Close(std::uint16_t code, const std::string& description, const CancellationToken& token = {});
    void Abort();

    class Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace Corvel
