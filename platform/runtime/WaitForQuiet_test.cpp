/*
 * Checks when a pool counts as quiet for a given ManualClock, taking it through idle, working and
 * parked states, and then how a step that still reports work delays the answer.
 */
#include "platform/runtime/testing/WaitForQuiet.h"

#include "platform/runtime/CancellationToken.h"
#include "platform/runtime/Semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

using namespace Corvel;
using namespace std::chrono_literals;

// Quiet means every busy pool thread waits on the test's clock: a task that still works, or one
// that sleeps on another clock, keeps it from being quiet.
TEST(WaitForQuietTest, OnlyTasksParkedOnTheClockAreQuiet) {
    WorkerPool pool;
    ManualClock clock, other;
    Semaphore release(0, 1);
    auto quiet = [&] { return Testing::WaitForQuiet(clock, [] { return std::size_t{0}; }, 50ms, pool); };
    EXPECT_TRUE(quiet()) << "an idle pool";

    pool.Run([&] { release.Wait(); });
    EXPECT_FALSE(quiet()) << "a task at work";
    release.Release();
    // Each case drains the pool before the next, so a single task decides each answer.
    pool.WaitIdle();

    CancellationSource stop;
    pool.Run([&] { other.SleepFor(1s, stop.Token()); });
    // Makes sure the task is parked before the check, which would otherwise meet it still on its
    // way.
    ASSERT_TRUE(other.WaitForSleepers(1));
    EXPECT_FALSE(quiet()) << "a task parked on another clock";
    stop.Cancel();
    pool.WaitIdle();

    pool.Run([&] { clock.SleepFor(1s, {}); });
    ASSERT_TRUE(clock.WaitForSleepers(1));
    EXPECT_TRUE(quiet()) << "a task parked on the test's clock";
    // The clock moves only by hand, so without this the sleeper would keep the pool busy.
    clock.Advance(1s);
    pool.WaitIdle();
}

TEST(WaitForQuietTest, WorkTheStepStillFindsIsNotQuiet) {
    ManualClock clock;
    std::atomic<int> pending{3};
    std::atomic<int> looks{0};
    EXPECT_TRUE(Testing::WaitForQuiet(clock, [&] {
        ++looks;
        // Yields 3, 2, 1 and then 0 from there on, as the decrement returns the old value.
        return static_cast<std::size_t>(pending > 0 ? pending-- : 0);
    }));
    EXPECT_EQ(pending.load(), 0);
    EXPECT_EQ(looks.load(), 5) << "three steps with work, then two quiet looks";
}
