// Lines logged from eight threads while an upload runs are all uploaded, each exactly once.

#include "backend/session/LogReporter.h"
#include "platform/runtime/EngineLog.h"
#include "tests/peers/HttpHost.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <thread>
#include <vector>

namespace Corvel {
namespace {

TEST(LogReporterConcurrency, LoggingFromEightThreadsDuringAnUploadLosesNothing) {
    EngineLog::SetEcho(false);
    // Starts from a new reporter, so lines held by an earlier one cannot reach this host.
    LogReporter::DestroyInstance();
    LogReporter::InitInstance();
    auto reporter = LogReporter::Instance();
    Corvel::Test::HttpHost host;
    Corvel::Test::HttpHost::Reply ok;
    ok.body = "{}";
    host.SetReply("/log", ok);
    for (int i = 0; i < 300; ++i) EngineLog::Log("before " + std::to_string(i));
    // At least 300, since other code may log lines of its own.
    ASSERT_GE(reporter->Count(), 300u);

    constexpr int THREADS = 8;
    constexpr int LINES = 250;
    // Started before the writers, so that their lines arrive while this upload may still be
    // running.
    auto upload = reporter->DoSendAsync("key", host.Url("/log"));
    std::vector<std::thread> writers;
    for (int t = 0; t < THREADS; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < LINES; ++i) EngineLog::Log("w" + std::to_string(t) + "-" + std::to_string(i));
        });
    for (auto& w : writers) w.join();
    EXPECT_TRUE(upload.get());
    // Sends what the first upload left behind. All writers have joined by then, so no line can
    // come too late for it.
    EXPECT_TRUE(reporter->DoSendAsync("key", host.Url("/log")).get());

    ASSERT_GE(host.RequestCount("/log"), 2u);
    // Counts each text over all requests. Looking up a missing text gives 0 and a line sent twice
    // gives 2, so comparing with 1 catches both loss and repetition.
    std::map<std::string, int> seen;
    for (const auto& request : host.RequestsTo("/log")) {
        const auto body = nlohmann::json::parse(request.body);
        for (const auto& record : body["list"]) ++seen[record["msg"].get<std::string>()];
    }
    for (int i = 0; i < 300; ++i) EXPECT_EQ(seen["before " + std::to_string(i)], 1);
    for (int t = 0; t < THREADS; ++t)
        for (int i = 0; i < LINES; ++i) EXPECT_EQ(seen["w" + std::to_string(t) + "-" + std::to_string(i)], 1);
    LogReporter::DestroyInstance();
}

}  // namespace
}  // namespace Corvel
