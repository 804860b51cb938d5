/*
 * Exercises HttpClient against a local HttpHost that plays scripted replies and records the
 * requests it receives. Most tests script a path, make a call, then check both the response and
 * what the host saw. An empty request list is the proof that a call was refused before anything
 * was sent. Replies marked as held keep transfers open until they are released or cancelled, so
 * the concurrency tests do not depend on lucky timing. Parameterised suites cover statuses,
 * refused URLs and body caps.
 */
#include "platform/net/HttpClient.h"

#include "platform/runtime/EngineLog.h"
#include "platform/runtime/CancellationToken.h"
#include "tests/peers/HttpHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace Corvel {
namespace {

using namespace std::chrono_literals;
using Test::HttpHost;

// Liveness bound for waits on the client; never the subject of an assertion on speed.
constexpr auto WAIT_LIMIT = 10s;

// GoogleTest builds a new fixture for each test, so recorded requests and scripted replies do not
// carry over from one to the next.
class HttpClientTest : public ::testing::Test {
protected:
    HttpHost host;
    HttpClient client;
};

// Status and success are separate because a 404 or 500 is a completed transfer with error None,
// yet IsSuccess is false.
struct StatusCase {
    const char* name;
    HttpHost::Reply reply;
    int status;
    bool success;
};

// Shows the case name in failure output instead of the raw bytes of the struct.
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

HttpHost::Reply MakeReply(int status, std::string body, bool chunked = false) {
    HttpHost::Reply r;
    r.status = status;
    r.body = std::move(body);
    r.chunked = chunked;
    return r;
}

// Adds the parameter to the shared fixture, so each case also gets its own host and client.
class HttpClientStatus : public HttpClientTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(HttpClientStatus, CompletesWithTheStatusAndBody) {
    const StatusCase& c = GetParam();
    host.SetReply("/a/file", c.reply);
    const HttpResponse r = client.Get(host.Url("/a/file"));
    // Compared by name for readable output; the streamed errorText tells why a transfer failed.
    EXPECT_EQ(HttpErrorName(r.error), "None") << r.errorText;
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.IsSuccess(), c.success);
    EXPECT_EQ(r.BodyText(), c.reply.body);
    EXPECT_TRUE(r.errorText.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpClientStatus,
    ::testing::Values(StatusCase{"Ok", MakeReply(200, "hello"), 200, true},
                      StatusCase{"OkChunked", MakeReply(200, std::string(20000, 'c'), true), 200, true},
                      StatusCase{"NoContent", MakeReply(204, ""), 204, true},
                      StatusCase{"NotFound", MakeReply(404, "missing"), 404, false},
                      StatusCase{"ServerError", MakeReply(500, "boom"), 500, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpClientTest, UnscriptedPathIs404AndRequestIsRecorded) {
    const HttpResponse r = client.Get(host.Url("/b/version.json"));
    EXPECT_EQ(r.status, 404);
    ASSERT_EQ(host.RequestCount("/b/version.json"), 1u);
    EXPECT_EQ(host.Requests()[0].method, "GET");
}

TEST_F(HttpClientTest, ReturnsGzipBodyAsReceivedWithoutAskingForEncoding) {
    host.SetTable("a", "ChampTour", 3, R"({"list":[]})");
    const HttpResponse r = client.Get(host.Base("a") + "3_ChampTour.json.gz");
    ASSERT_TRUE(r.IsSuccess()) << r.errorText;
    EXPECT_EQ(r.BodyText(), HttpHost::GzipBytes(R"({"list":[]})"));
    // If the client asked for an encoding, curl would also decode the reply, and the body would no
    // longer equal the gzip bytes checked above.
    EXPECT_EQ(host.Requests().at(0).Header("Accept-Encoding"), "");
}

TEST_F(HttpClientTest, TimesOutAgainstASlowHost) {
    HttpHost::Reply slow = MakeReply(200, "late");
    slow.delay = 3s;  // the host is interrupted when the test ends
    host.SetReply("/slow", slow);
    HttpOptions options;
    // Far below the 3 s delay, so the time-out is reached well before the reply could arrive.
    options.timeout = 200ms;
    const HttpResponse r = client.Get(host.Url("/slow"), options);
    EXPECT_EQ(HttpErrorName(r.error), "Timeout");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.empty());
}

TEST_F(HttpClientTest, ClientTimeoutAppliesWhenOptionsHaveNone) {
    HttpHost::Reply slow = MakeReply(200, "late");
    slow.delay = 3s;
    host.SetReply("/slow", slow);
    // The call below passes default options, whose zero time-out makes Prepare use these 200 ms.
    const HttpClient shortClient(200ms);
    EXPECT_EQ(HttpErrorName(shortClient.Get(host.Url("/slow")).error), "Timeout");
}

TEST_F(HttpClientTest, CancellingAbortsARunningTransfer) {
    HttpHost::Reply held = MakeReply(200, "never");
    held.hold = true;
    host.SetReply("/held", held);
    CancellationSource cancel;
    HttpOptions options;
    options.cancel = cancel.Token();
    options.timeout = 60s;  // only the cancellation can end it within the wait below
    auto future = client.GetAsync(host.Url("/held"), options);
    // Waiting until the host has the request makes the cancellation hit a running transfer rather
    // than the check made before the start.
    ASSERT_TRUE(host.WaitForInFlight(1));
    cancel.Cancel();
    // A fatal assertion is needed here: without it a broken cancellation would leave get() blocked
    // until the 60 s time-out.
    ASSERT_EQ(future.wait_for(WAIT_LIMIT), std::future_status::ready);
    const HttpResponse r = future.get();
    EXPECT_EQ(HttpErrorName(r.error), "Cancelled");
    EXPECT_EQ(r.status, 0);
}

TEST_F(HttpClientTest, AlreadyCancelledTokenSendsNothing) {
    CancellationSource cancel;
    // Cancelled before the call, so Perform returns at its first token check and creates no curl
    // handle.
    cancel.Cancel();
    HttpOptions options;
    options.cancel = cancel.Token();
    EXPECT_EQ(HttpErrorName(client.Get(host.Url("/a/file"), options).error), "Cancelled");
    EXPECT_TRUE(host.Requests().empty());
}

class HttpClientInvalidUrl : public HttpClientTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(HttpClientInvalidUrl, IsRefusedBeforeConnecting) {
    std::string url = GetParam();
    // The port is known only at run time, so the cases carry the word PORT. With the real port
    // filled in, the address leads to a listening host, and an empty request list then means
    // refusal, not a failed connection.
    const auto at = url.find("PORT");
    if (at != std::string::npos) url.replace(at, 4, std::to_string(host.Port()));
    EXPECT_FALSE(HttpClient::IsValidUrl(url));
    const HttpResponse r = client.Get(url);
    EXPECT_EQ(HttpErrorName(r.error), "InvalidUrl");
    EXPECT_FALSE(r.errorText.empty());
    EXPECT_TRUE(host.Requests().empty());
}

// Covers empty and relative text, other schemes, an address with no scheme, a scheme with no host
// and a space in the path.
INSTANTIATE_TEST_SUITE_P(Cases, HttpClientInvalidUrl,
                         ::testing::Values("", "version.json", "/a/version.json", "ftp://127.0.0.1:PORT/a/file",
                                           "file:///etc/hostname", "127.0.0.1:PORT/a/file", "http://",
                                           "http://127.0.0.1:PORT/a file", "gopher://127.0.0.1:PORT/"));

// Validation only parses, so these hosts need not exist. The upper-case scheme passes because curl
// lowers it before the comparison.
TEST(HttpClientUrl, AcceptsAbsoluteHttpAndHttps) {
    for (const char* url : {"http://127.0.0.1:1/a/", "https://example.invalid/tables/version.json", "HTTP://h/x"}) {
        EXPECT_TRUE(HttpClient::IsValidUrl(url)) << url;
    }
}

// Sizes sit on both sides of the limit, since a body of exactly cap bytes must still be accepted.
struct CapCase {
    const char* name;
    std::size_t bodyBytes;
    bool chunked;  // without Content-Length the cap is met while receiving
    std::size_t cap;
    bool tooLarge;
};

void PrintTo(const CapCase& c, std::ostream* os) { *os << c.name; }

class HttpClientBodyCap : public HttpClientTest, public ::testing::WithParamInterface<CapCase> {};

TEST_P(HttpClientBodyCap, AbortsWhenTheBodyPassesTheCap) {
    const CapCase& c = GetParam();
    host.SetReply("/big", MakeReply(200, std::string(c.bodyBytes, 'z'), c.chunked));
    HttpOptions options;
    options.maxBodyBytes = c.cap;
    const HttpResponse r = client.Get(host.Url("/big"), options);
    if (c.tooLarge) {
        EXPECT_EQ(HttpErrorName(r.error), "BodyTooLarge");
        // Data received before the abort must not leak into the response.
        EXPECT_TRUE(r.body.empty());
    } else {
        EXPECT_EQ(HttpErrorName(r.error), "None") << r.errorText;
        EXPECT_EQ(r.body.size(), c.bodyBytes);
    }
}

// OverCapWithLength is one byte too long, 10001 against 10000, and can be refused from its
// announced length. OverCapChunked announces none, so the write callback has to stop it once a
// block would pass 10000.
INSTANTIATE_TEST_SUITE_P(Cases, HttpClientBodyCap,
                         ::testing::Values(CapCase{"ExactlyAtCap", 10000, false, 10000, false},
                                           CapCase{"OverCapWithLength", 10001, false, 10000, true},
                                           CapCase{"ExactlyAtCapChunked", 10000, true, 10000, false},
                                           CapCase{"OverCapChunked", 50000, true, 10000, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpClientTest, FollowsRedirectsWithinHttp) {
    host.SetFile("/b/file", "moved here");
    // One target is absolute and the other relative to the host, and they use separate paths; both
    // must end at /b/file, hence the count of 2 at the end.
    host.SetRedirect("/a/file", host.Url("/b/file"));
    host.SetRedirect("/a/relative", "/b/file", 301);
    for (const char* path : {"/a/file", "/a/relative"}) {
        const HttpResponse r = client.Get(host.Url(path));
        EXPECT_EQ(r.status, 200) << path << " " << r.errorText;
        EXPECT_EQ(r.BodyText(), "moved here");
    }
    EXPECT_EQ(host.RequestCount("/b/file"), 2u);
}

TEST_F(HttpClientTest, RefusesRedirectsOutsideHttp) {
    for (const char* target : {"file:///etc/hostname", "ftp://127.0.0.1/x"}) {
        host.SetRedirect("/a/file", target);
        const HttpResponse r = client.Get(host.Url("/a/file"));
        // The redirect itself was answered, but an outcome that ends at a refused target is an
        // error and not a 3xx response.
        EXPECT_EQ(HttpErrorName(r.error), "Transport") << target;
        // Refused by scheme, not merely failing to connect.
        const std::string scheme = std::string(target).substr(0, std::string(target).find(':'));
        // A failed connection would give Transport as well; finding the scheme in curl's message
        // tells the two apart.
        EXPECT_NE(r.errorText.find(scheme), std::string::npos) << r.errorText;
        EXPECT_TRUE(r.body.empty());
    }
}

TEST_F(HttpClientTest, StopsARedirectLoop) {
    host.SetRedirect("/loop", "/loop");
    const HttpResponse r = client.Get(host.Url("/loop"));
    EXPECT_EQ(HttpErrorName(r.error), "Transport");
    // The first request plus five followed redirects makes six requests before curl gives up.
    EXPECT_EQ(host.RequestCount("/loop"), static_cast<std::size_t>(HttpClient::MAX_REDIRECTS + 1));
}

TEST_F(HttpClientTest, ClosedPortIsATransportError) {
    // Built while the host is still running, so the URL names a port that was open and is closed
    // by the time of the call.
    const std::string url = host.Url("/a/file");
    host.Stop();
    const HttpResponse r = client.Get(url);
    EXPECT_EQ(HttpErrorName(r.error), "Transport");
    EXPECT_FALSE(r.errorText.empty());
}

TEST(HttpClientTls, RefusesAnUntrustedCertificate) {
    HttpHost tlsHost(HttpHost::Scheme::Https);
    tlsHost.SetFile("/a/file", "secret table");
    const HttpResponse r = HttpClient().Get(tlsHost.Url("/a/file"));
    EXPECT_EQ(HttpErrorName(r.error), "Transport");
    EXPECT_TRUE(r.body.empty());
    // The handshake fails before any HTTP data is sent, so the host records no request, and the
    // path and headers stay private.
    EXPECT_TRUE(tlsHost.Requests().empty());
}

TEST_F(HttpClientTest, PostJsonCarriesBodyBearerTokenAndContentType) {
    host.SetReply("/log", MakeReply(200, "ok"));
    const std::string json = R"({"connectionID":0,"list":[{"msg":"\u00e9"}]})";
    const HttpResponse r = client.PostJson(host.Url("/log"), json, "client-key-123");
    ASSERT_EQ(r.status, 200) << r.errorText;
    const auto seen = host.RequestsTo("/log");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, json);
    EXPECT_EQ(seen[0].Header("Authorization"), "Bearer client-key-123");
    EXPECT_EQ(seen[0].Header("Content-Type"), "application/json; charset=utf-8");
    // Curl may add "Expect: 100-continue" to a POST by itself; the empty Expect line set by the
    // client suppresses it.
    EXPECT_EQ(seen[0].Header("Expect"), "");
}

TEST_F(HttpClientTest, PostWithoutTokenSendsNoAuthorization) {
    host.SetReply("/log", MakeReply(500, ""));
    const HttpResponse r = client.PostJson(host.Url("/log"), "{}", "");
    // A 500 still arrives as a normal status, which shows that the request was really sent without
    // a token.
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(host.Requests().at(0).Header("Authorization"), "");
}

TEST_F(HttpClientTest, DefaultAndPerCallHeadersAreSent) {
    host.SetFile("/a/file", "x");
    // The 0 ms time-out selects the built-in default and does not mean that the call expires at
    // once.
    const HttpClient withDefaults(0ms, {{"Authorization", "Bearer k"}, {"X-One", "1"}});
    HttpOptions options;
    options.headers = {{"X-Two", "2"}};
    ASSERT_EQ(withDefaults.Get(host.Url("/a/file"), options).status, 200);
    const auto req = host.Requests().at(0);
    EXPECT_EQ(req.Header("Authorization"), "Bearer k");
    EXPECT_EQ(req.Header("X-One"), "1");
    EXPECT_EQ(req.Header("X-Two"), "2");
}

TEST_F(HttpClientTest, HeaderWithLineBreakIsRefusedAndTokenIsNeverLogged) {
    // Created before the call so that it can capture whatever the call logs.
    LogCapture log;
    const std::string token = "secret\r\nX-Injected: 1";
    const HttpResponse r = client.PostJson(host.Url("/log"), "{}", token);
    EXPECT_EQ(HttpErrorName(r.error), "InvalidHeader");
    EXPECT_TRUE(host.Requests().empty());
    // The message may name the Authorization header but must not repeat its value, which holds the
    // token.
    EXPECT_EQ(r.errorText.find("secret"), std::string::npos);
    EXPECT_FALSE(log.Contains("secret"));
}

TEST_F(HttpClientTest, CallbackFormAnswersOnAPoolThread) {
    host.SetFile("/a/file", "pooled");
    std::promise<std::pair<std::thread::id, HttpResponse>> done;
    // The callback gets the promise by reference, so the test has to wait for the result before
    // its locals go away.
    client.GetAsync(host.Url("/a/file"), {}, [&done](HttpResponse r) {
        done.set_value({std::this_thread::get_id(), std::move(r)});
    });
    auto future = done.get_future();
    ASSERT_EQ(future.wait_for(WAIT_LIMIT), std::future_status::ready);
    auto [thread, r] = future.get();
    // Had the callback run inside GetAsync, both ids would be equal.
    EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_EQ(r.BodyText(), "pooled");
}

TEST_F(HttpClientTest, ParallelRequestsAreRecordedInFlight) {
    HttpHost::Reply held = MakeReply(200, "done");
    // Held replies keep all four requests open together. If they were answered at once, early ones
    // could finish before later ones started, and the peak could be below 4.
    held.hold = true;
    host.SetReply("/held", held);
    std::vector<std::future<HttpResponse>> futures;
    for (int i = 0; i < 4; ++i) futures.push_back(client.GetAsync(host.Url("/held")));
    // Passes only if the shared pool can run four blocking transfers at the same time, as each one
    // occupies a pool thread until it ends.
    ASSERT_TRUE(host.WaitForInFlight(4));
    host.ReleaseHeld();
    for (auto& f : futures) {
        ASSERT_EQ(f.wait_for(WAIT_LIMIT), std::future_status::ready);
        EXPECT_EQ(f.get().BodyText(), "done");
    }
    EXPECT_EQ(host.PeakInFlight(), 4);
    EXPECT_EQ(host.InFlight(), 0);
}

TEST(HttpStatusNameTest, NamesKnownCodesAndNumbersOthers) {
    // 299 is in the success range but has no name, and 0 is the status of a failed transfer; both
    // must come back as plain numbers.
    const std::pair<int, const char*> rows[] = {
        {200, "OK"}, {404, "NotFound"}, {500, "InternalServerError"}, {503, "ServiceUnavailable"},
        {0, "0"}, {299, "299"},
    };
    for (const auto& [code, name] : rows) EXPECT_EQ(HttpStatusName(code), name) << code;
}

}  // namespace
}  // namespace Corvel
