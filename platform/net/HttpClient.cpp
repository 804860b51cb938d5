/*
 * Performs blocking HTTP transfers with a private curl easy and multi handle for each one, and
 * offers the same transfer on the shared worker pool. Public calls build a request, Prepare merges
 * the client's defaults into it, and Perform validates it, sets up curl, drives the loop and turns
 * the outcome into an HttpResponse. Curl's write and progress callbacks reach the running transfer
 * through a Transfer on Perform's stack. Cancellation comes from another thread through a shared
 * WakeState, whose mutex guards the multi handle pointer. Perform relies on Prepare having
 * replaced a missing time-out or body cap.
 */
#include "platform/net/HttpClient.h"

#include "platform/runtime/EngineLog.h"
#include "platform/runtime/WorkerPool.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace Corvel {

namespace {

constexpr int POLL_SLICE_MS = 1000;  // upper bound of one wait; cancellation wakes it earlier
constexpr const char* ALLOWED_PROTOCOLS = "http,https";

// Transfers may start on several threads at once, and call_once lets one of them initialise curl
// while the others wait. If the initialisation throws, the flag stays unset and the next caller
// tries again.
void EnsureGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("curl_global_init failed");
    });
}

bool HasLineBreakOrNul(std::string_view text) {
    // The explicit length 3 keeps the NUL in the search set; a view built from the bare literal
    // would end before it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Leaves status at 0 and the body empty, which is what callers are promised for every error.
HttpResponse Failure(HttpError error, std::string text) {
    HttpResponse r;
    r.error = error;
    r.errorText = std::move(text);
    return r;
}

// Shared with the cancellation callback, which may still run on the cancelling thread after the
// transfer has unregistered it; so it holds the multi handle only while the transfer owns it.
struct WakeState {
    std::mutex mutex;
    // Read and cleared under the mutex; null tells a late callback that there is nothing left to
    // wake.
    CURLM* multi = nullptr;
    // Atomic because the transfer thread reads it without the mutex. It is set once and not
    // cleared again.
    std::atomic<bool> cancelled{false};
};

// Lives on Perform's stack and is touched only by curl callbacks, which run on the thread driving
// the transfer, so it needs no lock. The wake pointer does not own its target; Perform's
// shared_ptr keeps that alive.
struct Transfer {
    std::vector<std::uint8_t> body;
    std::size_t maxBody = 0;
    bool tooLarge = false;
    WakeState* wake = nullptr;
};

size_t OnWrite(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // body.size() never passes maxBody, so this subtraction cannot wrap, whereas adding n to the
    // size could. With a cap of 10000 and 9000 bytes held, a block of 1000 is stored and one of
    // 1001 aborts the transfer.
    if (n > t->maxBody - t->body.size()) {
        t->tooLarge = true;
        return 0;  // makes curl abort with a write error
    }
    t->body.insert(t->body.end(), reinterpret_cast<std::uint8_t*>(data), reinterpret_cast<std::uint8_t*>(data) + n);
    return n;
}

// A non-zero return makes curl end with CURLE_ABORTED_BY_CALLBACK, which MapCode reports as
// Cancelled. This catches a cancellation while curl_multi_perform is busy, between the loop's own
// checks.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->wake->cancelled.load() ? 1 : 0;
}

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct MultiDeleter {
    void operator()(CURLM* h) const { curl_multi_cleanup(h); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// The cap can be broken in two ways. Curl gives CURLE_FILESIZE_EXCEEDED when the announced length
// is already too large, and CURLE_WRITE_ERROR when OnWrite refuses a block, so the tooLarge flag
// is needed to tell that refusal from other write errors.
HttpError MapCode(CURLcode code, const Transfer& t) {
    switch (code) {
    case CURLE_OK: return HttpError::None;
    case CURLE_OPERATION_TIMEDOUT: return HttpError::Timeout;
    case CURLE_ABORTED_BY_CALLBACK: return HttpError::Cancelled;
    case CURLE_FILESIZE_EXCEEDED: return HttpError::BodyTooLarge;
    case CURLE_WRITE_ERROR: return t.tooLarge ? HttpError::BodyTooLarge : HttpError::Transport;
    case CURLE_URL_MALFORMAT: return HttpError::InvalidUrl;
    default: return HttpError::Transport;
    }
}

// The whole transfer on the calling thread. `request` carries every header and a resolved
// time-out and body cap.
HttpResponse Perform(const HttpRequest& request) {
    if (!HttpClient::IsValidUrl(request.url)) {
        return Failure(HttpError::InvalidUrl, "not an absolute http or https URL");
    }
    // Header lines are joined as name, colon and value, so a value such as "a\r\nX: 1" would reach
    // the server as two headers. A colon inside a name would likewise move the point where the
    // value starts.
    for (const auto& [name, value] : request.headers) {
        if (name.empty() || HasLineBreakOrNul(name) || HasLineBreakOrNul(value) ||
            name.find(':') != std::string::npos) {
            // The text gives the header's name but not its value, which may be a bearer token. A
            // name that itself holds a line break is replaced by the word "name".
            return Failure(HttpError::InvalidHeader, "malformed header " + (HasLineBreakOrNul(name) ? std::string("name") : name));
        }
    }
    const CancellationToken& token = request.options.cancel;
    // Comes after the checks above, so a malformed request is reported as such even when its token
    // is already cancelled.
    if (token.IsCancelled()) return Failure(HttpError::Cancelled, "cancelled before start");

    EnsureGlobalInit();
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi) return Failure(HttpError::Transport, "out of memory");

    std::unique_ptr<curl_slist, ListDeleter> headerList;
    auto addHeader = [&](const std::string& line) {
        // On failure curl_slist_append returns null and leaves the old list alone, so headerList
        // still owns it when bad_alloc is thrown. On success it returns the head of the list,
        // which is the same pointer once the list has an entry. Releasing before the reset
        // therefore matters: reset alone would free the list just extended.
        curl_slist* l = curl_slist_append(headerList.get(), line.c_str());
        if (!l) throw std::bad_alloc();
        headerList.release();
        headerList.reset(l);
    };
    for (const auto& [name, value] : request.headers) addHeader(name + ": " + value);
    addHeader("Expect:");  // no 100-continue round trip before a POST body

    // Shared with the cancellation callback by value, so the state outlives this function if the
    // callback is still running when it returns.
    auto wake = std::make_shared<WakeState>();
    Transfer transfer;
    transfer.maxBody = request.options.maxBodyBytes;
    transfer.wake = wake.get();
    // Curl writes here during the transfer, so it must live as long as the handle is in use. The
    // zero fill lets an empty first byte mean that curl left no description.
    char errorBuffer[CURL_ERROR_SIZE] = {};

    CURL* h = easy.get();
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    // Keeps curl from using signals for its time-outs, which would be unsuitable with transfers on
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
#if LIBCURL_VERSION_NUM >= 0x075500
    // Newer libcurl takes the schemes as text and older ones as a bit mask; both branches must
    // allow the same two. The redirect option is separate, so a Location header cannot lead to
    // another scheme.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, ALLOWED_PROTOCOLS);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, ALLOWED_PROTOCOLS);
#else
    curl_easy_setopt(h, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, request.options.followRedirects ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, HttpClient::MAX_REDIRECTS);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate match the host name; the option above checks only
    // the chain.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // The loopback is never reached through a proxy.
    curl_easy_setopt(h, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    // Curl reads 0 as no time limit, so this depends on Prepare having put a positive time-out in
    // place.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.options.timeout.count()));
    // The option is signed, so a cap above INT64_MAX is clamped rather than turned negative. It
    // helps only when the size is known in advance; OnWrite enforces the cap for bodies of
    // unannounced length.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(
        std::min<std::size_t>(request.options.maxBodyBytes, static_cast<std::size_t>(INT64_MAX))));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnWrite);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    // Curl skips the progress callback unless this is set to 0, and OnProgress would then not see
    // a cancellation.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headerList.get());
    if (request.method == HttpMethod::Post) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        // With an explicit size curl does not look for a terminating NUL, so a body containing NUL
        // bytes is sent whole.
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        // Curl keeps this pointer without copying the data; request must stay unchanged until the
        // transfer is over.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
    } else {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }

    curl_multi_add_handle(multi.get(), h);
    // No lock is needed yet, because the callback that shares wake is registered only in the next
    // statement.
    wake->multi = multi.get();
    CancelRegistration registration = token.OnCancel([wake] {
        // The flag is set before the wake-up, so the loop finds it when the poll returns.
        // curl_multi_wakeup is made to be called from another thread, and holding the mutex keeps
        // the handle from being detached and destroyed during the call.
        wake->cancelled = true;
        std::lock_guard lock(wake->mutex);
        if (wake->multi) curl_multi_wakeup(wake->multi);
    });

    CURLcode code = CURLE_OK;
    bool multiFailed = false;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            multiFailed = true;
            break;
        }
        // Tested before the cancelled flag, so a transfer that has just ended keeps its real
        // result even if a cancellation arrives at the same moment.
        if (running == 0) break;
        if (wake->cancelled) break;
        // Returns early on socket activity, a due curl timer or a wake-up. A wake-up sent just
        // before this call is not lost; it makes the poll return at once.
        if (curl_multi_poll(multi.get(), nullptr, 0, POLL_SLICE_MS, nullptr) != CURLM_OK) {
            multiFailed = true;
            break;
        }
        if (wake->cancelled) break;
    }
    int queued = 0;
    bool finished = false;
    // Curl queues a DONE message when a transfer ends by itself, in success or failure. After a
    // break for cancellation there may be none, and finished then stays false.
    while (CURLMsg* msg = curl_multi_info_read(multi.get(), &queued)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == h) {
            code = msg->data.result;
            finished = true;
        }
    }

    // The order matters: unregister, clear the pointer under the lock, then detach the easy
    // handle. Taking the lock waits for a callback inside curl_multi_wakeup, and one that arrives
    // later finds null, so the multi handle can be destroyed on return.
    registration.Reset();
    {
        std::lock_guard lock(wake->mutex);
        wake->multi = nullptr;
    }
    curl_multi_remove_handle(multi.get(), h);

    if (!finished) {
        if (wake->cancelled) return Failure(HttpError::Cancelled, "cancelled");
        if (multiFailed) return Failure(HttpError::Transport, "transfer loop failed");
        return Failure(HttpError::Transport, "transfer did not finish");
    }
    const HttpError error = MapCode(code, transfer);
    if (error != HttpError::None) {
        std::string text = errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(code));
        // Replaces curl's wording so that both ways of passing the cap give the same message.
        if (error == HttpError::BodyTooLarge) text = "body larger than " + std::to_string(transfer.maxBody) + " bytes";
        if (error == HttpError::Cancelled) text = "cancelled";
        return Failure(error, std::move(text));
    }
    HttpResponse response;
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    // The body is moved out only on success; bytes received before a failure are dropped with
    // transfer.
    response.body = std::move(transfer.body);
    return response;
}

template <class Fn>
void RunOnPool(Fn fn) {
    WorkerPool::Shared().Run(std::move(fn));
}

std::future<HttpResponse> StartAsync(HttpRequest prepared) {
    // std::promise can only be moved, so the shared_ptr keeps the lambda copyable. The future is
    // taken before the task is queued, and whatever Perform throws is passed on through it.
    auto promise = std::make_shared<std::promise<HttpResponse>>();
    auto future = promise->get_future();
    RunOnPool([promise, request = std::move(prepared)] {
        try {
            promise->set_value(Perform(request));
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });
    return future;
}

// The transfer and the callback have separate try blocks, so an exception from done is logged and
// does not lead to a second call. An exception from the transfer, such as bad_alloc, becomes a
// Transport response. With an empty done the transfer still runs and its result is dropped.
void StartAsync(HttpRequest prepared, std::function<void(HttpResponse)> done) {
    RunOnPool([done = std::move(done), request = std::move(prepared)] {
        HttpResponse response;
        try {
            response = Perform(request);
        } catch (const std::exception& e) {
            response = Failure(HttpError::Transport, e.what());
        }
        if (!done) return;
        try {
            done(std::move(response));
        } catch (const std::exception& e) {
            EngineLog::Exception(std::string("[HttpClient] completion callback threw: ") + e.what());
        } catch (...) {
            EngineLog::Exception("[HttpClient] completion callback threw");
        }
    });
}

}  // namespace

std::string_view HttpErrorName(HttpError error) {
    switch (error) {
    case HttpError::None: return "None";
    case HttpError::InvalidUrl: return "InvalidUrl";
    case HttpError::Transport: return "Transport";
    case HttpError::Timeout: return "Timeout";
    case HttpError::Cancelled: return "Cancelled";
    case HttpError::BodyTooLarge: return "BodyTooLarge";
    case HttpError::InvalidHeader: return "InvalidHeader";
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // about a missing case.
    return "Unknown";
}

std::string HttpStatusName(int status) {
    switch (status) {
    case 100: return "Continue";
    case 101: return "SwitchingProtocols";
    case 102: return "Processing";
    case 103: return "EarlyHints";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "NonAuthoritativeInformation";
    case 204: return "NoContent";
    case 205: return "ResetContent";
    case 206: return "PartialContent";
    case 207: return "MultiStatus";
    case 208: return "AlreadyReported";
    case 226: return "IMUsed";
    case 300: return "MultipleChoices";
    case 301: return "MovedPermanently";
    case 302: return "Found";
    case 303: return "SeeOther";
    case 304: return "NotModified";
    case 305: return "UseProxy";
    case 306: return "Unused";
    case 307: return "TemporaryRedirect";
    case 308: return "PermanentRedirect";
    case 400: return "BadRequest";
    case 401: return "Unauthorized";
    case 402: return "PaymentRequired";
    case 403: return "Forbidden";
    case 404: return "NotFound";
    case 405: return "MethodNotAllowed";
    case 406: return "NotAcceptable";
    case 407: return "ProxyAuthenticationRequired";
    case 408: return "RequestTimeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "LengthRequired";
    case 412: return "PreconditionFailed";
    case 413: return "RequestEntityTooLarge";
    case 414: return "RequestUriTooLong";
    case 415: return "UnsupportedMediaType";
    case 416: return "RequestedRangeNotSatisfiable";
    case 417: return "ExpectationFailed";
    case 421: return "MisdirectedRequest";
    case 422: return "UnprocessableEntity";
    case 423: return "Locked";
    case 424: return "FailedDependency";
    case 426: return "UpgradeRequired";
    case 428: return "PreconditionRequired";
    case 429: return "TooManyRequests";
    case 431: return "RequestHeaderFieldsTooLarge";
    case 451: return "UnavailableForLegalReasons";
    case 500: return "InternalServerError";
    case 501: return "NotImplemented";
    case 502: return "BadGateway";
    case 503: return "ServiceUnavailable";
    case 504: return "GatewayTimeout";
    case 505: return "HttpVersionNotSupported";
    case 506: return "VariantAlsoNegotiates";
    case 507: return "InsufficientStorage";
    case 508: return "LoopDetected";
    case 510: return "NotExtended";
    case 511: return "NetworkAuthenticationRequired";
    // Also covers status 0, which a failed response carries and which gives "0".
    default: return std::to_string(status);
    }
}

// Zero or negative settings are replaced here, so Prepare can copy these members as they are and
// still give curl a positive limit.
HttpClient::HttpClient(std::chrono::milliseconds timeout, HttpHeaders defaultHeaders, std::size_t maxBodyBytes)
    : timeout_(timeout.count() > 0 ? timeout : DEFAULT_TIMEOUT_MS),
      maxBodyBytes_(maxBodyBytes > 0 ? maxBodyBytes : DEFAULT_MAX_BODY_BYTES),
      defaultHeaders_(std::move(defaultHeaders)) {}

bool HttpClient::IsValidUrl(std::string_view url) {
    // A NUL would end the text early in c_str() below, so only the part before it would be
    // checked.
    if (url.empty() || url.find('\0') != std::string_view::npos) return false;
    EnsureGlobalInit();
    CURLU* u = curl_url();
    if (!u) return false;
    bool ok = false;
    const std::string text(url);
    if (curl_url_set(u, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK) {
        // Both start as null because the second get is skipped when the first fails, and curl_free
        // ignores null.
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
            const std::string_view s(scheme);
            ok = (s == "http" || s == "https") && host[0] != '\0';
        }
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(u);
    return ok;
}

// Joins the headers in the order client, options, request: defaults A, options B and request C
// give A, B, C. A name present in two lists stays in twice. The result holds copies of everything
// it needs, so an asynchronous transfer can outlive the client.
HttpRequest HttpClient::Prepare(HttpRequest request) const {
    HttpHeaders headers = defaultHeaders_;
    headers.insert(headers.end(), request.options.headers.begin(), request.options.headers.end());
    headers.insert(headers.end(), request.headers.begin(), request.headers.end());
    request.headers = std::move(headers);
    // These are now part of request.headers; emptying the list keeps them from being added again
    // if the request is prepared twice.
    request.options.headers.clear();
    if (request.options.timeout.count() <= 0) request.options.timeout = timeout_;
    if (request.options.maxBodyBytes == 0) request.options.maxBodyBytes = maxBodyBytes_;
    return request;
}

namespace {
HttpRequest MakeGet(std::string url, HttpOptions options) {
    HttpRequest r;
    r.url = std::move(url);
    r.options = std::move(options);
    return r;
}

HttpRequest MakePostJson(std::string url, std::string json, const std::string& bearerToken, HttpOptions options) {
    HttpRequest r;
    r.method = HttpMethod::Post;
    r.url = std::move(url);
    r.body = std::move(json);
    r.options = std::move(options);
    r.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
    if (!bearerToken.empty()) r.headers.emplace_back("Authorization", "Bearer " + bearerToken);
    return r;
}
}  // namespace

// Exceptions, for instance from a failed curl initialisation, reach the caller directly here,
// unlike in the asynchronous forms.
HttpResponse HttpClient::Send(HttpRequest request) const { return Perform(Prepare(std::move(request))); }

HttpResponse HttpClient::Get(const std::string& url, const HttpOptions& options) const {
    return Send(MakeGet(url, options));
}

HttpResponse HttpClient::PostJson(const std::string& url, std::string json, const std::string& bearerToken,
                                  const HttpOptions& options) const {
    return Send(MakePostJson(url, std::move(json), bearerToken, options));
}

std::future<HttpResponse> HttpClient::SendAsync(HttpRequest request) const {
    // Prepare runs on the calling thread, before the task is queued, so the pool thread does not
    // touch this client.
    return StartAsync(Prepare(std::move(request)));
}

void HttpClient::SendAsync(HttpRequest request, std::function<void(HttpResponse)> done) const {
    StartAsync(Prepare(std::move(request)), std::move(done));
}

std::future<HttpResponse> HttpClient::GetAsync(std::string url, HttpOptions options) const {
    return SendAsync(MakeGet(std::move(url), std::move(options)));
}

void HttpClient::GetAsync(std::string url, HttpOptions options, std::function<void(HttpResponse)> done) const {
    SendAsync(MakeGet(std::move(url), std::move(options)), std::move(done));
}

std::future<HttpResponse> HttpClient::PostJsonAsync(std::string url, std::string json, std::string bearerToken,
                                                    HttpOptions options) const {
    return SendAsync(MakePostJson(std::move(url), std::move(json), bearerToken, std::move(options)));
}

}  // namespace Corvel
