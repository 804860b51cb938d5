#include "platform/sdk/FileRemoteConfig.h"
#include "platform/sdk/RecordingRemoteConfig.h"

#include "platform/engine/DataFolder.h"
#include "platform/engine/TempFolder.h"
#include "platform/runtime/EngineLog.h"
#include "platform/runtime/testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace Corvel::Sdk {
namespace {

using namespace std::chrono_literals;
using Corvel::Testing::WaitUntil;

// What one asynchronous answer delivered, and on which thread.
struct Answer {
    // The callbacks write the plain fields first and increment this last, so a test that has seen
    // the count may read thread and status.
    std::atomic<int> calls{0};
    std::atomic<bool> completed{false};
    std::thread::id thread;
    // Starts at a value the script does not use, so a matching status proves that the callback
    // delivered it.
    DependencyStatus status = DependencyStatus::UnavailableOther;
};

// Time moves only by Advance: the scripted 100ms pass in one step, without a real delay.
TEST(RecordingRemoteConfig, AnswersAsScriptedOnAWorkerAfterTheDelayOnItsClock) {
    auto clock = std::make_shared<ManualClock>();
    auto recorder = std::make_shared<Recorder>();
    RecordingRemoteConfig remote(recorder, clock);
    remote.ScriptCheck(DependencyStatus::UnavailableInvalid, 100ms);

    Answer check;
    remote.CheckAndFixDependencies([&](DependencyStatus status) {
        check.status = status;
        check.thread = std::this_thread::get_id();
        ++check.calls;
    });
    // Without this wait the zero count below could merely mean that the worker had not started
    // yet.
    ASSERT_TRUE(clock->WaitForSleepers(1));
    EXPECT_EQ(check.calls.load(), 0);
    // An answer whose deadline still lies ahead is pending but not due.
    EXPECT_EQ(remote.AnswersDue(), 0);

    clock->Advance(100ms);
    ASSERT_TRUE(WaitUntil([&] { return remote.Answers() == 1; }));
    EXPECT_EQ(check.calls.load(), 1);
    EXPECT_EQ(check.status, DependencyStatus::UnavailableInvalid);
    EXPECT_NE(check.thread, std::this_thread::get_id());
    EXPECT_EQ(remote.AnswersDue(), 0);
}

TEST(RecordingRemoteConfig, FetchedValuesReadOnlyOnceActivatedAndAFailedFetchKeepsThem) {
    auto clock = std::make_shared<ManualClock>();
    auto recorder = std::make_shared<Recorder>();
    RecordingRemoteConfig remote(recorder, clock);
    // The scripted outcomes are used up in order, one per Fetch: success, failure, then a faulted
    // task.
    remote.ScriptFetch(RecordingRemoteConfig::FetchOutcome::Success, {{"b", "fetched"}, {"c", "new"}});
    remote.ScriptFetch(RecordingRemoteConfig::FetchOutcome::Failure, {{"b", "lost"}});
    remote.ScriptFetch(RecordingRemoteConfig::FetchOutcome::Faulted);

    // Turns an asynchronous call into a synchronous one: it passes in a callback, waits for one
    // answer, checks that it came on another thread and returns the completed flag. The answer
    // lives on this stack frame, so the wait must precede the return.
    auto run = [&](auto call) {
        Answer answer;
        call([&](bool completed) {
            answer.completed = completed;
            answer.thread = std::this_thread::get_id();
            ++answer.calls;
        });
        EXPECT_TRUE(WaitUntil([&] { return answer.calls.load() == 1; }));
        EXPECT_NE(answer.thread, std::this_thread::get_id());
        return answer.completed.load();
    };
    std::atomic<int> defaultsDone{0};
    remote.SetDefaults({{"a", "default"}, {"b", "default"}}, [&] { ++defaultsDone; });
    // SetDefaults also answers from a worker, so the reads below have to wait for it.
    ASSERT_TRUE(WaitUntil([&] { return defaultsDone.load() == 1; }));

    EXPECT_TRUE(run([&](auto done) { remote.Fetch(0ms, done); }));
    EXPECT_EQ(remote.GetLastFetchStatus(), LastFetchStatus::Success);
    // The fetch has succeeded, but "fetched" stays invisible until the Activate that follows.
    EXPECT_EQ(remote.GetValue("b"), "default");
    EXPECT_TRUE(run([&](auto done) { remote.Activate(done); }));
    EXPECT_EQ(remote.GetValue("b"), "fetched");
    EXPECT_EQ(remote.GetValue("a"), "default");
    EXPECT_EQ(remote.GetValue("missing"), "");
    // "b" is both a default and an active value yet appears once; "a" comes from the defaults and
    // "c" from the fetch.
    EXPECT_EQ(remote.Keys(), (std::vector<std::string>{"a", "b", "c"}));

    // The callback still gets true: it reports that the task completed, while the last fetch
    // status tells whether values arrived.
    EXPECT_TRUE(run([&](auto done) { remote.Fetch(0ms, done); }));
    EXPECT_EQ(remote.GetLastFetchStatus(), LastFetchStatus::Failure);
    EXPECT_FALSE(run([&](auto done) { remote.Fetch(0ms, done); })) << "a faulted task does not complete";
    // The failed fetch's "lost" was not kept, so this activation leaves "b" as the first one set
    // it. The result is ignored because the value is what matters here.
    run([&](auto done) { remote.Activate(done); });
    EXPECT_EQ(remote.GetValue("b"), "fetched");

    remote.SetUserId("7");
    remote.LogEvent("ad_impression", {{"ad_format", std::string("Rewarded")}, {"n", std::int64_t{2}}});
    // Reads such as GetValue, Keys and GetLastFetchStatus are absent from the record. Text
    // parameters are quoted and numbers are not.
    EXPECT_EQ(remote.CallTexts(), (std::vector<std::string>{
                                      R"(remoteConfig.setDefaults({a: "default", b: "default"}))",
                                      "remoteConfig.fetch(0)",
                                      "remoteConfig.activate()",
                                      "remoteConfig.fetch(0)",
                                      "remoteConfig.fetch(0)",
                                      "remoteConfig.activate()",
                                      R"(remoteConfig.setUserId("7"))",
                                      R"(remoteConfig.logEvent(ad_impression, [ad_format="Rewarded", n=2]))",
                                  }));
}

// Covers an answer that is never due and one due after 5s; neither may arrive once Stop has run.
TEST(RecordingRemoteConfig, StopDropsTheAnswersStillWaiting) {
    auto clock = std::make_shared<ManualClock>();
    std::atomic<int> calls{0};
    {
        // The recorder is optional: null is passed because this test compares no call texts.
        RecordingRemoteConfig remote(nullptr, clock);
        remote.ScriptCheck(DependencyStatus::Available, RecordingRemoteConfig::NEVER);
        remote.ScriptFetch(RecordingRemoteConfig::FetchOutcome::Success, {}, 5s);
        remote.CheckAndFixDependencies([&](DependencyStatus) { ++calls; });
        remote.Fetch(0ms, [&](bool) { ++calls; });
        ASSERT_TRUE(clock->WaitForSleepers(1));
        remote.Stop();
    }
    // Moves past the 5s deadline after the object is gone, so an answer that had survived Stop
    // would raise the count.
    clock->Advance(10s);
    EXPECT_EQ(calls.load(), 0);
}

// ---- the program's stand-in

struct FileCase {
    const char* name;
    const char* content;  // nullptr: no file
    LastFetchStatus status;
    std::vector<std::pair<std::string, std::string>> values;  // after activation
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
// struct's raw bytes.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class FileRemoteConfigFetch : public ::testing::TestWithParam<FileCase> {};

// Runs one fetch and activation per case. "kept" appears in no file, so it must read as its
// default whether the fetch worked or not.
TEST_P(FileRemoteConfigFetch, ReadsTheFileAsTextValuesOrFailsAndKeepsTheDefaults) {
    const FileCase& c = GetParam();
    EngineLog::SetEcho(false);
    LogCapture log;
    TempFolder folder;
    // The null-content case writes nothing, so the fetch meets a missing file.
    if (c.content) folder.Put("remote.json", c.content);
    FileRemoteConfig remote(folder.Path() / "remote.json");

    std::atomic<int> done{0};
    remote.SetDefaults({{"kept", "default"}, {"text", "default"}}, [&] { ++done; });
    // Completed is expected to be true even for a missing or malformed file; the failure shows in
    // the status and the log.
    remote.Fetch(0ms, [&](bool completed) {
        EXPECT_TRUE(completed);
        ++done;
    });
    // Two answers are due, from SetDefaults and Fetch. Waiting for both makes their relative order
    // irrelevant.
    ASSERT_TRUE(WaitUntil([&] { return done.load() == 2; }));
    EXPECT_EQ(remote.GetLastFetchStatus(), c.status);
    // The flag is ignored because it depends on the case: after a failed fetch there is nothing to
    // activate.
    remote.Activate([&](bool) { ++done; });
    ASSERT_TRUE(WaitUntil([&] { return done.load() == 3; }));

    for (const auto& [key, value] : c.values) EXPECT_EQ(remote.GetValue(key), value) << key;
    EXPECT_EQ(remote.GetValue("kept"), "default");
    if (c.status == LastFetchStatus::Failure) {
        EXPECT_TRUE(log.Contains("[RemoteConfig] fetch failed: "));
    }
}

// A JSON string is stored without its quotes, while other values become compact JSON text: 14400
// gives "14400", null gives "null", and the nested object loses its spaces. Valid JSON that is not
// an object counts as a failure, like truncated text.
INSTANTIATE_TEST_SUITE_P(
    FileRemoteConfig, FileRemoteConfigFetch,
    ::testing::Values(
        FileCase{"Object",
                 R"({"text": "live", "count": 14400, "flag": true, "nested": {"a": [1, "x"]}, "none": null})",
                 LastFetchStatus::Success,
                 {{"text", "live"}, {"count", "14400"}, {"flag", "true"}, {"nested", R"({"a":[1,"x"]})"}, {"none", "null"}}},
        FileCase{"InvalidJson", R"({"text": "li)", LastFetchStatus::Failure, {{"text", "default"}}},
        FileCase{"NotAnObject", R"(["text", "live"])", LastFetchStatus::Failure, {{"text", "default"}}},
        FileCase{"Missing", nullptr, LastFetchStatus::Failure, {{"text", "default"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileRemoteConfig, TheSettingNamesTheFileElseTheLocalServersOneWhichIsAConfiguration) {
    ::unsetenv(FileRemoteConfig::FILE_VARIABLE);
    // With the variable unset, a setting inherited from the environment cannot redirect this half
    // of the test.
    const auto served = FileRemoteConfig::DefaultFile();
    EXPECT_EQ(served.filename(), "remote_config.json");
    auto file = DataFolder::ReadFile(served);
    // Stops here if the file is absent, since the parse below needs its bytes.
    ASSERT_EQ(file.status, FileStatus::Ok) << served;
    std::string error;
    auto values = FileRemoteConfig::ParseValues(std::string(file.bytes.begin(), file.bytes.end()), error);
    ASSERT_TRUE(values) << error;
    EXPECT_EQ(values->at("is_live"), "true");

    ::setenv(FileRemoteConfig::FILE_VARIABLE, "/tmp/elsewhere.json", 1);
    // Just the returned path is compared, so the named file need not exist.
    EXPECT_EQ(FileRemoteConfig::DefaultFile(), "/tmp/elsewhere.json");
    ::unsetenv(FileRemoteConfig::FILE_VARIABLE);
}

}  // namespace
}  // namespace Corvel::Sdk
