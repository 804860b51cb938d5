#pragma once
// HTTP GET and POST over libcurl.
//
// Contract:
// - Only absolute http:// and https:// URLs are accepted; anything else (relative, empty, another
//   scheme) fails with HttpError::InvalidUrl before any connection is made. Redirects are followed
//   (at most MAX_REDIRECTS) and only to http or https. TLS peers and host names are verified.
// - The body is returned as received: no content decoding (a .gz file stays gzip).
// - A response of any status is a completed transfer (error None); the caller judges the status.
// - Get/PostJson/Send block the calling thread until the transfer ends. The ...Async forms run
//   the same transfer on WorkerPool::Shared(): the future form is fulfilled there, and the
//   callback form calls the callback on that pool thread (never inside the Async call itself).
// - Cancelling the options' token aborts a running transfer promptly (HttpError::Cancelled);
//   a token already cancelled fails at once without connecting.
// - A client holds only its defaults and is immutable after construction, so one client may be
//   used from many threads at once; every transfer has its own connection state. A transfer in
//   flight does not depend on the client that started it.
// - Nothing here writes to the log (except an exception thrown by an async callback, logged
//   without request details); errorText carries curl's description, never a header value, so
//   bearer tokens stay out of every line a caller logs.

#include "platform/runtime/CancellationToken.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Corvel {

enum class HttpError {
    None,          // a response arrived (any status)
    InvalidUrl,    // not an absolute http(s) URL
    Transport,     // connection, name resolution, TLS, protocol or redirect failure
    Timeout,       // the time-out passed before the transfer ended
    Cancelled,     // the token was cancelled
    BodyTooLarge,  // the body passed maxBodyBytes
    InvalidHeader, // a header name or value holds a line break or NUL (would split the request)
};

std::string_view HttpErrorName(HttpError error);

// The name of a status code as the log shows it ("OK", "NotFound", "InternalServerError"); the
// decimal number for codes without a name.
std::string HttpStatusName(int status);

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
    HttpError error = HttpError::None;
    int status = 0;                   // 0 when no response arrived
    std::vector<std::uint8_t> body;   // empty on error
    std::string errorText;            // empty when error is None

    bool Completed() const { return error == HttpError::None; }
    bool IsSuccess() const { return error == HttpError::None && status >= 200 && status <= 299; }
    std::string BodyText() const { return std::string(body.begin(), body.end()); }
};

struct HttpOptions {
    CancellationToken cancel;
    // Whole transfer, connect included; zero or less means the client's default.
    std::chrono::milliseconds timeout{0};
    // Zero means the client's default.
    std::size_t maxBodyBytes = 0;
    // Sent after the client's default headers.
    HttpHeaders headers;
    // False: a redirect is not followed; its 3xx response is the result (for requests carrying
    // a secret that must reach no other address).
    bool followRedirects = true;
};

enum class HttpMethod { Get, Post };

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    std::string body;            // POST only
    HttpHeaders headers;         // on top of the client's default headers and options.headers
    HttpOptions options;
};

class HttpClient {
public:
    static constexpr std::chrono::milliseconds DEFAULT_TIMEOUT_MS{100000};
    static constexpr std::size_t DEFAULT_MAX_BODY_BYTES = 64u * 1024u * 1024u;
    static constexpr long MAX_REDIRECTS = 5;

    HttpClient() = default;
    // timeout and maxBodyBytes of zero keep the built-in defaults above.
    explicit HttpClient(std::chrono::milliseconds timeout, HttpHeaders defaultHeaders = {},
                        std::size_t maxBodyBytes = 0);

    HttpResponse Get(const std::string& url, const HttpOptions& options = {}) const;
    // POST of UTF-8 JSON text, "Content-Type: application/json; charset=utf-8", with
    // "Authorization: Bearer <token>" when bearerToken is not empty.
    HttpResponse PostJson(const std::string& url, std::string json, const std::string& bearerToken,
                          const HttpOptions& options = {}) const;
    HttpResponse Send(HttpRequest request) const;

    std::future<HttpResponse> GetAsync(std::string url, HttpOptions options = {}) const;
    void GetAsync(std::string url, HttpOptions options, std::function<void(HttpResponse)> done) const;
    std::future<HttpResponse> PostJsonAsync(std::string url, std::string json, std::string bearerToken,
                                            HttpOptions options = {}) const;
    std::future<HttpResponse> SendAsync(HttpRequest request) const;
    void SendAsync(HttpRequest request, std::function<void(HttpResponse)> done) const;

    // True for an absolute http:// or https:// URL with a host.
    static bool IsValidUrl(std::string_view url);

    std::chrono::milliseconds Timeout() const { return timeout_; }

private:
    HttpRequest Prepare(HttpRequest request) const;

    std::chrono::milliseconds timeout_ = DEFAULT_TIMEOUT_MS;
    std::size_t maxBodyBytes_ = DEFAULT_MAX_BODY_BYTES;
    HttpHeaders defaultHeaders_;
};

}  // namespace Corvel
