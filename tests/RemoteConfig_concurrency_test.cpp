// Remote configuration across its two threads: the service's worker applies fetched values and ends
// initialisation while the main thread reads the configuration and polls; the worker hands the
// callbacks over to the main thread and waits for them.

#include "game/app/FirebaseHelper.h"
#include "game/app/testing/RemoteConfigTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace Corvel::Testing {
namespace {

using namespace std::chrono_literals;

constexpr int KEY_COUNT = 300;

std::string Key(int i) { return "key_" + std::to_string(i); }

class RemoteConfigConcurrency : public RemoteConfigTest {};

TEST_F(RemoteConfigConcurrency, TheMainThreadReadsWhileTheWorkerAppliesAndTheCallbacksRunOnTheMainThread) {
    auto defaults = BrivoObject::Create();
    Sdk::RemoteConfigValues::Values fetched;
    for (int i = 0; i < KEY_COUNT; ++i) {
        defaults->Set(Key(i), "default");
        fetched[Key(i)] = "fetched";
    }
    remote_->ScriptFetch(Fetch::Success, fetched, 500ms);
    std::vector<CallbackRun> runs;
    FirebaseHelper::Init(*defaults, Recording(runs));
    AdvanceTo(0.4);

    // The answer comes with no frame running: the main thread keeps reading until the hand-over.
    world_.clock().Advance(200ms);
    int reads = 0;
    ASSERT_TRUE(Settle([&] {
        for (int i = 0; i < KEY_COUNT; i += 7) {
            const auto value = FirebaseHelper::GetConfigValue<std::string>(Key(i), "<none>");
            EXPECT_TRUE(value == "default" || value == "fetched") << value;
        }
        auto copy = FirebaseHelper::Config();
        EXPECT_EQ(copy->Count(), static_cast<std::size_t>(KEY_COUNT));
        ++reads;
        return !runs.empty();
    }));
    EXPECT_GT(reads, 0);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].thread, mainThread_);
    EXPECT_TRUE(runs[0].fetched);
    for (int i = 0; i < KEY_COUNT; ++i) EXPECT_EQ(FirebaseHelper::GetConfigValue<std::string>(Key(i), ""), "fetched");
}

TEST_F(RemoteConfigConcurrency, APollAndACompletionInTheSameInstantEndInitialisationOnceAndConsistently) {
    remote_->ScriptFetch(Fetch::Success, {{"k", "fetched"}}, 2000ms);
    std::vector<CallbackRun> initRuns, stopRuns;
    FirebaseHelper::Init(*BrivoObject::Create({{"k", "default"}}), Recording(initRuns));
    AdvanceTo(0.3);
    FirebaseHelper::StopFetching(Recording(stopRuns));
    AdvanceTo(2.0);
    ASSERT_FALSE(FirebaseHelper::Initialized());

    // One frame moves the clock past both the poll's cut and the fetch's answer.
    world_.RunFrame(Seconds(0.2));
    ASSERT_TRUE(Settle([&] { return !initRuns.empty() && !stopRuns.empty() && remote_->AnswersDue() == 0; }));
    AdvanceTo(3.0);

    const auto stats = FirebaseHelper::FetchStats();
    ASSERT_TRUE(stats);
    const std::string status = stats->SafeGetString("status", "");
    const bool inTime = status == FirebaseHelper::STATUS_FETCHED_IN_TIME;
    EXPECT_TRUE(inTime || status == FirebaseHelper::STATUS_NOT_FINISHED) << status;
    EXPECT_EQ(FirebaseHelper::Fetched(), inTime);
    EXPECT_EQ(FirebaseHelper::GetConfigValue<std::string>("k", ""), inTime ? "fetched" : "default");
    ASSERT_EQ(initRuns.size(), 1u);
    ASSERT_EQ(stopRuns.size(), 1u);
    EXPECT_EQ(initRuns[0].fetched, inTime);
    EXPECT_EQ(world_.log().Count("[FirebaseHelper] FinishInitialization - FETCHED") +
                  world_.log().Count("[FirebaseHelper] FinishInitialization - CANCELLED"),
              1u);
}

}  // namespace
}  // namespace Corvel::Testing
