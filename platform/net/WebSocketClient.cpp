// Beast stays inside this file: the header has no Boost type.
#include "platform/net/WebSocketClient.h"

#include "platform/runtime/EngineLog.h"
#include "platform/runtime/CancellationToken.h"

#include "platform/net/WebSocketLink.h"

#include <boost/asio/error.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/websocket/error.hpp>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace Corvel {

namespace {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace websocket = boost::beast::websocket;
using WebSocketLinks::Bytes;
using WebSocketLinks::ErrorCode;
using WebSocketLinks::Link;
using WebSocketLinks::ParsedUrl;

// Close reasons are limited by the 125-byte control frame payload (2 bytes go to the code).
constexpr std::size_t MAX_CLOSE_REASON_BYTES = 123;

// Returns nullopt and fills `error` when the URL is unusable. With the scheme WSS and the rest
// "[::1]:8443/a?b=1#c" it yields secure, host ::1 without brackets for the resolver, port 8443,
// target /a?b=1, and hostHeader [::1]:8443 with the brackets.
std::optional<ParsedUrl> ParseUrl(const std::string& url, std::string& error) {
    ParsedUrl out;
    auto schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) {
        error = "Invalid WebSocket URL: " + url;
        return std::nullopt;
    }
    std::string scheme = url.substr(0, schemeEnd);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    if (scheme == "wss") {
        out.secure = true;
    } else if (scheme != "ws") {
        error = "Unsupported WebSocket URL scheme: " + scheme;
        return std::nullopt;
    }
    std::string rest = url.substr(schemeEnd + 3);
    auto pathStart = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, pathStart);
    out.target = pathStart == std::string::npos ? "/" : rest.substr(pathStart);
    // A fragment is never sent to the server. For "h#top" the target starts as "#top", the erase
    // leaves it empty and the next line makes it "/"; "h?x=1" becomes "/?x=1".
    if (auto hash = out.target.find('#'); hash != std::string::npos) out.target.erase(hash);
    if (out.target.empty() || out.target[0] != '/') out.target.insert(out.target.begin(), '/');
    // User information in front of the host is not supported; without this test it would end up in
    // the host name and the Host header.
    if (authority.find('@') != std::string::npos) {
        error = "Invalid WebSocket URL: " + url;
        return std::nullopt;
    }
    std::string portText;
    if (!authority.empty() && authority[0] == '[') {
        auto close = authority.find(']');
        if (close == std::string::npos) {
            error = "Invalid WebSocket URL: " + url;
            return std::nullopt;
        }
        out.host = authority.substr(1, close - 1);
        std::string after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') {
                error = "Invalid WebSocket URL: " + url;
                return std::nullopt;
            }
            portText = after.substr(1);
        }
    } else {
        auto colon = authority.rfind(':');
        out.host = authority.substr(0, colon);
        if (colon != std::string::npos) portText = authority.substr(colon + 1);
    }
    if (out.host.empty()) {
        error = "Invalid WebSocket URL: " + url;
        return std::nullopt;
    }
    // A bare colon, as in "h:", leaves portText empty and so takes the default port.
    if (!portText.empty()) {
        // Checked before stoul, which would throw on letters or on a number too large for it.
        // Values such as 0 or 70000 pass this test and are turned down by the range check after
        // it.
        bool digits = portText.size() <= 5 && std::all_of(portText.begin(), portText.end(), [](unsigned char c) {
                          return std::isdigit(c);
                      });
        if (!digits || std::stoul(portText) == 0 || std::stoul(portText) > 65535) {
            error = "Invalid port in WebSocket URL: " + url;
            return std::nullopt;
        }
    }
    std::string defaultPort = out.secure ? "443" : "80";
    out.port = portText.empty() ? defaultPort : portText;
    out.hostHeader = authority;
    return out;
}

}  // namespace

// Calls from outside only check and change the state under mutex_, then post the work to ioc_. Its
// single thread owns the link, the queues and the flags around them, which is why those need no
// lock. That thread holds a shared_ptr to this object and so keeps it alive until run() returns. A
// further thread waits for pong deadlines and posts back to the I/O thread. A connection ends in
// Finish, unless a Dispose cuts it off before it opens or when the linger time is over.
class WebSocketClient::Impl final : public std::enable_shared_from_this<Impl>, public WebSocketLinks::LinkOwner {
public:
    Impl(std::string url, WebSocketClientOptions options)
        : url_(std::move(url)),
          options_(std::move(options)),
          clock_(options_.clock ? options_.clock : Clock::Default()),
          work_(net::make_work_guard(ioc_)),
          lingerTimer_(ioc_) {}

    ~Impl() { StopTimerThread(); }

    // Apart from the constructor because shared_from_this works only once a shared_ptr owns the
    // object.
    void StartThread() {
        std::lock_guard lock(mutex_);
        ioThread_ = std::thread([self = shared_from_this()] { self->ioc_.run(); });
        ioThreadId_ = ioThread_.get_id();
    }

    // ---- calls from any thread ----

    bool ConnectAsync() {
        {
            std::lock_guard lock(mutex_);
            // Only Idle may connect and no path leads back to Idle, so a client connects once. The
            // state changes before the post, so two racing calls cannot both start.
            if (disposed_ || state_ != State::Idle) return false;
            state_ = State::Connecting;
        }
        net::post(ioc_, [this] { DoConnect(); });
        return true;
    }

    void CloseAsync(std::uint16_t code, std::string reason) {
        {
            std::lock_guard lock(mutex_);
            // A client that is still Idle stays Idle. Moving to Closing right here makes Send
            // return false at once, before the I/O thread has looked at the close.
            if (disposed_ || (state_ != State::Connecting && state_ != State::Open)) return;
            state_ = State::Closing;
        }
        if (reason.size() > MAX_CLOSE_REASON_BYTES) reason.resize(MAX_CLOSE_REASON_BYTES);
        net::post(ioc_, [this, code, reason = std::move(reason)] { DoClose(code, reason); });
    }

    bool Send(std::shared_ptr<Bytes> message) {
        {
            std::lock_guard lock(mutex_);
            // True means accepted, not sent: a connection that fails later drops what is still
            // queued. Posted work runs in order on one thread, so messages from one caller keep
            // their order.
            if (disposed_ || state_ != State::Open) return false;
        }
        net::post(ioc_, [this, message = std::move(message)]() mutable { DoSend(std::move(message)); });
        return true;
    }

    void Ping(PingCallback callback) {
        {
            std::lock_guard lock(mutex_);
            // After Dispose the callback is dropped without a call. If the link is merely not
            // open, DoPing answers it with false.
            if (disposed_) return;
        }
        net::post(ioc_, [this, callback = std::move(callback)]() mutable { DoPing(std::move(callback)); });
    }

    template <class H>
    void SetHandler(H Impl::*member, H handler) {
        // Deliver copies the handler under the same lock, so it can be replaced while the old one
        // is running; the change applies from the next event.
        std::lock_guard lock(mutex_);
        this->*member = std::move(handler);
    }

    State GetState() const {
        std::lock_guard lock(mutex_);
        return state_;
    }

    Timings GetTimings() const {
        std::lock_guard lock(mutex_);
        return timings_;
    }

    // When the call that does the work returns on another thread, no callback is running and none
    // will start: disposed_ holds back new ones and the wait outlasts the current one. On the I/O
    // thread that wait and the join would be for itself and never end, so both are left out.
    void Dispose() {
        bool onIoThread;
        {
            std::unique_lock lock(mutex_);
            if (disposed_) return;
            disposed_ = true;
            onIoThread = std::this_thread::get_id() == ioThreadId_;
            if (!onIoThread) callbackDone_.wait(lock, [this] { return !inCallback_; });
        }
        net::post(ioc_, [this] { BeginShutdown(); });
        if (onIoThread) {
            // Called from our own callback: the thread ends by itself and drops the last reference.
            ioThread_.detach();
            return;
        }
        if (ioThread_.joinable()) ioThread_.join();
        // The detached case leaves this to ~Impl, which must join the timer thread because that
        // thread uses this object through a bare pointer.
        StopTimerThread();
    }

    // ---- I/O thread ----

    void DoConnect() {
        std::string error;
        // A bad URL shows up only here, after ConnectAsync has returned true, so the caller learns
        // of it through onError_ and then onClose_.
        auto parsed = ParseUrl(url_, error);
        if (!parsed) {
            Finish(CLOSE_ABNORMAL, error, error);
            return;
        }
        parsed_ = *parsed;
        if (parsed_.secure) {
            if (!MakeTlsContext(error)) {
                Finish(CLOSE_ABNORMAL, error, error);
                return;
            }
        }
        link_ = MakeLink();
        link_->Connect();
    }

    bool MakeTlsContext(std::string& error) {
        tls_.emplace(ssl::context::tls_client);
        ErrorCode ec;
        tls_->set_verify_mode(ssl::verify_peer, ec);
        // Each step runs only while ec is clear, so the first failure is the one reported. The
        // default trust paths are used only when neither caFile nor caPath is set; giving either
        // one replaces them.
        if (!ec && !options_.caFile.empty()) tls_->load_verify_file(options_.caFile, ec);
        if (!ec && !options_.caPath.empty()) tls_->add_verify_path(options_.caPath, ec);
        if (!ec && options_.caFile.empty() && options_.caPath.empty()) tls_->set_default_verify_paths(ec);
        if (ec) {
            error = "TLS setup failed: " + ec.message();
            return false;
        }
        return true;
    }

    std::unique_ptr<Link> MakeLink() {
        if (parsed_.secure) return WebSocketLinks::MakeTlsLink(*this, parsed_, options_, *tls_);
        return WebSocketLinks::MakePlainLink(*this, parsed_, options_);
    }

    // ---- the link's reports, on the I/O thread ----

    net::io_context& Io() override { return ioc_; }

    void OnConnectFailed(const char* step, const ErrorCode& ec) override {
        if (finished_) return;
        std::string text = std::string(step) + " failed: " + ec.message();
        Finish(CLOSE_ABNORMAL, text, text);
    }

    void OnOpened(const Timings& timings) override {
        if (finished_) return;
        // linkOpen_ follows the handshake, while state_ is what callers see. After an early
        // CloseAsync the link is open here although state_ is already Closing, and then onOpen_ is
        // not called.
        linkOpen_ = true;
        bool deliver;
        {
            std::lock_guard lock(mutex_);
            timings_ = timings;
            deliver = state_ == State::Connecting;
            if (deliver) state_ = State::Open;
        }
        // A CloseAsync that raced the opening is already queued behind us and closes cleanly.
        if (deliver) Deliver(&Impl::onOpen_, true);
        if (!finished_) link_->Read();
    }

    void OnRead(const ErrorCode& ec, Bytes message) override {
        if (finished_) return;
        if (!ec) {
            // The next read starts after the handler returns, so messages arrive one at a time and
            // in order. A slow handler also holds up writes, pings and the close, which share this
            // thread. While Closing, messages are dropped but reading goes on.
            Deliver(&Impl::onMessage_, true, std::move(message));
            if (!finished_) link_->Read();
            return;
        }
        if (ec == websocket::error::closed) {
            FinishWithPeerReason();
            return;
        }
        if (closeStarted_ && ec == net::error::operation_aborted) return;  // the close completes it
        // The code that onClose_ will get; read errors other than the two below, such as a lost
        // connection, keep CLOSE_ABNORMAL.
        std::uint16_t code = CLOSE_ABNORMAL;
        if (ec == websocket::error::message_too_big) {
            code = CLOSE_TOO_BIG;
        } else if (ec == websocket::condition::protocol_violation) {
            code = CLOSE_PROTOCOL_ERROR;
        }
        std::string text = "Read failed: " + ec.message();
        Finish(code, text, text);
    }

    void DoSend(std::shared_ptr<Bytes> message) {
        // closeWanted_ is deliberately absent from this test: a message that gets here after the
        // close request but before the close frame is still sent.
        if (finished_ || closeStarted_) return;
        writeQueue_.push_back(std::move(message));
        PumpWrites();
    }

    // One write at a time, as Beast requires. With A and B queued and a close wanted, A goes out,
    // OnWritten removes it and pumps B, and the pump after B finds the queue empty and starts the
    // close.
    void PumpWrites() {
        if (writing_ || finished_ || closeStarted_) return;
        if (writeQueue_.empty()) {
            if (closeWanted_) StartClose();
            return;
        }
        writing_ = true;
        link_->Write(writeQueue_.front());
    }

    void OnWritten(const ErrorCode& ec) override {
        writing_ = false;
        // Has to come before the pop: Finish has cleared writeQueue_, and pop_front on an empty
        // deque is undefined.
        if (finished_) return;
        if (ec) {
            std::string text = "Send failed: " + ec.message();
            Finish(CLOSE_ABNORMAL, text, text);
            return;
        }
        writeQueue_.pop_front();
        PumpWrites();
    }

    void DoClose(std::uint16_t code, const std::string& reason) {
        if (finished_) return;
        // Before the upgrade there is no way to send a close frame, so the attempt is cut off. The
        // empty error text means that onClose_ runs but onError_ does not.
        if (!linkOpen_) {
            if (link_) link_->Abort();
            Finish(CLOSE_ABNORMAL, "Closed before the connection opened", {});
            return;
        }
        // The first request wins; a later one cannot change the code or the reason.
        if (closeWanted_) return;
        closeWanted_ = std::make_pair(code, reason);
        FailPendingPings();
        // Starts the close at once if nothing is being written; otherwise OnWritten gets there
        // when the queue is empty.
        PumpWrites();
    }

    void StartClose() {
        // From here on DoSend, PumpWrites and PumpPings do nothing, since no data may follow a
        // close frame.
        closeStarted_ = true;
        link_->WriteClose(closeWanted_->first, closeWanted_->second);
    }

    void OnClosed(const ErrorCode& ec) override {
        if (finished_) return;
        if (ec) {
            std::string text = "Close failed: " + ec.message();
            Finish(CLOSE_ABNORMAL, text, text);
            return;
        }
        FinishWithPeerReason();
    }

    void FinishWithPeerReason() {
        auto [code, reason] = link_->PeerReason();
        if (code == 0) code = CLOSE_NO_STATUS;
        Finish(code, reason, {});
    }

    void DoPing(PingCallback callback) {
        if (!linkOpen_ || finished_ || closeWanted_) {
            DeliverPing(callback, false);
            return;
        }
        // The ping must be in pendingPings_ before PumpPings runs, which skips ids that are not
        // pending. The limit counts from this request, not from the moment the ping is written. It
        // is the same for each ping, so the deque is ordered by deadline, as ExpirePings needs.
        std::uint64_t id = ++pingSequence_;
        auto deadline = clock_->Now() + PONG_TIMEOUT_MS;
        pendingPings_.push_back(PendingPing{id, deadline, std::move(callback)});
        pingQueue_.push_back(id);
        PumpPings();
        ArmTimer(deadline);
    }

    // Only the writing is serial: the next ping goes out as soon as the previous one is written,
    // so several can be waiting for their pongs together.
    void PumpPings() {
        if (pingWriting_ || finished_ || closeStarted_) return;
        while (!pingQueue_.empty()) {
            std::uint64_t id = pingQueue_.front();
            pingQueue_.pop_front();
            if (!IsPending(id)) continue;  // expired before it could go out
            pingWriting_ = true;
            pingInFlight_ = id;
            link_->WritePing(std::to_string(id));
            return;
        }
    }

    void OnPingWritten(const ErrorCode& ec) override {
        pingWriting_ = false;
        if (finished_) return;
        // Only the ping that failed to go out is settled. Older ones have already been written and
        // may still be answered.
        if (ec) ResolvePings(pingInFlight_, false, false);
        PumpPings();
    }

    // A pong answers its own ping and every older one: the link was alive when it was sent.
    void OnPong(const std::string& payload) override {
        if (finished_) return;
        // With 3, 4 and 5 pending, the payload "4" settles 3 and 4 with true and leaves 5 waiting.
        // A late or unknown payload matches nothing and is ignored. The return is needed because
        // ResolvePings erases from the deque being walked.
        for (const auto& ping : pendingPings_) {
            if (std::to_string(ping.id) == payload) {
                ResolvePings(ping.id, true, true);
                return;
            }
        }
    }

    void ExpirePings() {
        if (finished_) return;
        auto now = clock_->Now();
        // The wake-up may be stale because its ping was answered long ago; then nothing is removed
        // here and only the next deadline is armed.
        while (!pendingPings_.empty() && pendingPings_.front().deadline <= now) {
            PendingPing ping = std::move(pendingPings_.front());
            pendingPings_.pop_front();
            DeliverPing(ping.callback, false);
        }
        if (!pendingPings_.empty()) ArmTimer(pendingPings_.front().deadline);
    }

    // disposed_ is already set, so nothing below reaches a handler. Without an open link the loop
    // stops at once. An open one first sends its queued messages and a close frame, and has
    // CLOSE_LINGER_MS for that. Finish stops the loop earlier if the close completes, because
    // disposing_ is set.
    void BeginShutdown() {
        disposing_ = true;
        if (finished_ || !link_) {
            StopLoop();
            return;
        }
        if (!linkOpen_) {
            finished_ = true;
            StopLoop();
            return;
        }
        if (!closeWanted_) DoClose(CLOSE_NORMAL, {});
        lingerTimer_.expires_after(CLOSE_LINGER_MS);
        lingerTimer_.async_wait([this](const ErrorCode& ec) {
            if (!ec) StopLoop();
        });
    }

    // ---- internals ----

    struct PendingPing {
        std::uint64_t id;
        Clock::TimePoint deadline;
        PingCallback callback;
    };

    bool IsPending(std::uint64_t id) const {
        return std::any_of(pendingPings_.begin(), pendingPings_.end(), [id](const auto& p) { return p.id == id; });
    }

    // Resolves the ping `id` (and, when `andOlder`, every ping queued before it).
    void ResolvePings(std::uint64_t id, bool result, bool andOlder) {
        // Callbacks are gathered first and run after the walk, so user code never runs while
        // pendingPings_ is half changed.
        std::vector<PingCallback> done;
        for (auto it = pendingPings_.begin(); it != pendingPings_.end();) {
            if (it->id == id || (andOlder && it->id < id)) {
                done.push_back(std::move(it->callback));
                it = pendingPings_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& cb : done) DeliverPing(cb, result);
    }

    void FailPendingPings() {
        auto pings = std::move(pendingPings_);
        // A moved-from deque has no guaranteed content, so it is emptied explicitly. Clearing
        // pingQueue_ keeps unsent pings from going out.
        pendingPings_.clear();
        pingQueue_.clear();
        for (auto& ping : pings) DeliverPing(ping.callback, false);
    }

    // The one exit for failures and clean closes. finished_ goes up first because Abort makes
    // pending operations fail, and their late reports must be ignored; this also limits onClose_
    // to one call. state_ is Closed before any handler runs, so a handler that asks sees the final
    // state. Pending pings get false, then onError_ runs if there is an error text, and onClose_
    // comes last.
    void Finish(std::uint16_t code, const std::string& reason, const std::string& errorText) {
        if (finished_) return;
        finished_ = true;
        linkOpen_ = false;
        writeQueue_.clear();
        if (link_) link_->Abort();
        {
            std::lock_guard lock(mutex_);
            state_ = State::Closed;
        }
        FailPendingPings();
        if (!errorText.empty()) Deliver(&Impl::onError_, false, errorText);
        Deliver(&Impl::onClose_, false, code, reason);
        if (disposing_) StopLoop();
    }

    // stop() makes run() return without running the handlers still queued, and the I/O thread then
    // lets go of its reference to this object.
    void StopLoop() {
        if (link_) link_->Abort();
        lingerTimer_.cancel();
        work_.reset();
        ioc_.stop();
    }

    // Runs a handler outside the lock, unless the client is disposed (or, for open and message
    // events, no longer open).
    template <class H, class... A>
    void Deliver(H Impl::*member, bool onlyWhileOpen, A&&... args) {
        H handler;
        {
            std::lock_guard lock(mutex_);
            if (disposed_ || (onlyWhileOpen && state_ != State::Open)) return;
            handler = this->*member;
            if (!handler) return;
            // Set under the same lock as the test of disposed_: Dispose either comes first and
            // prevents the call, or sees inCallback_ and waits for it.
            inCallback_ = true;
        }
        // The lock is released by now, because a handler may call Send, CloseAsync or Dispose,
        // which take mutex_ themselves.
        Guarded([&] { handler(std::forward<A>(args)...); });
        EndCallback();
    }

    void DeliverPing(PingCallback& callback, bool result) {
        if (!callback) return;
        {
            std::lock_guard lock(mutex_);
            // Unlike Deliver, there is no test of the state: a ping cut short by a close still has
            // to get its false.
            if (disposed_) return;
            inCallback_ = true;
        }
        Guarded([&] { callback(result); });
        EndCallback();
    }

    template <class F>
    void Guarded(F&& call) {
        // An exception that got past this point would leave the thread function and end the
        // process.
        try {
            call();
        } catch (const std::exception& e) {
            EngineLog::Exception(std::string("[WebSocketClient] callback threw: ") + e.what());
        } catch (...) {
            EngineLog::Exception("[WebSocketClient] callback threw an unknown exception");
        }
    }

    void EndCallback() {
        std::lock_guard lock(mutex_);
        inCallback_ = false;
        callbackDone_.notify_all();
    }

    // The pong limit runs on the options' clock, which may be a manual one, so it is waited on a
    // thread of its own rather than on an Asio timer.
    void ArmTimer(Clock::TimePoint deadline) {
        std::lock_guard lock(timerMutex_);
        if (timerStopping_) return;
        // Keeps the earliest deadline that TimerLoop has not picked up yet.
        if (!timerDeadline_ || deadline < *timerDeadline_) timerDeadline_ = deadline;
        // The thread starts with the first ping, so a client that never pings does without it.
        if (!timerThread_.joinable()) timerThread_ = std::thread([this] { TimerLoop(); });
        timerChanged_.notify_all();
    }

    void TimerLoop() {
        std::unique_lock lock(timerMutex_);
        while (!timerStopping_) {
            if (!timerDeadline_) {
                timerChanged_.wait(lock);
                continue;
            }
            auto deadline = *timerDeadline_;
            // Taking the deadline out makes room for the next one. With pings due at 10 and 12,
            // the loop sleeps until 10 while 12 is stored, then takes 12. A newer deadline does
            // not shorten a sleep under way, which works because later pings are due later.
            timerDeadline_.reset();
            // Unlocked for the sleep, or ArmTimer would block the I/O thread for as long as it
            // lasts.
            lock.unlock();
            bool reached = clock_->SleepUntil(deadline, timerStop_.Token());
            lock.lock();
            if (!reached) break;
            // pendingPings_ belongs to the I/O thread, so the expiry is done there and not here.
            net::post(ioc_, [this] { ExpirePings(); });
        }
    }

    void StopTimerThread() {
        {
            // Two waits have to be ended: the notify reaches a loop that has no deadline, and the
            // cancel reaches one inside SleepUntil. Dispose may call this before ~Impl does; the
            // second call finds nothing left to join.
            std::lock_guard lock(timerMutex_);
            timerStopping_ = true;
            timerChanged_.notify_all();
        }
        timerStop_.Cancel();
        if (timerThread_.joinable() && timerThread_.get_id() != std::this_thread::get_id()) timerThread_.join();
    }

    // Declared first so that it is destroyed last, after every I/O object that uses it.
    net::io_context ioc_;
    const std::string url_;
    const WebSocketClientOptions options_;
    const std::shared_ptr<Clock> clock_;

    // Shared with callers, under mutex_.
    mutable std::mutex mutex_;
    std::condition_variable callbackDone_;
    State state_ = State::Idle;
    bool disposed_ = false;
    bool inCallback_ = false;
    Timings timings_;
    OpenHandler onOpen_;
    MessageHandler onMessage_;
    CloseHandler onClose_;
    ErrorHandler onError_;
    std::thread ioThread_;
    std::thread::id ioThreadId_;

    // I/O thread only.
    net::executor_work_guard<net::io_context::executor_type> work_;
    net::steady_timer lingerTimer_;
    ParsedUrl parsed_;
    // Declared before link_, so the context is destroyed after the link that was built on it.
    std::optional<ssl::context> tls_;
    std::unique_ptr<Link> link_;
    bool linkOpen_ = false;
    bool finished_ = false;
    bool disposing_ = false;
    // While writing_ is true, the front message is the one being written.
    std::deque<std::shared_ptr<Bytes>> writeQueue_;
    bool writing_ = false;
    // Set when a close is requested. closeStarted_ follows once writeQueue_ has drained and the
    // close frame is handed to the link.
    std::optional<std::pair<std::uint16_t, std::string>> closeWanted_;
    bool closeStarted_ = false;
    std::deque<PendingPing> pendingPings_;
    std::deque<std::uint64_t> pingQueue_;
    std::uint64_t pingSequence_ = 0;
    std::uint64_t pingInFlight_ = 0;
    bool pingWriting_ = false;

    // Pong limit thread, under timerMutex_.
    std::mutex timerMutex_;
    std::condition_variable timerChanged_;
    std::optional<Clock::TimePoint> timerDeadline_;
    bool timerStopping_ = false;
    CancellationSource timerStop_;
    std::thread timerThread_;
};

WebSocketClient::WebSocketClient(std::string url, WebSocketClientOptions options)
    : url_(url), impl_(std::make_shared<Impl>(std::move(url), std::move(options))) {
    // From here on the thread idles in run(), held there by work_, until a call posts something.
    impl_->StartThread();
}

// With an open link this can wait up to the linger time for the I/O thread to end; inside a
// callback it does not wait.
WebSocketClient::~WebSocketClient() { Dispose(); }

void WebSocketClient::SetOnOpen(OpenHandler handler) { impl_->SetHandler(&Impl::onOpen_, std::move(handler)); }
void WebSocketClient::SetOnMessage(MessageHandler handler) { impl_->SetHandler(&Impl::onMessage_, std::move(handler)); }
void WebSocketClient::SetOnClose(CloseHandler handler) { impl_->SetHandler(&Impl::onClose_, std::move(handler)); }
void WebSocketClient::SetOnError(ErrorHandler handler) { impl_->SetHandler(&Impl::onError_, std::move(handler)); }

bool WebSocketClient::ConnectAsync() { return impl_->ConnectAsync(); }

void WebSocketClient::CloseAsync(std::uint16_t code, std::string reason) { impl_->CloseAsync(code, std::move(reason)); }

bool WebSocketClient::Send(std::span<const std::uint8_t> bytes) {
    // Copies the bytes, so the caller may reuse its buffer at once; the vector overload moves them
    // instead.
    return impl_->Send(std::make_shared<Bytes>(bytes.begin(), bytes.end()));
}

bool WebSocketClient::Send(std::vector<std::uint8_t> bytes) { return impl_->Send(std::make_shared<Bytes>(std::move(bytes))); }

void WebSocketClient::Ping(PingCallback callback) { impl_->Ping(std::move(callback)); }

// False from the moment CloseAsync is accepted, although queued messages may still be going out.
bool WebSocketClient::IsOpen() const { return impl_->GetState() == State::Open; }

WebSocketClient::State WebSocketClient::GetState() const { return impl_->GetState(); }

WebSocketClient::Timings WebSocketClient::GetTimings() const { return impl_->GetTimings(); }

void WebSocketClient::Dispose() { impl_->Dispose(); }

}  // namespace Corvel
