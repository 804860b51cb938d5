/*
 * Checks the manual clock's time arithmetic, its count of sleepers and its stepping, then the
 * replacement of the process-wide default. The threaded tests start sleepers with std::async and
 * wait until they are parked before moving time, since a sleeper computes its deadline from the
 * time at which it calls SleepFor. Results are read through the futures, so each check follows the
 * end of the sleep it concerns.
 */
#include "platform/runtime/Clock.h"

#include "platform/runtime/CancellationToken.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using namespace std::chrono_literals;

TEST(ManualClockTest, MovesOnlyWhenToldAndKeepsUtcInStep) {
    Corvel::ManualClock clock(std::chrono::system_clock::time_point(1000s));
    auto start = clock.Now();
    auto startMs = clock.NowMs();
    clock.Advance(1500ms);
    EXPECT_EQ(clock.Now() - start, 1500ms);
    EXPECT_EQ(clock.NowMs() - startMs, 1500);
    // The start of 1000 s plus the 1.5 s advanced is 1001500 ms.
    EXPECT_EQ(clock.UtcNow(), std::chrono::system_clock::time_point(1001500ms));

    clock.SetUtc(std::chrono::system_clock::time_point(5000s));
    EXPECT_EQ(clock.UtcNow(), std::chrono::system_clock::time_point(5000s));
    EXPECT_EQ(clock.Now() - start, 1500ms);  // setting the wall time leaves the monotonic time
    clock.Advance(1s);
    EXPECT_EQ(clock.UtcNow(), std::chrono::system_clock::time_point(5001s));
}

TEST(ManualClockTest, SleepersCountsOnlyThreadsWaitingOnAFutureDeadline) {
    Corvel::ManualClock clock;
    EXPECT_TRUE(clock.SleepFor(0ms, {}));  // a due deadline does not park
    EXPECT_EQ(clock.Sleepers(), 0);
    EXPECT_FALSE(clock.WaitForSleepers(1, 5ms));

    auto shortSleep = std::async(std::launch::async, [&] { return clock.SleepFor(100ms, {}); });
    auto longSleep = std::async(std::launch::async, [&] { return clock.SleepFor(200ms, {}); });
    // Both must be parked first: a thread that called SleepFor after the advance would get a
    // deadline 100 ms later and not wake when expected.
    ASSERT_TRUE(clock.WaitForSleepers(2));
    clock.Advance(100ms);
    EXPECT_TRUE(shortSleep.get());
    // The long sleeper's deadline is still 100 ms ahead.
    EXPECT_EQ(clock.Sleepers(), 1);
    clock.Advance(100ms);
    EXPECT_TRUE(longSleep.get());
    EXPECT_EQ(clock.Sleepers(), 0);
}

TEST(ManualClockTest, CancelledSleeperStopsCountingBeforeCancelReturns) {
    Corvel::ManualClock clock;
    Corvel::CancellationSource source;
    auto cancelled = std::async(std::launch::async, [&] { return clock.SleepFor(1s, source.Token()); });
    auto other = std::async(std::launch::async, [&] { return clock.SleepFor(2s, {}); });
    ASSERT_TRUE(clock.WaitForSleepers(2));
    source.Cancel();
    // Not only once the cancelled thread has woken: a wait for "one sleeper" must mean `other`.
    EXPECT_EQ(clock.Sleepers(), 1);
    EXPECT_FALSE(cancelled.get());
    EXPECT_EQ(clock.Sleepers(), 1);
    clock.Advance(2s);
    EXPECT_TRUE(other.get());
    EXPECT_EQ(clock.Sleepers(), 0);

    // With a token cancelled beforehand the sleep returns false although the clock never moves,
    // and it leaves no entry behind.
    Corvel::CancellationSource already;
    already.Cancel();
    EXPECT_FALSE(clock.SleepFor(1s, already.Token()));
    EXPECT_EQ(clock.Sleepers(), 0);
}

TEST(ManualClockTest, AdvanceInStepsDrivesEveryPeriodOfALoop) {
    // A loop that ticks every 100 ms must see each of the ten periods in one second.
    auto clock = std::make_shared<Corvel::ManualClock>();
    Corvel::CancellationSource stop;
    std::atomic<int> ticks{0};
    auto loop = std::async(std::launch::async, [&] {
        while (clock->SleepFor(100ms, stop.Token())) ++ticks;
    });
    clock->AdvanceInSteps(1000ms, 100ms);
    EXPECT_EQ(ticks.load(), 10);
    // The loop's deadlines fall at 1100 and 1200 ms, which gives two more ticks; the third, at
    // 1300 ms, is still ahead when time stops at 1250 ms.
    clock->AdvanceInSteps(250ms, 100ms);  // the last step is the remainder: 50 ms
    EXPECT_EQ(ticks.load(), 12);
    // Time jumps from 1250 to 1350 ms, past the one deadline at 1300 ms, so there is a single
    // tick.
    clock->AdvanceInSteps(100ms, 0ms);  // a zero step moves the whole way at once
    EXPECT_EQ(ticks.load(), 13);
    // The loop is parked on a clock that no longer moves, so without the cancel get() would block
    // forever.
    stop.Cancel();
    loop.get();
}

TEST(ClockTest, DefaultCanBeReplacedAndRestored) {
    auto manual = std::make_shared<Corvel::ManualClock>();
    Corvel::Clock::SetDefault(manual);
    EXPECT_EQ(Corvel::Clock::Default(), manual);
    // The default is shared by the whole process, so it is put back here for the tests that
    // follow. Setting null makes the next Default() return a SystemClock.
    Corvel::Clock::SetDefault(nullptr);
    auto restored = Corvel::Clock::Default();
    ASSERT_NE(restored, nullptr);
    EXPECT_NE(restored, manual);
    EXPECT_NE(dynamic_cast<Corvel::SystemClock*>(restored.get()), nullptr);
}
