// Beast stays inside this file: the header has no Boost type.
#include "platform/net/PlainWebSocket.h"

#include "platform/net/WebSocketUrl.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <openssl/ssl.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace Corvel {

namespace {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

// What one step reports back to the blocked caller.
struct StepResult {
    beast::error_code ec;
    std::size_t count = 0;
    bool text = false;
    bool messageDone = false;
    std::uint16_t closeCode = 0;
    std::string closeReason;
};
using StepDone = std::function<void(StepResult)>;

StepResult Ended(const beast::error_code& ec, std::size_t count = 0) {
    StepResult result;
    result.ec = ec;
    result.count = count;
    return result;
}

// The Beast stream of one socket; every call happens on the socket's I/O thread.
class Link {
public:
    virtual ~Link() = default;
    virtual void Connect(StepDone done) = 0;
    virtual void ReadSome(std::span<std::uint8_t> buffer, StepDone done) = 0;
    virtual void Write(std::span<const std::uint8_t> bytes, StepDone done) = 0;
    virtual void Close(std::uint16_t code, const std::string& reason, StepDone done) = 0;
    virtual void Abort() = 0;
};

template <bool Secure>
class BeastLink final : public Link {
public:
    using Next = std::conditional_t<Secure, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;

    BeastLink(net::io_context& ioc, WebSocketUrl url, ssl::context* tls, bool tcpNoDelay)
        : url_(std::move(url)), tcpNoDelay_(tcpNoDelay), resolver_(ioc), ws_(MakeWs(ioc, tls)) {}

    void Connect(StepDone done) override {
        resolver_.async_resolve(url_.host, url_.port, [this, done](const beast::error_code& ec, tcp::resolver::results_type results) {
            if (ec) return done(Ended(ec));
            beast::get_lowest_layer(ws_).async_connect(results, [this, done](const beast::error_code& ec, const tcp::endpoint&) {
                if (ec) return done(Ended(ec));
                beast::error_code ignored;
                if (tcpNoDelay_) beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ignored);
                StartSecureLayer(done);
            });
        });
    }

    void ReadSome(std::span<std::uint8_t> buffer, StepDone done) override {
        ws_.async_read_some(net::buffer(buffer.data(), buffer.size()), [this, done](const beast::error_code& ec, std::size_t n) {
            StepResult result = Ended(ec, n);
            result.text = ws_.got_text();
            result.messageDone = ws_.is_message_done();
            if (ec == websocket::error::closed) {
                result.closeCode = static_cast<std::uint16_t>(ws_.reason().code);
                result.closeReason.assign(ws_.reason().reason.data(), ws_.reason().reason.size());
                if (result.closeCode == 0) result.closeCode = 1005;  // a close frame without a code
            }
            done(std::move(result));
        });
    }

    void Write(std::span<const std::uint8_t> bytes, StepDone done) override {
        ws_.binary(true);
        ws_.async_write(net::buffer(bytes.data(), bytes.size()),
                        [done](const beast::error_code& ec, std::size_t n) { done(Ended(ec, n)); });
    }

    void Close(std::uint16_t code, const std::string& reason, StepDone done) override {
        websocket::close_reason cr(static_cast<websocket::close_code>(code), beast::string_view(reason));
        ws_.async_close(cr, [done](const beast::error_code& ec) { done(Ended(ec)); });
    }

    void Abort() override {
        beast::error_code ignored;
        resolver_.cancel();
        auto& socket = beast::get_lowest_layer(ws_).socket();
        if (socket.is_open()) {
            socket.shutdown(tcp::socket::shutdown_both, ignored);
            socket.close(ignored);
        }
    }

private:
    using Ws = websocket::stream<Next>;

    static Ws MakeWs(net::io_context& ioc, ssl::context* tls) {
        if constexpr (Secure) {
            return Ws(ioc, *tls);
        } else {
            return Ws(ioc);
        }
    }

    void StartSecureLayer(const StepDone& done) {
        if constexpr (Secure) {
            auto& tlsStream = ws_.next_layer();
            beast::error_code addressError;
            net::ip::make_address(url_.host, addressError);
            // Server name indication is for names only, never for address literals.
            if (addressError) SSL_set_tlsext_host_name(tlsStream.native_handle(), url_.host.c_str());
            tlsStream.set_verify_callback(ssl::host_name_verification(url_.host));
            tlsStream.async_handshake(ssl::stream_base::client, [this, done](const beast::error_code& ec) {
                if (ec) return done(Ended(ec));
                Upgrade(done);
            });
        } else {
            Upgrade(done);
        }
    }

    void Upgrade(const StepDone& done) {
        // No timer of its own and no keep-alive pings: the caller decides how long to wait.
        websocket::stream_base::timeout limits{};
        limits.handshake_timeout = websocket::stream_base::none();
        limits.idle_timeout = websocket::stream_base::none();
        limits.keep_alive_pings = false;
        ws_.set_option(limits);
        ws_.read_message_max(0);  // the caller reassembles and limits messages
        ws_.auto_fragment(false);
        ws_.async_handshake(url_.hostHeader, url_.target, [done](const beast::error_code& ec) { done(Ended(ec)); });
    }

    const WebSocketUrl url_;
    const bool tcpNoDelay_;
    tcp::resolver resolver_;
    Ws ws_;
};

}  // namespace

class PlainWebSocket::Impl {
public:
    explicit Impl(PlainWebSocketOptions options)
        : options_(std::move(options)), work_(net::make_work_guard(ioc_)), thread_([this] { ioc_.run(); }) {}

    ~Impl() { Shutdown(); }

    void Shutdown() {
        Abort();
        net::post(ioc_, [this] { work_.reset(); });
        if (thread_.joinable()) thread_.join();
    }

    void Connect(const std::string& url, const CancellationToken& token) {
        {
            std::lock_guard lock(mutex_);
            if (state_ != State::None) throw PlainWebSocketError("The WebSocket has already been started.");
            state_ = State::Connecting;
        }
        std::string error;
        auto parsed = WebSocketUrl::Parse(url, error);
        if (!parsed) Fail(error);
        if (parsed->secure) MakeTlsContext();
        StepResult result = Await(token, [this, parsed = *parsed](StepDone done) {
            if (parsed.secure) {
                link_ = std::make_unique<BeastLink<true>>(ioc_, parsed, &*tls_, options_.tcpNoDelay);
            } else {
                link_ = std::make_unique<BeastLink<false>>(ioc_, parsed, nullptr, options_.tcpNoDelay);
            }
            link_->Connect(std::move(done));
        });
        if (result.ec) Fail("Unable to connect to the remote server: " + result.ec.message());
        SetStateUnlessAborted(State::Open);
    }

    void Send(std::span<const std::uint8_t> bytes, const CancellationToken& token) {
        RequireState(State::Open);
        StepResult result = Await(token, [this, bytes](StepDone done) { link_->Write(bytes, std::move(done)); });
        if (result.ec) Fail(result.ec.message());
    }

    ReceiveResult Receive(std::span<std::uint8_t> buffer, const CancellationToken& token) {
        RequireState(State::Open);
        StepResult result = Await(token, [this, buffer](StepDone done) { link_->ReadSome(buffer, std::move(done)); });
        if (result.ec == websocket::error::closed) {
            SetStateUnlessAborted(State::CloseReceived);
            return {0, MessageKind::Close, true, result.closeCode, std::move(result.closeReason)};
        }
        if (result.ec) Fail(result.ec.message());
        return {result.count, result.text ? MessageKind::Text : MessageKind::Binary, result.messageDone, 0, {}};
    }

    void Close(std::uint16_t code, const std::string& description, const CancellationToken& token) {
        {
            std::lock_guard lock(mutex_);
            if (state_ != State::Open) return;
        }
        StepResult result = Await(token, [this, code, description](StepDone done) {
            link_->Close(code, description, std::move(done));
        });
        if (result.ec) Fail(result.ec.message());
        SetStateUnlessAborted(State::Closed);
    }

    void Abort() {
        {
            std::lock_guard lock(mutex_);
            if (state_ == State::Aborted) return;
            state_ = State::Aborted;
        }
        net::post(ioc_, [this] {
            aborted_ = true;
            if (link_) link_->Abort();
        });
    }

    State GetState() const {
        std::lock_guard lock(mutex_);
        return state_;
    }

private:
    // Runs `start` on the I/O thread and blocks until the step it started has reported. A token
    // cancelled meanwhile aborts the socket, which ends the step.
    template <class Start>
    StepResult Await(const CancellationToken& token, Start start) {
        struct Waiter {
            std::mutex mutex;
            std::condition_variable done;
            std::optional<StepResult> result;
        };
        auto waiter = std::make_shared<Waiter>();
        StepDone report = [waiter](StepResult result) {
            {
                std::lock_guard lock(waiter->mutex);
                waiter->result = std::move(result);
            }
            waiter->done.notify_all();
        };
        net::post(ioc_, [this, start = std::move(start), report]() mutable {
            if (aborted_) return report(Ended(net::error::operation_aborted));
            start(std::move(report));
        });
        CancelRegistration registration = token.OnCancel([this] { Abort(); });
        std::unique_lock lock(waiter->mutex);
        waiter->done.wait(lock, [&] { return waiter->result.has_value(); });
        StepResult result = std::move(*waiter->result);
        lock.unlock();
        registration.Reset();
        if (token.IsCancelled()) throw PlainWebSocketError(CANCELED_TEXT);
        return result;
    }

    void MakeTlsContext() {
        tls_.emplace(ssl::context::tls_client);
        beast::error_code ec;
        tls_->set_verify_mode(ssl::verify_peer, ec);
        if (!ec && !options_.caFile.empty()) tls_->load_verify_file(options_.caFile, ec);
        if (!ec && !options_.caPath.empty()) tls_->add_verify_path(options_.caPath, ec);
        if (!ec && options_.caFile.empty() && options_.caPath.empty()) tls_->set_default_verify_paths(ec);
        if (ec) Fail("TLS setup failed: " + ec.message());
    }

    void RequireState(State wanted) const {
        if (GetState() != wanted) throw PlainWebSocketError("The WebSocket is not connected.");
    }

    void SetStateUnlessAborted(State state) {
        std::lock_guard lock(mutex_);
        if (state_ != State::Aborted) state_ = state;
    }

    // A failed step leaves the socket unusable.
    [[noreturn]] void Fail(const std::string& text) {
        Abort();
        throw PlainWebSocketError(text);
    }

    // Declared first so that it is destroyed last, after every I/O object that uses it.
    net::io_context ioc_;
    const PlainWebSocketOptions options_;
    mutable std::mutex mutex_;
    State state_ = State::None;
    // I/O thread only.
    std::optional<ssl::context> tls_;
    std::unique_ptr<Link> link_;
    bool aborted_ = false;
    net::executor_work_guard<net::io_context::executor_type> work_;
    std::thread thread_;
};

PlainWebSocket::PlainWebSocket(PlainWebSocketOptions options) : impl_(std::make_shared<Impl>(std::move(options))) {}

PlainWebSocket::~PlainWebSocket() { impl_->Shutdown(); }

void PlainWebSocket::Connect(const std::string& url, const CancellationToken& token) { impl_->Connect(url, token); }
PlainWebSocket::State PlainWebSocket::GetState() const { return impl_->GetState(); }
void PlainWebSocket::Send(std::span<const std::uint8_t> bytes, const CancellationToken& token) { impl_->Send(bytes, token); }
PlainWebSocket::ReceiveResult PlainWebSocket::Receive(std::span<std::uint8_t> buffer, const CancellationToken& token) {
    return impl_->Receive(buffer, token);
}
void PlainWebSocket::Close(std::uint16_t code, const std::string& description, const CancellationToken& token) {
    impl_->Close(code, description, token);
}
void PlainWebSocket::Abort() { impl_->Abort(); }

}  // namespace Corvel
