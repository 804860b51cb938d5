/*
 * Fetches from a test HttpHost and checks on which thread, when and with what result the answers
 * arrive. The fixture binds its own dispatcher to the test's thread; a test calls Get and then
 * pumps that dispatcher until the callback has filled an optional. One parameterised test covers
 * plain responses and errors, another test the reduced result of EngineHttpGet.
 */
#include "platform/host/MainThreadHttp.h"

#include "platform/runtime/testing/WaitUntil.h"
#include "tests/peers/HttpHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace Corvel {
namespace {

using namespace std::chrono_literals;
using Test::HttpHost;

class MainThreadHttpTest : public ::testing::Test {
protected:
    void SetUp() override { dispatcher.BindToCurrentThread(); }

    // Pumps the main thread until the answer came (bounded in real time for liveness only).
    void PumpUntil(const std::optional<HttpResponse>& answer) {
        Testing::WaitUntil([&] { return answer.has_value(); }, 10s, [this] { dispatcher.Pump(); });
    }

    HttpHost host;
    // Requests hold a pointer to this dispatcher, which dies with the fixture, so the tests wait
    // for their answers before they end.
    Dispatcher dispatcher;
};

// One request and its expected outcome. A 404 is a completed answer without an error, while a
// failed transfer has status 0.
struct Answer {
    const char* name;
    std::string path;  // relative to the host, or a full URL when it has no leading slash
    std::chrono::milliseconds timeout;
    HttpError error;
    int status;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of its raw bytes.
void PrintTo(const Answer& c, std::ostream* os) { *os << c.name; }

class MainThreadHttpAnswer : public MainThreadHttpTest, public ::testing::WithParamInterface<Answer> {};

TEST_P(MainThreadHttpAnswer, ArrivesInPumpOnTheMainThread) {
    const Answer& c = GetParam();
    host.SetFile("/a/strings.json", R"({"hello":"world"})");
    HttpHost::Reply slow;
    // Far longer than the 200 ms timeout used with this path, so the timeout comes first even on a
    // slow machine.
    slow.delay = 3s;
    host.SetReply("/a/slow", slow);

    std::optional<HttpResponse> answer;
    std::thread::id answeredOn;
    // The path "strings.json" has no leading slash and reaches the client unchanged, which makes
    // it the invalid URL case.
    const std::string url = c.path.starts_with("/") ? host.Url(c.path) : c.path;
    MainThreadHttp(dispatcher).Get(url, c.timeout, [&](const HttpResponse& r) {
        answeredOn = std::this_thread::get_id();
        answer = r;
    });
    // This cannot race with a fast transfer: the callback runs inside Pump, and nothing has pumped
    // yet.
    EXPECT_FALSE(answer.has_value()) << "answered inside Get";
    PumpUntil(answer);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
    // Compared by name so that a failure shows words.
    EXPECT_EQ(HttpErrorName(answer->error), HttpErrorName(c.error)) << answer->errorText;
    EXPECT_EQ(answer->status, c.status);
}

// The last argument turns the case's name into the test's suffix; GoogleTest accepts only letters,
// digits and underscores there.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainThreadHttpAnswer,
    ::testing::Values(Answer{"Ok", "/a/strings.json", 5000ms, HttpError::None, 200},
                      Answer{"NotFound", "/a/missing.json", 5000ms, HttpError::None, 404},
                      Answer{"Timeout", "/a/slow", 200ms, HttpError::Timeout, 0},
                      Answer{"InvalidUrl", "strings.json", 5000ms, HttpError::InvalidUrl, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainThreadHttpTest, EngineGetGivesTheBodyOrTheTimeoutOnTheMainThread) {
    host.SetFile("/a/strings.json", R"({"hello":"world"})");
    HttpHost::Reply slow;
    slow.delay = 3s;
    host.SetReply("/a/slow", slow);

    EngineHttpGet http(dispatcher);
    // Separate results, because both requests are in flight together and may finish in either
    // order.
    std::optional<HttpGetResult> ok, late;
    http.Get(host.Url("/a/strings.json"), 5000ms, [&](const HttpGetResult& r) { ok = r; });
    http.Get(host.Url("/a/slow"), 200ms, [&](const HttpGetResult& r) { late = r; });
    Testing::WaitUntil([&] { return ok && late; }, 10s, [this] { dispatcher.Pump(); });
    ASSERT_TRUE(ok && late);
    EXPECT_TRUE(ok->IsSuccess());
    EXPECT_EQ(ok->BodyText(), R"({"hello":"world"})");
    EXPECT_EQ(late->error, "timeout");
    EXPECT_FALSE(late->Completed());
}

}  // namespace
}  // namespace Corvel
