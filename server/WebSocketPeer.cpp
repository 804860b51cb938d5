/*
 * Runs a loopback WebSocket server on one I/O thread, with the codecs for its frames. An accepted
 * socket becomes a Session, which does the TLS handshake if configured, reads the HTTP request,
 * upgrades, and then loops over reads; each message goes through Impl::FrameArrived to the
 * handler, and the answers enter the session's queue, which Pump writes one at a time. Public
 * calls from other threads either take Impl's mutex for shared settings and records or post work
 * to the I/O thread. Session state has no lock because just that thread touches it.
 */
#include "server/WebSocketPeer.h"

#include "server/GameValue.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <zlib.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace Corvel::Server {

// ---------------------------------------------------------------- codecs

namespace {

// windowBits -15: raw deflate; 16 + 15: gzip.
Bytes Deflate(std::span<const std::uint8_t> data, int windowBits, int level) {
    // Zeroed fields select zlib's default allocators.
    z_stream zs{};
    if (deflateInit2(&zs, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    // deflateBound depends on the settings made by deflateInit2, so it comes after it. The buffer
    // is meant to take the whole result in one Z_FINISH call; anything but Z_STREAM_END is thrown
    // as a failure, after the state was freed.
    Bytes out(deflateBound(&zs, static_cast<uLong>(data.size())) + 64);
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&zs, Z_FINISH);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
    out.resize(zs.total_out);
    return out;
}

}  // namespace

Bytes RawDeflate(std::span<const std::uint8_t> data, int level) { return Deflate(data, -15, level); }

Bytes Gzip(std::span<const std::uint8_t> data, int level) { return Deflate(data, 16 + 15, level); }

Bytes RawInflate(std::span<const std::uint8_t> data, std::size_t limit) {
    z_stream zs{};
    if (inflateInit2(&zs, -15) != Z_OK) throw std::runtime_error("inflateInit2 failed");
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = static_cast<uInt>(data.size());
    Bytes out;
    std::uint8_t chunk[16384];
    int rc = Z_OK;
    // Inflates chunk by chunk, as the final size is unknown. Each way out by exception frees the
    // zlib state first.
    while (rc != Z_STREAM_END) {
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        // Empty input ends here: inflate can make no progress and returns Z_BUF_ERROR. So does a
        // stream cut off just where a chunk became full, on the next round.
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&zs);
            throw std::runtime_error(std::string("inflate failed: ") + (zs.msg ? zs.msg : std::to_string(rc)));
        }
        // Takes just the bytes written: with avail_out at 16000 after the call, 16384 - 16000 =
        // 384 bytes are appended.
        out.insert(out.end(), chunk, chunk + (sizeof chunk - zs.avail_out));
        // Checked after each chunk, so a small input that expands hugely is stopped at most one
        // chunk past the limit. A result of exactly `limit` bytes passes.
        if (out.size() > limit) {
            inflateEnd(&zs);
            throw std::runtime_error("inflate failed: more than " + std::to_string(limit) + " bytes");
        }
        // The input is used up and inflate left room in the chunk, so it has nothing more to give,
        // yet the end of the stream was not reached.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
            inflateEnd(&zs);
            throw std::runtime_error("inflate failed: truncated stream");
        }
    }
    inflateEnd(&zs);
    return out;
}

Bytes CompressedFrame(std::span<const std::uint8_t> messagePack) {
    Bytes out(COMPRESSED_HEADER, COMPRESSED_HEADER + 2);
    Bytes body = RawDeflate(messagePack);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

namespace {

void PackValue(msgpack::packer<msgpack::sbuffer>& p, const MsgValue& v) {
    // Arrays and maps write their item count first and then recurse into the items; the count has
    // to match what follows or the reader loses its place. Binary data needs a header and a body
    // call. The remaining kinds use the packer's own overloads.
    std::visit(
        [&p](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                p.pack_nil();
            } else if constexpr (std::is_same_v<T, Bytes>) {
                p.pack_bin(static_cast<std::uint32_t>(x.size()));
                p.pack_bin_body(reinterpret_cast<const char*>(x.data()), static_cast<std::uint32_t>(x.size()));
            } else if constexpr (std::is_same_v<T, MsgArray>) {
                p.pack_array(static_cast<std::uint32_t>(x.size()));
                for (const auto& item : x) PackValue(p, item);
            } else if constexpr (std::is_same_v<T, MsgMap>) {
                p.pack_map(static_cast<std::uint32_t>(x.size()));
                for (const auto& [key, item] : x) {
                    p.pack(key);
                    PackValue(p, item);
                }
            } else {
                p.pack(x);
            }
        },
        v.value);
}

}  // namespace

Bytes EncodeMsgPack(const MsgValue& value) {
    return PackWith([&](msgpack::packer<msgpack::sbuffer>& p) { PackValue(p, value); });
}

Bytes PackWith(const std::function<void(msgpack::packer<msgpack::sbuffer>&)>& write) {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    // The callback decides what is written; the bytes are copied out afterwards because the buffer
    // ends with this call.
    write(packer);
    auto* begin = reinterpret_cast<const std::uint8_t*>(buffer.data());
    return Bytes(begin, begin + buffer.size());
}

const msgpack::object* MapFind(const msgpack::object& object, std::string_view key) {
    if (object.type != msgpack::type::MAP) return nullptr;
    // A linear search: with duplicate keys the first one wins, and keys that are not strings are
    // passed over. The pointer leads into the object, so it is valid as long as the object's
    // memory is. A key whose value is nil gives a pointer, unlike a missing key.
    for (std::uint32_t i = 0; i < object.via.map.size; ++i) {
        const auto& kv = object.via.map.ptr[i];
        if (kv.key.type == msgpack::type::STR && std::string_view(kv.key.via.str.ptr, kv.key.via.str.size) == key) {
            return &kv.val;
        }
    }
    return nullptr;
}

std::string PeerFrame::Text() const {
    // A frame with trailing bytes was still decoded, so it prints its value and not its error.
    if (!decoded) return "<undecoded: " + decodeError + ">";
    std::ostringstream out;
    out << decoded->get();
    return out.str();
}

namespace {

PeerFrame DecodeFrame(int connection, Bytes bytes, bool binary) {
    PeerFrame frame;
    frame.connection = connection;
    frame.arrivedAt = std::chrono::steady_clock::now();
    frame.binary = binary;
    frame.bytes = std::move(bytes);
    // Refers to the frame's own copy, as `bytes` was moved from above.
    const Bytes& raw = frame.bytes;
    frame.compressed = raw.size() >= 2 && raw[0] == COMPRESSED_HEADER[0] && raw[1] == COMPRESSED_HEADER[1];
    frame.batch = raw.size() >= 2 && raw[0] == BATCH_HEADER[0] && raw[1] == BATCH_HEADER[1];
    // A batch is left whole for the handler to split. The error text marks it as having no decoded
    // value.
    if (frame.batch) {
        frame.decodeError = "batch frame";
        return frame;
    }
    if (raw.empty()) {
        frame.decodeError = "empty frame";
        return frame;
    }
    try {
        Bytes inflated;
        std::span<const std::uint8_t> body(raw);
        if (frame.compressed) {
            inflated = RawInflate(body.subspan(2));
            body = inflated;
        }
        std::size_t offset = 0;
        auto handle = std::make_shared<msgpack::object_handle>();
        // Without a reference callback msgpack copies strings and binaries into the handle, so the
        // object does not point into `inflated`, which ends with this block. The limits are
        // derived from the size of the body after inflation.
        msgpack::unpack(*handle, reinterpret_cast<const char*>(body.data()), body.size(), offset, nullptr, nullptr,
                        GameValue::LimitsFor(body.size()));
        // The bytes 01 02 decode to the value 1 with offset 1 of 2, which sets the error; the
        // value is kept beside it.
        if (offset != body.size()) frame.decodeError = "trailing bytes after the MessagePack value";
        frame.decoded = std::move(handle);
    } catch (const std::exception& e) {
        frame.decodeError = e.what();
    }
    return frame;
}

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

// A TCP socket whose reads can be held back. Beast answers pings inside its read operation, so
// holding the bytes below it is the only way to leave a ping unanswered. Bytes are read from the
// socket only on demand into an inbox; while paused the inbox is not handed on, so even bytes
// already on their way when the pause began wait. Used on the I/O thread only.
class PausableSocket {
public:
    using executor_type = tcp::socket::executor_type;
    using lowest_layer_type = tcp::socket::lowest_layer_type;

    explicit PausableSocket(tcp::socket socket) : socket_(std::move(socket)) {}
    // Used while the stream is built. Pending reads keep `this` in their lambdas, so the socket
    // must stay in place once a read has started.
    PausableSocket(PausableSocket&&) = default;

    executor_type get_executor() { return socket_.get_executor(); }
    lowest_layer_type& lowest_layer() { return socket_.lowest_layer(); }
    const lowest_layer_type& lowest_layer() const { return socket_.lowest_layer(); }

    void close() {
        // Errors are ignored because the other side may already have ended the connection.
        beast::error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }

    void SetPaused(bool paused) {
        paused_ = paused;
        // Resuming serves a held read at once, from the inbox or by starting a socket read.
        // Pausing still lets a zero-length read through.
        Serve();
    }
    // Drops a waiting read without running it (its handler owns the session).
    void DropWaiting() { waiting_ = nullptr; }

    template <class MutableBuffers, class Handler>
    auto async_read_some(const MutableBuffers& buffers, Handler&& handler) {
        return net::async_initiate<Handler, void(beast::error_code, std::size_t)>(
            [this](auto h, const MutableBuffers& b) {
                // std::function needs a copyable target and the handler may be move-only, so it is
                // held through a shared pointer. There is one waiting slot: a second read started
                // before the first completed would replace it.
                auto shared = std::make_shared<decltype(h)>(std::move(h));
                waitingBuffers_.assign(net::buffer_sequence_begin(b), net::buffer_sequence_end(b));
                waiting_ = [shared](beast::error_code ec, std::size_t n) { (*shared)(ec, n); };
                // Never complete inside the initiating call.
                net::post(socket_.get_executor(), [this, alive = std::weak_ptr<int>(alive_)] {
                    if (!alive.expired()) Serve();
                });
            },
            handler, buffers);
    }

    template <class ConstBuffers, class Handler>
    auto async_write_some(const ConstBuffers& buffers, Handler&& handler) {
        // Writes go straight to the socket; pausing holds back reads alone.
        return socket_.async_write_some(buffers, std::forward<Handler>(handler));
    }

    // Beast finds this function and the two teardown functions by argument-dependent lookup; a
    // stream type of our own has to supply them for the closing steps.
    friend void beast_close_socket(PausableSocket& s) { s.close(); }

    friend void teardown(beast::role_type, PausableSocket& s, beast::error_code& ec) {
        s.close();
        ec = {};
    }

    template <class TeardownHandler>
    friend void async_teardown(beast::role_type, PausableSocket& s, TeardownHandler&& handler) {
        s.close();
        // Posted, so that the handler does not run inside the call that started the teardown.
        net::post(s.get_executor(), beast::bind_front_handler(std::forward<TeardownHandler>(handler), beast::error_code{}));
    }

private:
    void Serve() {
        if (!waiting_) return;
        // A zero-length read completes at once, paused or not: the TLS layer uses one to defer
        // its own completion.
        bool zeroLength = net::buffer_size(waitingBuffers_) == 0;
        // Bytes come before the error: with 10 bytes in the inbox and error_ set, the next read
        // gets the 10 bytes and success, and the one after it gets the error with 0 bytes.
        if (zeroLength || (!paused_ && (!inbox_.empty() || error_))) {
            // Copies as much as fits: of 5000 bytes in the inbox a 1536-byte read takes 1536, and
            // 3464 stay for the next read.
            std::size_t n = net::buffer_copy(waitingBuffers_, net::buffer(inbox_));
            inbox_.erase(inbox_.begin(), inbox_.begin() + static_cast<std::ptrdiff_t>(n));
            // Emptied before the call, because the handler may start the next read and fill
            // waiting_ again; clearing it afterwards would lose that read.
            auto done = std::move(waiting_);
            waiting_ = nullptr;
            done(n > 0 || zeroLength ? beast::error_code{} : error_, n);
            return;
        }
        // At most one socket read runs at a time, since all of them would share chunk_. One that
        // was already running when the pause began still lands in the inbox and waits there.
        if (paused_ || reading_) return;
        reading_ = true;
        chunk_.resize(64 * 1024);
        socket_.async_read_some(net::buffer(chunk_), [this, alive = std::weak_ptr<int>(alive_)](
                                                         const beast::error_code& ec, std::size_t n) {
            // Checked before any member is touched: closing the socket completes this read with an
            // error, possibly after the session is gone.
            if (alive.expired()) return;
            reading_ = false;
            if (ec) error_ = ec;
            inbox_.insert(inbox_.end(), chunk_.begin(), chunk_.begin() + static_cast<std::ptrdiff_t>(n));
            Serve();
        });
    }

    tcp::socket socket_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // guards completions against a moved-from or gone socket
    bool paused_ = false;
    bool reading_ = false;
    // Stays set once the socket has failed, so later reads fail too, after the inbox is empty.
    beast::error_code error_;
    Bytes inbox_;
    Bytes chunk_;
    std::vector<net::mutable_buffer> waitingBuffers_;
    std::function<void(beast::error_code, std::size_t)> waiting_;
};

// One entry of a session's send queue. Binary and Text use `bytes`; Close uses `code` and
// `reason`. Keeping closes in the same queue sends them after the frames queued earlier.
struct Outgoing {
    enum class Kind { Binary, Text, Close } kind = Kind::Binary;
    Bytes bytes;
    std::uint16_t code = 0;
    std::string reason;
};

// Hides whether a session runs over TLS, so that Impl can keep both kinds in one map. Members that
// act on the session are called on the I/O thread.
class SessionBase {
public:
    virtual ~SessionBase() = default;
    virtual void Start() = 0;
    virtual void Enqueue(Outgoing item) = 0;
    virtual void SetReading(bool reading) = 0;
    virtual void Drop() = 0;
    // Peer shutdown: cuts the socket and breaks the cycle a held read makes.
    virtual void Shutdown() = 0;
    // 0 until the upgrade is accepted and SessionOpened assigns the number.
    int id = 0;
};

}  // namespace

class WebSocketPeer::Impl : public std::enable_shared_from_this<Impl> {
public:
    explicit Impl(WebSocketPeerOptions options) : options_(std::move(options)), acceptor_(ioc_) {
        // TLS needs both the certificate and the key; with one of them missing the server speaks
        // plain ws.
        if (!options_.certificatePem.empty() && !options_.privateKeyPem.empty()) {
            tls_.emplace(ssl::context::tls_server);
            tls_->use_certificate_chain(net::buffer(options_.certificatePem));
            tls_->use_private_key(net::buffer(options_.privateKeyPem), ssl::context::pem);
        }
        OpenAcceptor(options_.port);
        // Read back after binding, because port 0 asks the system to choose one.
        port_ = acceptor_.local_endpoint().port();
    }

    void StartThread() {
        net::post(ioc_, [this] { Accept(); });
        // One thread runs every handler, so no two handlers overlap. work_ keeps run() from
        // returning while nothing is pending.
        thread_ = std::thread([this] { ioc_.run(); });
    }

    void Stop() {
        {
            // Setting the flag first makes WithSession and RunOnLoop refuse new work. Stop has to
            // be called from another thread than the I/O thread, as it joins that thread below.
            std::lock_guard lock(mutex_);
            if (stopped_) return;
            stopped_ = true;
        }
        net::post(ioc_, [this] {
            beast::error_code ignored;
            acceptor_.close(ignored);
            placeholder_.reset();
            {
                std::lock_guard lock(mutex_);
                sessions_.clear();
            }
            // Goes through all_ and not sessions_, as a connection still in its handshake or HTTP
            // request is not in sessions_ yet. Sessions cut here do not report their end, so the
            // closed handler is not called for them.
            for (auto& weak : all_) {
                if (auto session = weak.lock()) session->Shutdown();
            }
            all_.clear();
            work_.reset();
        });
        // Every socket is closed now, so the loop runs out of work and ends.
        if (thread_.joinable()) thread_.join();
    }

    // Runs fn on the I/O thread and waits for it; false when the peer is stopped.
    bool RunOnLoop(std::function<void()> fn) {
        {
            std::lock_guard lock(mutex_);
            if (stopped_) return false;
        }
        // Shared with the task, which can still run after the wait below gave up. The wait ends
        // after 5 seconds with false, so `fn` must own what it uses. Called on the I/O thread,
        // this would wait for itself.
        auto done = std::make_shared<std::promise<void>>();
        auto future = done->get_future();
        net::post(ioc_, [fn = std::move(fn), done] {
            fn();
            done->set_value();
        });
        return future.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    }

    void OpenAcceptor(std::uint16_t port) {
        tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), port);
        acceptor_.open(endpoint.protocol());
        // Lets the port be bound again while old connections on it are still winding down.
        acceptor_.set_option(net::socket_base::reuse_address(true));
        acceptor_.bind(endpoint);
        acceptor_.listen();
    }

    void Accept() {
        acceptor_.async_accept([this](const beast::error_code& ec, tcp::socket socket) {
            if (ec) return;  // closed: stopped, or no longer listening
            // The hook is asked twice for a connection that gets that far: here, where CloseTcp
            // cuts it before anything is read, and in Upgrade, where RejectUpgrade answers 403.
            // RejectUpgrade at this point still starts a session.
            if (Admit() == PeerAdmission::CloseTcp) {
                beast::error_code ignored;
                socket.shutdown(tcp::socket::shutdown_both, ignored);
                socket.close(ignored);
            } else {
                StartSession(std::move(socket));
            }
            // Each accept takes one connection, so the next is started here. After an error the
            // chain stops, and ApplyListening starts a new one.
            Accept();
        });
    }

    void ApplyListening(bool listening) {
        beast::error_code ignored;
        if (!listening) {
            // placeholder_ is set exactly while listening is off, so repeating a setting changes
            // nothing.
            if (placeholder_) return;
            acceptor_.close(ignored);
            // Bound but not listening, so the port stays ours and connects are refused.
            placeholder_.emplace(ioc_);
            placeholder_->open(tcp::v4());
            placeholder_->set_option(net::socket_base::reuse_address(true));
            placeholder_->bind(tcp::endpoint(net::ip::make_address("127.0.0.1"), port_));
        } else if (placeholder_) {
            // The placeholder has to give up the port before the acceptor can listen on it again.
            // Open sessions are not touched by either switch.
            placeholder_.reset();
            OpenAcceptor(port_);
            Accept();
        }
    }

    void StartSession(tcp::socket socket);

    // Session callbacks (I/O thread).
    void SessionOpened(const std::shared_ptr<SessionBase>& session) {
        std::lock_guard lock(mutex_);
        // Numbers start one above the base: base 1000 gives 1001, 1002 and so on. With base 0 the
        // first is 1, which leaves 0 free to mean "the latest" in WithSession. Connections refused
        // before the upgrade use up no number.
        session->id = options_.connectionBase + ++opened_;
        sessions_[session->id] = session;
        latest_ = session->id;
        changed_.notify_all();
    }

    void SessionEnded(int id, std::optional<PeerClose> close) {
        ClosedHandler closed;
        {
            std::lock_guard lock(mutex_);
            sessions_.erase(id);
            // Falls back to the newest session still open, as ids grow in opening order: with 1, 2
            // and 3 open, the end of 3 makes 2 the latest. 0 means that none is open.
            if (latest_ == id) latest_ = sessions_.empty() ? 0 : sessions_.rbegin()->first;
            if (close && options_.record) closes_.push_back(*close);
            closed = closedHandler_;
            changed_.notify_all();
        }
        // Called without the lock, so the handler may use the peer's members. The session is
        // already out of the map, so a push to `id` returns false.
        if (closed) closed(id);
    }

    void PingSeen() {
        std::lock_guard lock(mutex_);
        ++pings_;
        changed_.notify_all();
    }

    // Records the frame, then answers it: echo first, then the handler's frames.
    std::vector<Outgoing> FrameArrived(int connection, Bytes bytes, bool binary) {
        PeerFrame frame = DecodeFrame(connection, std::move(bytes), binary);
        bool echo;
        Handler handler;
        {
            // The settings are copied under the lock and the handler runs after it is released, so
            // it can push to other connections without a deadlock.
            std::lock_guard lock(mutex_);
            if (options_.record) frames_.push_back(frame);
            echo = echo_;
            handler = handler_;
            changed_.notify_all();
        }
        std::vector<Outgoing> out;
        // Echoes the bytes as they arrived, still compressed if they were, and as text when they
        // came as text. The handler's replies go out as binary.
        if (echo) out.push_back(Outgoing{binary ? Outgoing::Kind::Binary : Outgoing::Kind::Text, frame.bytes, 0, {}});
        if (handler) {
            for (auto& reply : handler(frame)) out.push_back(Outgoing{Outgoing::Kind::Binary, std::move(reply), 0, {}});
        }
        return out;
    }

    bool IsReading() const {
        std::lock_guard lock(mutex_);
        return reading_;
    }

    PeerAdmission Admit() const {
        AdmissionHook hook;
        {
            std::lock_guard lock(mutex_);
            // Copied out, so the hook too runs without the lock. Without a hook each connection is
            // served.
            hook = admission_;
        }
        return hook ? hook() : PeerAdmission::Serve;
    }

    // Runs fn on the I/O thread with the chosen session; false when there is none.
    bool WithSession(int connection, std::function<void(SessionBase&)> fn) {
        std::shared_ptr<SessionBase> session;
        {
            std::lock_guard lock(mutex_);
            if (stopped_) return false;
            // Resolved now and not when the task runs, so a connection opened in between does not
            // receive the frame. The shared pointer keeps the session alive until then. True means
            // that the work was queued, not that it was sent: an ended session ignores it.
            int id = connection == 0 ? latest_ : connection;
            auto it = sessions_.find(id);
            if (it == sessions_.end()) return false;
            session = it->second;
        }
        net::post(ioc_, [session, fn = std::move(fn)] { fn(*session); });
        return true;
    }

    template <class Pred>
    bool Wait(std::chrono::milliseconds limit, Pred pred) const {
        std::unique_lock lock(mutex_);
        // `pred` runs with mutex_ held, so it reads Impl's members directly and must not call a
        // member that locks. Whatever changes a value waited for has to notify changed_.
        return changed_.wait_for(lock, limit, [&] { return pred(); });
    }

    // Declared first so that it is destroyed last, after the acceptor and sockets that refer to
    // it.
    net::io_context ioc_;
    net::executor_work_guard<net::io_context::executor_type> work_ = net::make_work_guard(ioc_);
    const WebSocketPeerOptions options_;
    std::optional<ssl::context> tls_;
    tcp::acceptor acceptor_;
    std::optional<tcp::socket> placeholder_;
    std::vector<std::weak_ptr<SessionBase>> all_;  // I/O thread only; every session started
    std::uint16_t port_ = 0;
    std::thread thread_;

    // Guards the members below it, which callers and the I/O thread share.
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stopped_ = false;
    bool echo_ = false;
    bool reading_ = true;
    AdmissionHook admission_;
    Handler handler_;
    ClosedHandler closedHandler_;
    std::vector<PeerFrame> frames_;
    std::vector<PeerClose> closes_;
    std::map<int, std::shared_ptr<SessionBase>> sessions_;
    int opened_ = 0;
    int latest_ = 0;
    int pings_ = 0;
};

namespace {

// One connection, from the accepted socket to its end. The completion handlers of its operations
// hold a shared pointer to it, so it lives while one is pending and is destroyed when a step fails
// and starts no other. Before SessionOpened such an end is silent; afterwards it goes through End,
// which reports it once.
template <bool Secure>
class Session final : public SessionBase, public std::enable_shared_from_this<Session<Secure>> {
public:
    using Next = std::conditional_t<Secure, ssl::stream<PausableSocket>, PausableSocket>;
    using Ws = websocket::stream<Next>;

    Session(WebSocketPeer::Impl& peer, tcp::socket socket) : peer_(peer), ws_(MakeWs(peer, std::move(socket))) {}

    void Start() override {
        if constexpr (Secure) {
            ws_.next_layer().async_handshake(ssl::stream_base::server, [self = Self()](const beast::error_code& ec) {
                if (ec) return;
                self->ReadRequest();
            });
        } else {
            ReadRequest();
        }
    }

    void Enqueue(Outgoing item) override {
        // Once a close is queued nothing may follow it, so later frames are dropped, while those
        // queued earlier still go out.
        if (ended_ || closing_) return;
        if (item.kind == Outgoing::Kind::Close) closing_ = true;
        queue_.push_back(std::move(item));
        Pump();
    }

    void SetReading(bool reading) override { Lowest().SetPaused(!reading); }

    void Drop() override {
        // Cuts the connection without a close frame; frames still queued are lost. The order
        // matters: the read released below must find the socket closed.
        Lowest().close();
        Lowest().SetPaused(false);  // a held read fails and ends the session
    }

    void Shutdown() override {
        // Set first, so that operations failing because of the close report nothing.
        ended_ = true;
        Lowest().close();
        Lowest().DropWaiting();
    }

private:
    static Ws MakeWs(WebSocketPeer::Impl& peer, tcp::socket socket) {
        if constexpr (Secure) {
            return Ws(PausableSocket(std::move(socket)), *peer.tls_);
        } else {
            return Ws(PausableSocket(std::move(socket)));
        }
    }

    std::shared_ptr<Session> Self() { return this->shared_from_this(); }

    PausableSocket& Lowest() {
        // With TLS the socket lies one layer deeper, under the ssl stream.
        if constexpr (Secure) {
            return ws_.next_layer().next_layer();
        } else {
            return ws_.next_layer();
        }
    }

    void ReadRequest() {
        http::async_read(ws_.next_layer(), buffer_, request_, [self = Self()](const beast::error_code& ec, std::size_t) {
            if (ec) return;
            self->Upgrade();
        });
    }

    void Upgrade() {
        // A plain HTTP request gets the same 403 as a refused upgrade. The response is shared with
        // the write handler because it must live until the write is done.
        if (peer_.Admit() == PeerAdmission::RejectUpgrade || !websocket::is_upgrade(request_)) {
            auto response = std::make_shared<http::response<http::string_body>>(http::status::forbidden, request_.version());
            response->body() = "refused";
            response->prepare_payload();
            response->keep_alive(false);
            http::async_write(ws_.next_layer(), *response, [self = Self(), response](const beast::error_code&, std::size_t) {
                self->Lowest().close();
            });
            return;
        }
        // A longer message makes the read fail, which ends the session.
        ws_.read_message_max(peer_.options_.maxMessageBytes);
        // Sends each message as a single WebSocket frame.
        ws_.auto_fragment(false);
        // Captures a plain `this`: the callback is stored in ws_, so a shared pointer would make
        // the session keep itself alive.
        ws_.control_callback([this](websocket::frame_type kind, beast::string_view) {
            if (kind == websocket::frame_type::ping) peer_.PingSeen();
        });
        ws_.async_accept(request_, [self = Self()](const beast::error_code& ec) {
            if (ec) return;
            // Opening comes first, so that frames carry a connection number. It also closes a gap:
            // a concurrent SetReading either finds the session in the map or has already stored
            // the value that IsReading returns.
            self->peer_.SessionOpened(self);
            self->SetReading(self->peer_.IsReading());
            self->Read();
        });
    }

    void Read() {
        ws_.async_read(buffer_, [self = Self()](const beast::error_code& ec, std::size_t) { self->OnRead(ec); });
    }

    std::optional<PeerClose> ClientClose() const {
        const auto& r = ws_.reason();
        // A close frame without a code is reported as 1005, the protocol's number for "no status
        // received".
        return PeerClose{id, static_cast<std::uint16_t>(r.code == 0 ? 1005 : r.code),
                         std::string(r.reason.data(), r.reason.size())};
    }

    void End(std::optional<PeerClose> close) {
        // The read and our own close operation can both finish; the first to report wins.
        if (ended_) return;
        ended_ = true;
        peer_.SessionEnded(id, std::move(close));
    }

    void OnRead(const beast::error_code& ec) {
        if (ended_) return;
        if (ec) {
            // A client that fails the connection may close TCP before our answer goes out, so
            // a close frame read counts even when the read then ends in a socket error.
            if (ec == websocket::error::closed || ws_.reason().code != websocket::close_code::none) {
                End(ClientClose());
            } else if (!closeSent_) {
                // The connection broke without a close frame from either side, so there is no
                // PeerClose to record.
                End(std::nullopt);
            }  // else our own close operation ends the session
            return;
        }
        auto data = buffer_.cdata();
        auto* begin = static_cast<const std::uint8_t*>(data.data());
        Bytes bytes(begin, begin + data.size());
        // Beast appends to the buffer, so without this the next message would begin with the bytes
        // of this one.
        buffer_.clear();
        // Replies are queued before the next read starts, which keeps them in the order of the
        // frames. got_binary describes the message just read, so it is asked before that read too.
        for (auto& reply : peer_.FrameArrived(id, std::move(bytes), ws_.got_binary())) Enqueue(std::move(reply));
        Read();
    }

    void Pump() {
        // Beast allows one write at a time, so a running write leaves the queue alone and its
        // handler calls Pump again.
        if (writing_ || queue_.empty() || ended_) return;
        writing_ = true;
        // The item stays at the front until its write is done, because the write refers to its
        // bytes. Adding to the back of a deque does not move it.
        Outgoing& item = queue_.front();
        if (item.kind == Outgoing::Kind::Close) {
            websocket::close_reason reason(static_cast<websocket::close_code>(item.code), beast::string_view(item.reason));
            // Set before the close starts: a read that fails meanwhile without a client close
            // frame then leaves the ending to the handler below.
            closeSent_ = true;
            ws_.async_close(reason, [self = Self()](const beast::error_code& ec) {
                self->writing_ = false;
                self->queue_.clear();
                // After a complete closing handshake the client's own code and reason are
                // reported; a failed one counts as an end without a close frame.
                self->End(ec ? std::nullopt : self->ClientClose());
            });
            return;
        }
        ws_.binary(item.kind == Outgoing::Kind::Binary);
        ws_.async_write(net::buffer(item.bytes), [self = Self()](const beast::error_code& ec, std::size_t) {
            self->writing_ = false;
            // A failed write stops the queue; ending the session is left to the read.
            if (ec) return;
            self->queue_.pop_front();
            self->Pump();
        });
    }

    WebSocketPeer::Impl& peer_;
    Ws ws_;
    beast::flat_buffer buffer_;
    http::request<http::string_body> request_;
    std::deque<Outgoing> queue_;
    bool writing_ = false;
    bool closing_ = false;
    bool closeSent_ = false;
    bool ended_ = false;
};

}  // namespace

void WebSocketPeer::Impl::StartSession(tcp::socket socket) {
    std::shared_ptr<SessionBase> session;
    if (tls_) {
        session = std::make_shared<Session<true>>(*this, std::move(socket));
    } else {
        session = std::make_shared<Session<false>>(*this, std::move(socket));
    }
    // Drops entries of sessions already gone, so the list does not grow with every connection
    // made.
    std::erase_if(all_, [](const auto& weak) { return weak.expired(); });
    all_.push_back(session);
    // Runs after make_shared because Start needs shared_from_this, which does not work inside the
    // constructor.
    session->Start();
}

// ---------------------------------------------------------------- public side

WebSocketPeer::WebSocketPeer(WebSocketPeerOptions options) : impl_(std::make_shared<Impl>(std::move(options))) {
    impl_->StartThread();
}

WebSocketPeer::~WebSocketPeer() { Stop(); }

void WebSocketPeer::Stop() { impl_->Stop(); }

std::uint16_t WebSocketPeer::Port() const { return impl_->port_; }

std::string WebSocketPeer::Url(std::string_view path) const {
    std::string scheme = impl_->tls_ ? "wss" : "ws";
    return scheme + "://127.0.0.1:" + std::to_string(impl_->port_) + std::string(path);
}

void WebSocketPeer::SetEcho(bool echo) {
    std::lock_guard lock(impl_->mutex_);
    impl_->echo_ = echo;
}

void WebSocketPeer::SetHandler(Handler handler) {
    std::lock_guard lock(impl_->mutex_);
    // Counts from the next frame on; a frame being answered keeps the handler it copied.
    impl_->handler_ = std::move(handler);
}

void WebSocketPeer::SetClosedHandler(ClosedHandler handler) {
    std::lock_guard lock(impl_->mutex_);
    impl_->closedHandler_ = std::move(handler);
}

void WebSocketPeer::SetReading(bool reading) {
    std::vector<std::shared_ptr<SessionBase>> sessions;
    {
        std::lock_guard lock(impl_->mutex_);
        // The stored value is for sessions opened later; those already open are collected here and
        // told on the I/O thread.
        impl_->reading_ = reading;
        for (auto& [id, s] : impl_->sessions_) sessions.push_back(s);
    }
    // Waits until the sessions applied it, so that a ping sent next is surely held back.
    impl_->RunOnLoop([sessions, reading] {
        for (auto& s : sessions) s->SetReading(reading);
    });
}

void WebSocketPeer::SetAdmissionHook(AdmissionHook hook) {
    std::lock_guard lock(impl_->mutex_);
    impl_->admission_ = std::move(hook);
}

void WebSocketPeer::SetListening(bool listening) {
    // Waits for the switch, so on a normal return with false new connects are already refused.
    // Like SetReading, it must not be called on the I/O thread.
    impl_->RunOnLoop([impl = impl_.get(), listening] { impl->ApplyListening(listening); });
}

bool WebSocketPeer::Push(Bytes frame, int connection) {
    // `mutable` lets the bytes be moved out of the lambda, which runs once.
    return impl_->WithSession(connection, [frame = std::move(frame)](SessionBase& s) mutable {
        s.Enqueue(Outgoing{Outgoing::Kind::Binary, std::move(frame), 0, {}});
    });
}

bool WebSocketPeer::PushText(std::string text, int connection) {
    return impl_->WithSession(connection, [text = std::move(text)](SessionBase& s) {
        s.Enqueue(Outgoing{Outgoing::Kind::Text, Bytes(text.begin(), text.end()), 0, {}});
    });
}

bool WebSocketPeer::Close(std::uint16_t code, std::string reason, int connection) {
    return impl_->WithSession(connection, [code, reason = std::move(reason)](SessionBase& s) {
        s.Enqueue(Outgoing{Outgoing::Kind::Close, {}, code, reason});
    });
}

bool WebSocketPeer::Drop(int connection) {
    // Bypasses the send queue, unlike Close.
    return impl_->WithSession(connection, [](SessionBase& s) { s.Drop(); });
}

std::vector<PeerFrame> WebSocketPeer::Frames() const {
    std::lock_guard lock(impl_->mutex_);
    return impl_->frames_;
}

std::size_t WebSocketPeer::FrameCount() const {
    std::lock_guard lock(impl_->mutex_);
    return impl_->frames_.size();
}

int WebSocketPeer::ConnectionsOpened() const {
    std::lock_guard lock(impl_->mutex_);
    return impl_->opened_;
}

int WebSocketPeer::OpenConnections() const {
    std::lock_guard lock(impl_->mutex_);
    return static_cast<int>(impl_->sessions_.size());
}

int WebSocketPeer::PingsReceived() const {
    std::lock_guard lock(impl_->mutex_);
    return impl_->pings_;
}

std::vector<PeerClose> WebSocketPeer::ClientCloses() const {
    std::lock_guard lock(impl_->mutex_);
    return impl_->closes_;
}

bool WebSocketPeer::WaitForFrames(std::size_t count, std::chrono::milliseconds limit) const {
    // Counts recorded frames, so without the `record` option a count above 0 runs into the time
    // limit. The same holds for WaitForClientCloses.
    return impl_->Wait(limit, [&] { return impl_->frames_.size() >= count; });
}

bool WebSocketPeer::WaitForConnections(int opened, std::chrono::milliseconds limit) const {
    // opened_ does not go down, so connections that have ended still count.
    return impl_->Wait(limit, [&] { return impl_->opened_ >= opened; });
}

bool WebSocketPeer::WaitForOpenConnections(int open, std::chrono::milliseconds limit) const {
    // Asks for exactly `open` sessions, so it can also wait for connections to end, with 0 meaning
    // none left.
    return impl_->Wait(limit, [&] { return static_cast<int>(impl_->sessions_.size()) == open; });
}

bool WebSocketPeer::WaitForPings(int count, std::chrono::milliseconds limit) const {
    return impl_->Wait(limit, [&] { return impl_->pings_ >= count; });
}

bool WebSocketPeer::WaitForClientCloses(std::size_t count, std::chrono::milliseconds limit) const {
    return impl_->Wait(limit, [&] { return impl_->closes_.size() >= count; });
}

}  // namespace Corvel::Server
