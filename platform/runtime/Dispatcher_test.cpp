/*
 * Exercises the dispatcher with the test's own thread as main thread and std::async workers as
 * callers. Time comes from a manual clock, so delayed tasks need no real waiting. Where a worker
 * calls RunSync and a pump or shutdown must find it waiting, the test first polls PendingCount
 * until the call is queued; this fixes the order of events between the two threads.
 */
#include "platform/runtime/Dispatcher.h"

#include "platform/runtime/testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Corvel::Testing::WaitUntil;

class DispatcherTest : public ::testing::Test {
protected:
    std::shared_ptr<Corvel::ManualClock> clock = std::make_shared<Corvel::ManualClock>();
    // Declared after clock, which its initializer reads.
    Corvel::Dispatcher dispatcher{clock};  // bound to the test's thread
    std::vector<std::string> calls;
    // The returned closure appends to calls without a lock, so it may run only on the test's
    // thread, inline or from Pump.
    auto Record(std::string name) {
        return [this, name] { calls.push_back(name); };
    }
};

}  // namespace

TEST_F(DispatcherTest, RunSyncOnTheMainThreadRunsInline) {
    EXPECT_TRUE(dispatcher.IsMainThread());
    EXPECT_TRUE(dispatcher.RunSync(Record("inline")));
    EXPECT_EQ(calls, (std::vector<std::string>{"inline"}));
    // Had the call been queued, it would still be pending here, as nothing has pumped.
    EXPECT_EQ(dispatcher.PendingCount(), 0u);
}

TEST_F(DispatcherTest, WorkerInRunSyncWaitsForPumpAndRunsOnMainThread) {
    std::thread::id ranOn;
    auto worker = std::async(std::launch::async, [&] {
        EXPECT_FALSE(dispatcher.IsMainThread());
        return dispatcher.RunSync([&] { ranOn = std::this_thread::get_id(); });
    });
    ASSERT_TRUE(WaitUntil([&] { return dispatcher.PendingCount() == 1; }));
    // A zero wait only asks for the state: the call is queued but cannot have finished, because
    // only this thread pumps.
    EXPECT_EQ(worker.wait_for(0s), std::future_status::timeout);  // blocked until the pump
    EXPECT_EQ(dispatcher.Pump(), 1u);
    EXPECT_TRUE(worker.get());
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(DispatcherTest, ExceptionInRunSyncReachesTheWaitingWorker) {
    auto worker = std::async(std::launch::async, [&] {
        dispatcher.RunSync([] { throw std::runtime_error("main failed"); });
    });
    ASSERT_TRUE(WaitUntil([&] { return dispatcher.PendingCount() == 1; }));
    // Pump itself does not throw here: the queued wrapper stores the exception, RunSync rethrows
    // it on the worker, and the future brings it back to this thread.
    dispatcher.Pump();
    try {
        worker.get();
        FAIL() << "the exception did not reach the caller";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "main failed");
    }
}

TEST_F(DispatcherTest, ShutdownReleasesBlockedWorkerWithoutRunningItsTask) {
    // Shared ownership keeps the flag valid for any copy of the task, however long the dispatcher
    // holds it.
    auto ran = std::make_shared<std::atomic<bool>>(false);
    auto worker = std::async(std::launch::async, [&, ran] { return dispatcher.RunSync([ran] { *ran = true; }); });
    ASSERT_TRUE(WaitUntil([&] { return dispatcher.PendingCount() == 1; }));
    dispatcher.Shutdown();
    EXPECT_FALSE(worker.get());

    // Later hand-overs give up at once, and nothing left over runs after a restart.
    auto late = std::async(std::launch::async, [&] { return dispatcher.RunSync([ran] { *ran = true; }); });
    EXPECT_FALSE(late.get());
    dispatcher.Restart();
    // Shutdown emptied the queue and the late call was refused before queueing, so the restart
    // finds nothing to run.
    EXPECT_EQ(dispatcher.Pump(), 0u);
    EXPECT_FALSE(*ran);
}

TEST_F(DispatcherTest, ShutdownFromATaskDropsTheRestOfTheBatch) {
    // The worker is released by the shutdown; its task, queued behind the shutting-down one,
    // must not run afterwards (it may refer to the worker's finished stack frame).
    auto ran = std::make_shared<std::atomic<bool>>(false);
    dispatcher.Post([&] { dispatcher.Shutdown(); });
    auto worker = std::async(std::launch::async, [&, ran] { return dispatcher.RunSync([ran] { *ran = true; }); });
    // Two pending tasks mean the worker's call is queued behind the shutdown task; only then is
    // the third added, which makes the batch order certain.
    ASSERT_TRUE(WaitUntil([&] { return dispatcher.PendingCount() == 2; }));
    dispatcher.Post(Record("after"));
    // Only the task that shut the dispatcher down is counted; the other two are dropped with the
    // batch.
    EXPECT_EQ(dispatcher.Pump(), 1u);
    EXPECT_FALSE(worker.get());
    EXPECT_FALSE(*ran);
    EXPECT_TRUE(calls.empty());
}

TEST_F(DispatcherTest, PumpRunsPostsInOrderAndOnlyThoseQueuedBeforeIt) {
    dispatcher.Post([&] {
        calls.push_back("1");
        dispatcher.Post(Record("3"));  // queued during the pump: waits for the next one
    });
    dispatcher.Post(Record("2"));
    // The batch is fixed when the pump starts, so it holds 1 and 2, and 3 goes to a fresh queue.
    EXPECT_EQ(dispatcher.Pump(), 2u);
    EXPECT_EQ(calls, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(dispatcher.Pump(), 1u);
    EXPECT_EQ(calls, (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(DispatcherTest, PostAfterRunsAtItsDueTimeOnTheDispatcherClock) {
    // Posted out of due order on purpose: tasks run by due time, and the two due at 50 ms in the
    // order they were posted.
    dispatcher.PostAfter(100ms, Record("at100"));
    dispatcher.PostAfter(50ms, Record("at50a"));
    dispatcher.PostAfter(50ms, Record("at50b"));
    dispatcher.Post(Record("now"));

    struct Step {
        std::chrono::milliseconds advance;
        std::vector<std::string> expected;
    };
    // Advances add up to 0, 49, 50, 99 and 100 ms, so each due time is tested 1 ms before and
    // exactly on it. The expected lists are cumulative, since calls is not cleared between steps.
    const Step steps[] = {
        {0ms, {"now"}},
        {49ms, {"now"}},
        {1ms, {"now", "at50a", "at50b"}},
        {49ms, {"now", "at50a", "at50b"}},
        {1ms, {"now", "at50a", "at50b", "at100"}},
    };
    for (const auto& step : steps) {
        clock->Advance(step.advance);
        dispatcher.Pump();
        EXPECT_EQ(calls, step.expected) << "after advancing " << step.advance.count() << " ms";
    }
    EXPECT_EQ(dispatcher.PendingCount(), 0u);
}

TEST_F(DispatcherTest, ThrowingPostDoesNotStopTheNext) {
    std::vector<std::string> errors;
    dispatcher.SetExceptionHandler([&](std::exception_ptr p) {
        try {
            std::rethrow_exception(p);
        } catch (const std::exception& e) {
            errors.push_back(e.what());
        }
    });
    dispatcher.Post([] { throw std::runtime_error("bad task"); });
    dispatcher.Post(Record("next"));
    // A zero delay is due in the very next pump but still runs after the plain posts.
    dispatcher.PostAfter(0ms, [] { throw std::logic_error("bad delayed"); });
    dispatcher.PostAfter(0ms, Record("delayed"));
    // Tasks that throw count as run: two posts and two delayed ones.
    EXPECT_EQ(dispatcher.Pump(), 4u);
    EXPECT_EQ(calls, (std::vector<std::string>{"next", "delayed"}));
    EXPECT_EQ(errors, (std::vector<std::string>{"bad task", "bad delayed"}));
}
