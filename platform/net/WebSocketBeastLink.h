/*
 * Carries one WebSocket connection through a chain of asynchronous steps: name lookup, TCP
 * connect, secure layer, upgrade, and then reads, writes and control frames. On the way up each
 * step starts the next, and a failure goes to the LinkOwner as OnConnectFailed with the name of
 * the step. After OnOpened the owner drives everything and gets one report per operation. The
 * handlers capture a bare `this`, so the owner must keep the link alive for as long as one of them
 * can still run.
 */
#pragma once
// The Beast stream of a Link, for a plain or a TLS stream beneath the WebSocket layer. Included
// only by WebSocketPlainLink.cpp and WebSocketTlsLink.cpp, each of which supplies the one step
// that differs (StartSecureLayer: nothing for ws://, the TLS handshake for wss://).

#include "platform/net/WebSocketLink.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

namespace Corvel::WebSocketLinks {

// Nothing is queued here. Beast allows one outstanding operation of a kind, so the owner starts
// the next Read, Write or WritePing only after the previous one has reported.
template <class Next>
class BeastLink final : public Link {
public:
    using SteadyClock = std::chrono::steady_clock;
    using tcp = boost::asio::ip::tcp;
    using Ws = boost::beast::websocket::stream<Next>;

    // `streamArgs` follow the I/O context into the stream (the TLS context, for wss://).
    template <class... StreamArgs>
    BeastLink(LinkOwner& owner, const ParsedUrl& url, const WebSocketClientOptions& options, StreamArgs&... streamArgs)
        : owner_(owner), url_(url), options_(options), resolver_(owner.Io()), ws_(owner.Io(), streamArgs...) {}

    void Connect() override {
        resolver_.async_resolve(url_.host, url_.port, [this](const ErrorCode& ec, tcp::resolver::results_type results) {
            if (ec) return owner_.OnConnectFailed("Name lookup", ec);
            // Taken after the lookup, so tcpConnect leaves name resolution out. It does include
            // endpoints that were tried and failed, since the connect walks through the results.
            started_ = SteadyClock::now();
            boost::beast::get_lowest_layer(ws_).async_connect(
                results, [this](const ErrorCode& ec, const tcp::endpoint&) { OnTcpConnected(ec); });
        });
    }

    void Read() override {
        ws_.async_read(buffer_, [this](const ErrorCode& ec, std::size_t) {
            Bytes message;
            if (!ec) {
                // flat_buffer keeps the message in one contiguous block, so one pointer and one
                // size cover all of it.
                auto data = buffer_.cdata();
                auto* begin = static_cast<const std::uint8_t*>(data.data());
                message.assign(begin, begin + data.size());
            }
            // Cleared before OnRead, which may start the next Read into this same buffer; bytes
            // left behind would become the start of the next message.
            buffer_.clear();
            owner_.OnRead(ec, std::move(message));
        });
    }

    void Write(std::shared_ptr<Bytes> message) override {
        ws_.binary(true);
        // Beast does not copy the bytes. The handler's own reference keeps them alive until the
        // write ends, even if the owner drops its queue meanwhile.
        ws_.async_write(boost::asio::buffer(*message),
                        [this, message](const ErrorCode& ec, std::size_t) { owner_.OnWritten(ec); });
    }

    void WritePing(const std::string& payload) override {
        ws_.async_ping(boost::beast::websocket::ping_data(payload.data(), payload.size()),
                       [this](const ErrorCode& ec) { owner_.OnPingWritten(ec); });
    }

    void WriteClose(std::uint16_t code, const std::string& reason) override {
        boost::beast::websocket::close_reason cr(static_cast<boost::beast::websocket::close_code>(code),
                                                 boost::beast::string_view(reason));
        ws_.async_close(cr, [this](const ErrorCode& ec) { owner_.OnClosed(ec); });
    }

    void Abort() override {
        ErrorCode ignored;
        resolver_.cancel();
        auto& socket = boost::beast::get_lowest_layer(ws_).socket();
        // Closing the socket ends pending operations with an error, and their handlers still
        // report to the owner, which has to ignore reports that come after an Abort.
        if (socket.is_open()) {
            socket.shutdown(tcp::socket::shutdown_both, ignored);
            socket.close(ignored);
        }
    }

    std::pair<std::uint16_t, std::string> PeerReason() const override {
        const auto& r = ws_.reason();
        // A close frame without a code leaves r.code at 0, which the client turns into
        // CLOSE_NO_STATUS.
        return {static_cast<std::uint16_t>(r.code), std::string(r.reason.data(), r.reason.size())};
    }

private:
    static std::chrono::microseconds Since(SteadyClock::time_point start) {
        return std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - start);
    }

    void OnTcpConnected(const ErrorCode& ec) {
        timings_.tcpConnect = Since(started_);
        if (ec) return owner_.OnConnectFailed("Connect", ec);
        ErrorCode ignored;
        // Best effort: if the option cannot be set, the connection still works, so the error is
        // dropped.
        if (options_.tcpNoDelay) boost::beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ignored);
        StartSecureLayer();
    }

    // Defined by the file that makes this kind of link; ends in Upgrade or OnConnectFailed.
    void StartSecureLayer();

    void Upgrade() {
        namespace websocket = boost::beast::websocket;
        websocket::stream_base::timeout limits{};
        // Beast's timer covers only the handshake. Its idle limit and its own pings are off,
        // because the client judges whether the link is alive through Ping and its own pong limit.
        limits.handshake_timeout = HANDSHAKE_TIMEOUT_S;
        limits.idle_timeout = websocket::stream_base::none();
        limits.keep_alive_pings = false;
        ws_.set_option(limits);
        // A longer message ends the read with message_too_big, which the client reports as
        // CLOSE_TOO_BIG.
        ws_.read_message_max(options_.maxMessageBytes);
        ws_.auto_fragment(false);
        ws_.binary(true);
        // Beast calls this only from within a read, so a pong goes unnoticed unless a Read is
        // pending. The payload is a view that ends with the call, hence the string copy.
        ws_.control_callback([this](websocket::frame_type kind, boost::beast::string_view payload) {
            if (kind != websocket::frame_type::pong) return;
            // Settled after the current read step, never from inside Beast's read operation.
            boost::asio::post(owner_.Io(), [this, text = std::string(payload.data(), payload.size())] { owner_.OnPong(text); });
        });
        started_ = SteadyClock::now();
        ws_.async_handshake(url_.hostHeader, url_.target, [this](const ErrorCode& ec) {
            timings_.webSocketHandshake = Since(started_);
            if (ec) return owner_.OnConnectFailed("WebSocket handshake", ec);
            owner_.OnOpened(timings_);
        });
    }

    LinkOwner& owner_;
    const ParsedUrl url_;
    // Held by reference, unlike url_, so the options must outlive the link.
    const WebSocketClientOptions& options_;
    tcp::resolver resolver_;
    Ws ws_;
    boost::beast::flat_buffer buffer_;
    SteadyClock::time_point started_;
    WebSocketClient::Timings timings_;
};

}  // namespace Corvel::WebSocketLinks
