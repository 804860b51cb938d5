#pragma once
// The network side of one WebSocketClient attempt, apart from the client's state machine, so that
// the plain (ws://) and the TLS (wss://) streams compile in files of their own.
//
// Threads: a link and its owner live on the client's I/O thread; every call in both directions
// happens there. A link reports each step's end to its owner, never from inside the call that
// started the step.

#include "platform/net/WebSocketClient.h"

#include <boost/system/error_code.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace boost::asio {
class io_context;
namespace ssl {
class context;
}  // namespace ssl
}  // namespace boost::asio

namespace Corvel::WebSocketLinks {

using Bytes = std::vector<std::uint8_t>;
using ErrorCode = boost::system::error_code;

// The opening handshake (and the closing one) gives up after this long on a silent peer.
constexpr std::chrono::seconds HANDSHAKE_TIMEOUT_S{30};

struct ParsedUrl {
    bool secure = false;
    std::string host;        // without IPv6 brackets, for lookup and certificate checks
    std::string port;
    std::string hostHeader;  // as the Host header wants it
    std::string target;
};

// What a link tells the client.
class LinkOwner {
public:
    virtual boost::asio::io_context& Io() = 0;
    virtual void OnConnectFailed(const char* step, const ErrorCode& ec) = 0;
    virtual void OnOpened(const WebSocketClient::Timings& timings) = 0;
    virtual void OnRead(const ErrorCode& ec, Bytes message) = 0;
    virtual void OnWritten(const ErrorCode& ec) = 0;
    virtual void OnPingWritten(const ErrorCode& ec) = 0;
    virtual void OnClosed(const ErrorCode& ec) = 0;
    // Posted to the I/O thread, never called from inside a read step.
    virtual void OnPong(const std::string& payload) = 0;

protected:
    ~LinkOwner() = default;
};

class Link {
public:
    virtual ~Link() = default;
    virtual void Connect() = 0;
    virtual void Read() = 0;
    virtual void Write(std::shared_ptr<Bytes> message) = 0;
    virtual void WritePing(const std::string& payload) = 0;
    virtual void WriteClose(std::uint16_t code, const std::string& reason) = 0;
    // Closes the TCP socket at once; pending operations complete with an error.
    virtual void Abort() = 0;
    // The close frame the peer sent, if any.
    virtual std::pair<std::uint16_t, std::string> PeerReason() const = 0;
};

// ws:// (WebSocketPlainLink.cpp) and wss:// (WebSocketTlsLink.cpp); `options` and `tls` outlive
// the link.
std::unique_ptr<Link> MakePlainLink(LinkOwner& owner, const ParsedUrl& url, const WebSocketClientOptions& options);
std::unique_ptr<Link> MakeTlsLink(LinkOwner& owner, const ParsedUrl& url, const WebSocketClientOptions& options,
                                  boost::asio::ssl::context& tls);

}  // namespace Corvel::WebSocketLinks
