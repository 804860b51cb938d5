// The wss:// link: TLS (verified against the configured CAs and the host name) beneath the
// WebSocket layer.
#include "platform/net/WebSocketBeastLink.h"

#include <boost/asio/ssl.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <openssl/ssl.h>

namespace Corvel::WebSocketLinks {

using TlsLink = BeastLink<boost::beast::ssl_stream<boost::beast::tcp_stream>>;

template <>
void TlsLink::StartSecureLayer() {
    namespace ssl = boost::asio::ssl;
    auto& tlsStream = ws_.next_layer();
    ErrorCode addressError;
    boost::asio::ip::make_address(url_.host, addressError);
    // Server name indication is for names only, never for address literals.
    if (addressError) SSL_set_tlsext_host_name(tlsStream.native_handle(), url_.host.c_str());
    tlsStream.set_verify_callback(ssl::host_name_verification(url_.host));
    started_ = SteadyClock::now();
    tlsStream.async_handshake(ssl::stream_base::client, [this](const ErrorCode& ec) {
        timings_.tlsHandshake = Since(started_);
        if (ec) return owner_.OnConnectFailed("TLS handshake", ec);
        Upgrade();
    });
}

std::unique_ptr<Link> MakeTlsLink(LinkOwner& owner, const ParsedUrl& url, const WebSocketClientOptions& options,
                                  boost::asio::ssl::context& tls) {
    return std::make_unique<TlsLink>(owner, url, options, tls);
}

}  // namespace Corvel::WebSocketLinks
