#pragma once
// A loopback HTTP host for tests: listens on 127.0.0.1 on an ephemeral port from construction
// until Stop() or destruction.
//
// It answers each path from a script: a fixed reply, or a queue of replies taken one per request
// (the last one repeats), each with a status, body, content type, an optional short delay and an
// optional hold (the request waits until ReleaseHeld() or Stop()). Unscripted paths answer 404.
// Paths are exact ("/a/version.json"); Base("a") gives the URL root "http://127.0.0.1:PORT/a/"
// so that one host can stand for several table hosts.
//
// Every request is recorded (method, path, headers, body, arrival time on the steady clock), and
// so is the peak number of requests in flight at once.
//
// Gzip helpers build their bytes with zlib directly, not with the client's codec, so that a
// mistake in that codec cannot hide on both sides.
//
// The Https form serves TLS with a fresh self-signed certificate for 127.0.0.1, which no client
// trusts: it shows that certificate checks are on.
//
// Threads: every member is safe from any thread; handlers run on the host's own threads.

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Corvel::Test {

class HttpHost {
public:
    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "application/octet-stream";
        std::chrono::milliseconds delay{0};  // real time before answering; keep it short
        bool hold = false;                   // wait for ReleaseHeld() before answering
        std::string location{};              // sent as "Location" when not empty
        bool chunked = false;                // send the body chunked, without a Content-Length
    };

    struct Request {
        std::string method;
        std::string path;
        std::multimap<std::string, std::string> headers;  // names in lower case
        std::string body;
        std::chrono::steady_clock::time_point arrival;

        // The first value of a header (name in any case), or "" when absent.
        std::string Header(std::string_view name) const;
    };

    enum class Scheme { Http, Https };

    explicit HttpHost(Scheme scheme = Scheme::Http);
    ~HttpHost();
    HttpHost(const HttpHost&) = delete;
    HttpHost& operator=(const HttpHost&) = delete;

    int Port() const;
    // "http://127.0.0.1:PORT" (or https)
    std::string Origin() const;
    // Origin() + path; path starts with "/".
    std::string Url(std::string_view path) const;
    // "http://127.0.0.1:PORT/<name>/"
    std::string Base(std::string_view name) const;

    void SetReply(const std::string& path, Reply reply);
    void SetReplies(const std::string& path, std::vector<Reply> replies);
    void SetFile(const std::string& path, std::string body,
                 std::string contentType = "application/octet-stream");
    void SetRedirect(const std::string& path, std::string location, int status = 302);
    // "/<base>/version.json" with the given JSON text.
    void SetVersionJson(std::string_view base, std::string json);
    // "/<base>/<version>_<name>.json.gz" holding the gzip form of jsonText.
    void SetTable(std::string_view base, std::string_view name, long long version, std::string_view jsonText);
    static std::string TablePath(std::string_view base, std::string_view name, long long version);
    void Clear(const std::string& path);
    // Requests to the path without the header "Authorization: Bearer <token>" are answered 401
    // (and recorded) without taking a scripted reply.
    void RequireBearer(const std::string& path, std::string token);

    // Lets every held request (and later ones) answer.
    void ReleaseHeld();
    // Makes later hold replies wait again.
    void HoldAgain();

    std::vector<Request> Requests() const;
    std::vector<Request> RequestsTo(std::string_view path) const;
    std::size_t RequestCount(std::string_view path) const;
    int InFlight() const;
    int PeakInFlight() const;
    // Wait in real time until at least n requests are in flight / have arrived. The host answers
    // up to 32 requests at once, so hold at most that many.
    bool WaitForInFlight(int n, std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
    bool WaitForRequests(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(5)) const;

    void Stop();

    // gzip of text, written with zlib directly.
    static std::string GzipBytes(std::string_view text);
    // Raw deflate (no header) at the fastest level, written with zlib directly.
    static std::string DeflateRawBytes(std::string_view data);
    // The first n bytes of data.
    static std::string Truncated(std::string_view data, std::size_t n);
    // data with the byte at index flipped (every bit).
    static std::string Corrupted(std::string_view data, std::size_t index);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Corvel::Test
