// The library was built with these switches; its header must see the same ones (pkg-config
// passes them, this keeps a target that forgets them from compiling a different layout).
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#ifndef CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#endif
#ifndef CPPHTTPLIB_BROTLI_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#endif

#include "tests/peers/HttpHost.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace Corvel::Test {

namespace {
constexpr int HOST_THREADS = 32;           // enough for every parallel-load test
constexpr int KEEP_ALIVE_TIMEOUT_S = 1;    // bounds how long Stop() waits for idle connections

// Goes through unsigned char because std::tolower is undefined for negative values, which a plain
// char can hold for bytes of 0x80 and up.
std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Compresses in a single deflate call: deflateBound sizes the output for the worst case, so
// Z_FINISH must end in Z_STREAM_END, and anything else throws. The sign and size of windowBits
// choose the wrapper around the data, as the two callers near the end show.
std::string Deflate(std::string_view data, int windowBits, int level) {
    z_stream zs{};
    if (deflateInit2(&zs, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
    std::string out(deflateBound(&zs, static_cast<uLong>(data.size())) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    // total_out has to be read before deflateEnd releases the stream state.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate");
    return out;
}
// Throwaway P-256 key and certificate for an HTTPS host, owned here and freed together.
struct SelfSigned {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    SelfSigned() {
        key = EVP_EC_gen("P-256");
        cert = X509_new();
        if (!key || !cert) throw std::runtime_error("HttpHost: cannot make a certificate");
        // X.509 versions count from zero, so 2 means v3.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from an hour ago, so a slightly slow clock still accepts it, until 24 hours from
        // now.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer equals subject, which makes it self-signed. All fields must be set before
        // X509_sign, since the signature covers them.
        X509_set_issuer_name(cert, name);
        X509_set_pubkey(cert, key);
        if (X509_sign(cert, key, EVP_sha256()) == 0) throw std::runtime_error("HttpHost: cannot sign a certificate");
    }
    ~SelfSigned() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    SelfSigned(const SelfSigned&) = delete;
    SelfSigned& operator=(const SelfSigned&) = delete;
};
}  // namespace

// Shared state between the test thread and the httplib workers. The test fills script and bearers,
// Handle reads them and appends to requests, and mutex guards all of these along with the counters
// and flags.
struct HttpHost::Impl {
    // Declaration order matters: owned is built from tls, and server refers to *owned. Destruction
    // runs in reverse, so the server goes before its key and certificate.
    std::unique_ptr<SelfSigned> tls;
    std::unique_ptr<httplib::Server> owned;
    httplib::Server& server;
    std::string scheme;

    explicit Impl(Scheme s)
        : tls(s == Scheme::Https ? std::make_unique<SelfSigned>() : nullptr),
          owned(tls ? std::make_unique<httplib::SSLServer>(tls->cert, tls->key) : std::make_unique<httplib::Server>()),
          server(*owned),
          scheme(s == Scheme::Https ? "https" : "http") {}

    std::thread thread;
    std::atomic<bool> loopEnded{false};
    int port = 0;

    mutable std::mutex mutex;
    // One condition variable serves held replies, delays and the WaitFor calls, each with its own
    // predicate, hence notify_all everywhere.
    mutable std::condition_variable changed;
    std::map<std::string, std::deque<Reply>> script;
    std::map<std::string, std::string> bearers;  // path -> the token it requires
    std::vector<Request> requests;
    int inFlight = 0;
    int peak = 0;
    bool released = false;
    bool stopping = false;

    // Runs on a worker thread for each GET or POST. It records the request, picks a reply under
    // the lock, waits there if told to, then builds the response without the lock.
    void Handle(const httplib::Request& req, httplib::Response& res) {
        Request record;
        record.method = req.method;
        record.path = req.path;
        // Names are stored in lower case so that Header() finds them however the client spelled
        // them.
        for (const auto& [k, v] : req.headers) record.headers.emplace(Lower(k), v);
        record.body = req.body;
        record.arrival = std::chrono::steady_clock::now();

        Reply reply;
        bool scripted = false;
        bool refused = false;
        {
            std::unique_lock lock(mutex);
            if (auto bearer = bearers.find(req.path); bearer != bearers.end()) {
                // A missing header reads as an empty string and is refused as well.
                refused = record.Header("authorization") != "Bearer " + bearer->second;
            }
            requests.push_back(std::move(record));
            ++inFlight;
            peak = std::max(peak, inFlight);
            auto it = script.find(req.path);
            // A refused request is recorded but uses up no scripted reply.
            if (!refused && it != script.end() && !it->second.empty()) {
                scripted = true;
                reply = it->second.front();
                // The last reply stays and repeats: with A, B scripted, four requests get A, B, B,
                // B.
                if (it->second.size() > 1) it->second.pop_front();
            }
            changed.notify_all();
            // Waiting gives up the mutex, so other requests can enter while this one still counts
            // as in flight. Stopping also ends the wait, or Stop() could never join.
            if (scripted && reply.hold) changed.wait(lock, [&] { return released || stopping; });
            if (scripted && reply.delay.count() > 0) {
                changed.wait_for(lock, reply.delay, [&] { return stopping; });
            }
            // Drops before the response is sent, so a count of zero doesn't mean the client has
            // its answer.
            --inFlight;
            changed.notify_all();
        }
        if (refused) {
            res.status = 401;
            res.set_content("unauthorized", "text/plain");
            return;
        }
        if (!scripted) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        res.status = reply.status;
        if (!reply.location.empty()) res.set_header("Location", reply.location);
        if (!reply.chunked) {
            res.set_content(reply.body, reply.contentType.c_str());
            return;
        }
        // The provider runs after Handle has returned, so the body is kept alive through a shared
        // pointer.
        auto body = std::make_shared<std::string>(std::move(reply.body));
        res.set_chunked_content_provider(reply.contentType, [body](size_t offset, httplib::DataSink& sink) {
            // A 10000-byte body goes out as 4096, 4096 and 1808 bytes; the call at offset 10000
            // then ends the stream. An empty body ends at once.
            if (offset < body->size()) {
                const size_t n = std::min<size_t>(4096, body->size() - offset);
                sink.write(body->data() + offset, n);
            } else {
                sink.done();
            }
            return true;
        });
    }
};

// An absent header and one with an empty value both give an empty string.
std::string HttpHost::Request::Header(std::string_view name) const {
    auto it = headers.find(Lower(name));
    return it == headers.end() ? std::string() : it->second;
}

HttpHost::HttpHost(Scheme scheme) : impl_(std::make_unique<Impl>(scheme)) {
    auto* impl = impl_.get();
    // httplib takes ownership of the pool. A held reply occupies its thread, so at most
    // HOST_THREADS requests can be in flight.
    impl->server.new_task_queue = [] { return new httplib::ThreadPool(HOST_THREADS); };
    impl->server.set_keep_alive_timeout(KEEP_ALIVE_TIMEOUT_S);
    auto handler = [impl](const httplib::Request& req, httplib::Response& res) { impl->Handle(req, res); };
    impl->server.Get(R"(/.*)", handler);
    impl->server.Post(R"(/.*)", handler);
    // The system picks a free port, known before the constructor returns, so URLs can be built
    // right away.
    impl->port = impl->server.bind_to_any_port("127.0.0.1");
    if (impl->port <= 0) throw std::runtime_error("HttpHost: cannot bind 127.0.0.1");
    // The socket listens from bind on, so requests made before the loop starts just queue.
    impl->thread = std::thread([impl] {
        impl->server.listen_after_bind();
        impl->loopEnded = true;
    });
}

HttpHost::~HttpHost() { Stop(); }

// Wakes held and delayed handlers first, then stops the loop and joins it. A second call finds no
// joinable thread, so the destructor may follow an explicit Stop().
void HttpHost::Stop() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
        impl_->changed.notify_all();
    }
    if (impl_->thread.joinable()) {
        // stop() before the loop has started would be lost; wait for it first.
        while (!impl_->server.is_running() && !impl_->loopEnded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        impl_->server.stop();
        impl_->thread.join();
    }
}

int HttpHost::Port() const { return impl_->port; }
std::string HttpHost::Origin() const { return impl_->scheme + "://127.0.0.1:" + std::to_string(impl_->port); }
std::string HttpHost::Url(std::string_view path) const { return Origin() + std::string(path); }
std::string HttpHost::Base(std::string_view name) const { return Origin() + "/" + std::string(name) + "/"; }

void HttpHost::SetReply(const std::string& path, Reply reply) { SetReplies(path, {std::move(reply)}); }

// Replaces whatever was scripted for the path. An empty list answers 404, while requests already
// waiting keep their own copy of the reply.
void HttpHost::SetReplies(const std::string& path, std::vector<Reply> replies) {
    std::lock_guard lock(impl_->mutex);
    impl_->script[path] = std::deque<Reply>(replies.begin(), replies.end());
}

void HttpHost::SetFile(const std::string& path, std::string body, std::string contentType) {
    Reply r;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    SetReply(path, std::move(r));
}

void HttpHost::SetRedirect(const std::string& path, std::string location, int status) {
    Reply r;
    r.status = status;
    r.location = std::move(location);
    r.contentType = "text/plain";
    SetReply(path, std::move(r));
}

void HttpHost::SetVersionJson(std::string_view base, std::string json) {
    SetFile("/" + std::string(base) + "/version.json", std::move(json), "application/json");
}

// For example, base "game", name "items" and version 7 give "/game/7_items.json.gz".
std::string HttpHost::TablePath(std::string_view base, std::string_view name, long long version) {
    return "/" + std::string(base) + "/" + std::to_string(version) + "_" + std::string(name) + ".json.gz";
}

// The gzip data is the body itself, with no Content-Encoding set, so the client has to decompress
// it.
void HttpHost::SetTable(std::string_view base, std::string_view name, long long version, std::string_view jsonText) {
    SetFile(TablePath(base, name, version), GzipBytes(jsonText), "application/gzip");
}

// The path answers 404 again, but a token set by RequireBearer still applies.
void HttpHost::Clear(const std::string& path) {
    std::lock_guard lock(impl_->mutex);
    impl_->script.erase(path);
}

void HttpHost::RequireBearer(const std::string& path, std::string token) {
    std::lock_guard lock(impl_->mutex);
    impl_->bearers[path] = std::move(token);
}

// The release lasts: later replies marked hold pass straight through until HoldAgain().
void HttpHost::ReleaseHeld() {
    std::lock_guard lock(impl_->mutex);
    impl_->released = true;
    impl_->changed.notify_all();
}

void HttpHost::HoldAgain() {
    std::lock_guard lock(impl_->mutex);
    impl_->released = false;
}

std::vector<HttpHost::Request> HttpHost::Requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

// Matches the exact path and includes requests answered with 401 or 404.
std::vector<HttpHost::Request> HttpHost::RequestsTo(std::string_view path) const {
    std::lock_guard lock(impl_->mutex);
    std::vector<Request> out;
    for (const auto& r : impl_->requests) {
        if (r.path == path) out.push_back(r);
    }
    return out;
}

std::size_t HttpHost::RequestCount(std::string_view path) const { return RequestsTo(path).size(); }

int HttpHost::InFlight() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->inFlight;
}

// The highest count since construction; nothing resets it.
int HttpHost::PeakInFlight() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->peak;
}

// Returns true at once if the count is already reached, false if the limit runs out first.
bool HttpHost::WaitForInFlight(int n, std::chrono::milliseconds limit) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, limit, [&] { return impl_->inFlight >= n; });
}

// Counts all requests since construction, not just those after this call.
bool HttpHost::WaitForRequests(std::size_t n, std::chrono::milliseconds limit) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, limit, [&] { return impl_->requests.size() >= n; });
}

// zlib reads 16 + 15 as a gzip wrapper around a 32 KB window.
std::string HttpHost::GzipBytes(std::string_view text) { return Deflate(text, 16 + 15, Z_DEFAULT_COMPRESSION); }

// A negative value means raw deflate, with no header or checksum.
std::string HttpHost::DeflateRawBytes(std::string_view data) { return Deflate(data, -15, Z_BEST_SPEED); }

std::string HttpHost::Truncated(std::string_view data, std::size_t n) {
    return std::string(data.substr(0, std::min(n, data.size())));
}

// Inverts all bits of one byte, so 0x1F becomes 0xE0 and the result always differs. An index past
// the end leaves the data unchanged.
std::string HttpHost::Corrupted(std::string_view data, std::size_t index) {
    std::string out(data);
    if (index < out.size()) out[index] = static_cast<char>(~static_cast<unsigned char>(out[index]));
    return out;
}

}  // namespace Corvel::Test
