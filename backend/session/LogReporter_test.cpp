/*
 * Drives LogReporter against a test HTTP host and checks three things: what is uploaded, what
 * stays stored after a failure, and which lines are logged. The fixture replaces the singleton
 * before each test, and Send waits for the upload, so counts and requests can be read right after
 * it. The reporter also records engine log lines, its own included, so many checks use lower
 * bounds instead of exact counts. The parameterized fixture reuses the same setup for calls that
 * must be refused before any request goes out.
 */
#include "backend/session/LogReporter.h"

#include "platform/runtime/EngineLog.h"
#include "tests/peers/HttpHost.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace Corvel {
namespace {

using Test::HttpHost;

// Tests also search request bodies and log text for this value, so it must not occur there for any
// other reason.
constexpr const char* KEY = "client-key-123";

HttpHost::Reply Status(int status) {
    HttpHost::Reply reply;
    reply.status = status;
    reply.body = "{}";
    return reply;
}

// A fresh reporter for each test; bodies the host received are parsed as JSON.
class LogReporterTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineLog::SetEcho(false);
        // The destroy must come first: InitInstance keeps an existing instance, so records from an
        // earlier test would otherwise remain.
        LogReporter::DestroyInstance();
        LogReporter::InitInstance();
        reporter = LogReporter::Instance();
        host.SetReply("/log", Status(200));
    }
    void TearDown() override { LogReporter::DestroyInstance(); }

    // Waiting on the future means the upload has ended before a test looks at the host or at
    // Count.
    bool Send(const std::string& url) { return reporter->DoSendAsync(KEY, url).get(); }
    void Add(const std::string& message, std::size_t count = 1) {
        // Calls the handler directly, so the record does not pass through the engine log.
        for (std::size_t i = 0; i < count; ++i) reporter->OnLogMessageReceived(message, "", LogLevel::Log);
    }
    std::vector<nlohmann::json> Bodies() const {
        std::vector<nlohmann::json> bodies;
        // parse throws on malformed text, so a body that is not valid JSON fails the test here.
        for (const auto& request : host.RequestsTo("/log")) bodies.push_back(nlohmann::json::parse(request.body));
        return bodies;
    }

    HttpHost host;
    // Shared ownership keeps this reporter usable by the test even after DestroyInstance has
    // dropped the singleton.
    std::shared_ptr<LogReporter> reporter;
};

TEST_F(LogReporterTest, SendsPortionsOf200AndAFailedPortionKeepsEverything) {
    // 450 records make portions of 200, 200 and 50.
    Add("line", 450);
    // The first portion is accepted and the second fails; the records of the accepted one must
    // still be kept.
    host.SetReplies("/log", {Status(200), Status(500)});
    LogCapture log;
    EXPECT_FALSE(Send(host.Url("/log")));
    EXPECT_EQ(host.RequestCount("/log"), 2u);  // the third portion is not sent
    EXPECT_TRUE(log.Contains("[LogReporter] - Send result code = 500 InternalServerError"));
    EXPECT_GE(reporter->Count(), 450u);

    host.SetReply("/log", Status(200));
    EXPECT_TRUE(Send(host.Url("/log")));
    auto bodies = Bodies();
    // Two requests from the failed attempt plus three from the full retry, so indices 2 to 4 are
    // the retry.
    ASSERT_EQ(bodies.size(), 5u);
    EXPECT_EQ(bodies[2]["list"].size(), 200u);
    EXPECT_EQ(bodies[3]["list"].size(), 200u);
    EXPECT_GE(bodies[4]["list"].size(), 50u);  // and the reporter's own lines since
    for (const auto& request : host.RequestsTo("/log")) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.Header("Authorization"), std::string("Bearer ") + KEY);
        // The key travels in the header only, never in the uploaded text.
        EXPECT_EQ(request.body.find(KEY), std::string::npos);
    }
    EXPECT_LE(reporter->Count(), 1u);  // at most the result line written after the last portion
}

TEST_F(LogReporterTest, EmptyLogSendsNothingAndSucceeds) {
    LogCapture log;
    EXPECT_TRUE(Send(host.Url("/log")));
    EXPECT_EQ(host.RequestCount("/log"), 0u);
    // No request was made, so there is no HTTP status and the line reports 0.
    EXPECT_TRUE(log.Contains("[LogReporter] - Send result code = 0 0"));
}

TEST_F(LogReporterTest, EveryBodyIsValidJsonWhateverTheLogHolds) {
    // The explicit length 7 keeps the zero byte inside the first text (3 + 1 + 3 characters);
    // without it the string would end at "nul".
    const std::vector<std::string> messages = {
        std::string("nul\0end", 7), "bell\a vtab\v", "quote\" back\\ tab\t nl\n cr\r ff\f bs\b",
        "\x1f unit sep", "caf\xc3\xa9", "emoji \xf0\x9f\x98\x80", "\x7f del", "</script>{}[],:"};
    for (const auto& m : messages) Add(m);
    reporter->OnLogMessageReceived("broken \xff\xc3 utf8", "at frame \"1\"", LogLevel::Exception);
    ASSERT_TRUE(Send(host.Url("/log")));
    auto bodies = Bodies();
    ASSERT_EQ(bodies.size(), 1u);
    const auto& list = bodies[0]["list"];
    // The extra one is the exception record added after the loop; lines logged by the reporter
    // itself may follow it.
    ASSERT_GE(list.size(), messages.size() + 1);
    // Records are sent in the order they were added, so index i of the list belongs to message i.
    for (std::size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(list[i]["msg"].get<std::string>(), messages[i]) << i;
        EXPECT_EQ(list[i]["level"], "Log");
        EXPECT_TRUE(list[i]["time"].is_number_integer());
    }
    // 0xff is never valid in UTF-8, and 0xc3 needs a continuation byte but is followed by a space.
    // Each of the two bytes becomes one U+FFFD, written ef bf bd.
    EXPECT_EQ(list[messages.size()]["msg"].get<std::string>(), "broken \xef\xbf\xbd\xef\xbf\xbd utf8");
    EXPECT_EQ(list[messages.size()]["stack"].get<std::string>(), "at frame \"1\"");
    EXPECT_EQ(list[messages.size()]["level"], "Exception");
    // Without a communicator nobody is known.
    EXPECT_EQ(bodies[0]["connectionID"], 0);
    EXPECT_EQ(bodies[0]["userID"], 0);
    EXPECT_TRUE(bodies[0]["version"].is_string());
    EXPECT_TRUE(bodies[0]["platform"].is_string());
}

TEST(LogReporterEscape, WritesOnlyValidJsonEscapes) {
    EXPECT_EQ(LogReporter::Escape("q\" b\\ t\t \xc3\xa9"), "q\\\" b\\\\ t\\t \\u00e9");
    EXPECT_EQ(LogReporter::Escape(std::string("\0\a\v", 3)), "\\u0000\\u0007\\u000b");
    // U+1F600 lies above U+FFFF and needs a surrogate pair: less 0x10000 it is 0xF600, whose upper
    // ten bits 0x3D give d83d and lower ten bits 0x200 give de00.
    EXPECT_EQ(LogReporter::Escape("\xf0\x9f\x98\x80"), "\\ud83d\\ude00");
}

// The host's address is known only at run time, so a case marks it with nullptr; an empty url is
// different and is passed on as it is.
struct RefusedCase {
    const char* name;
    const char* key;
    const char* url;  // nullptr: the host's log path
    const char* line;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class LogReporterRefusedTest : public LogReporterTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(LogReporterRefusedTest, SendsNothingAndKeepsTheRecords) {
    const RefusedCase& c = GetParam();
    Add("kept");
    LogCapture log;
    EXPECT_FALSE(reporter->DoSendAsync(c.key, c.url ? c.url : host.Url("/log")).get());
    EXPECT_TRUE(log.Contains(c.line)) << log.All();
    EXPECT_EQ(log.All().find(KEY), std::string::npos);
    // Counts requests on every path, not just the log path.
    EXPECT_EQ(host.Requests().size(), 0u);
    EXPECT_GE(reporter->Count(), 1u);
}

// In the last case the text before "@" is user info and the real host is logs.example.com, so a
// check that looked only at the start of the address would take it for the local machine. The
// names become part of the test names and must stay unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogReporterRefusedTest,
    ::testing::Values(RefusedCase{"NoKey", "", nullptr, "[LogReporter] Invalid apiKey or url"},
                      RefusedCase{"NoUrl", KEY, "", "[LogReporter] Invalid apiKey or url"},
                      RefusedCase{"PlainHttpElsewhere", KEY, "http://logs.example.com/log",
                                  "[LogReporter] The client key is not sent over plain http to logs.example.com"},
                      RefusedCase{"PlainHttpUserInfoTrick", KEY, "http://127.0.0.1@logs.example.com:80/log",
                                  "[LogReporter] The client key is not sent over plain http to logs.example.com"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogReporterTest, ARedirectIsNotFollowedAndFailsTheUpload) {
    host.SetRedirect("/log", host.Url("/elsewhere"));
    // This target would answer 200, so following the redirect would make the upload look
    // successful.
    host.SetReply("/elsewhere", Status(200));
    Add("kept");
    EXPECT_FALSE(Send(host.Url("/log")));
    EXPECT_EQ(host.RequestCount("/elsewhere"), 0u);
    EXPECT_GE(reporter->Count(), 1u);
}

TEST(LogReporterInstance, WithoutAnInstanceSendAsyncWarnsAndFails) {
    EngineLog::SetEcho(false);
    // There is no fixture here, so an instance left from elsewhere has to be removed first.
    LogReporter::DestroyInstance();
    LogCapture log;
    EXPECT_FALSE(LogReporter::SendAsync().get());
    EXPECT_TRUE(log.Contains("[LogReporter] Instance not initialized"));
}

TEST_F(LogReporterTest, OneInstanceRecordsEachLineOnce) {
    // A second InitInstance must neither replace the reporter nor register it again; a double
    // registration would make the count below rise by 2.
    LogReporter::InitInstance();
    EXPECT_EQ(LogReporter::Instance(), reporter);
    const std::size_t before = reporter->Count();
    EngineLog::Log("once");
    EXPECT_EQ(reporter->Count(), before + 1);
}

TEST_F(LogReporterTest, TheStoredRecordsAreCappedOldestFirst) {
    LogCapture log;
    Add("old");
    // Together with "old" this is one record more than the cap, so "old" has to go and "new"
    // becomes the first entry.
    Add("new", LogReporter::MAX_RECORDS);
    EXPECT_LE(reporter->Count(), LogReporter::MAX_RECORDS);
    EXPECT_EQ(log.Count("oldest records"), 1u);
    const auto body = nlohmann::json::parse(reporter->GetPortionContent(0));
    EXPECT_EQ(body["list"][0]["msg"], "new");
}

}  // namespace
}  // namespace Corvel
