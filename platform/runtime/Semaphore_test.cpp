/*
 * Checks the slot arithmetic of a Semaphore on one thread, then its blocking waits with std::async
 * tasks that are cancelled, released or timed out, and last the scope guard built on it.
 */
#include "platform/runtime/Semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

using namespace std::chrono_literals;

TEST(SemaphoreTest, CountsSlotsAndNeverExceedsTheMaximum) {
    struct Case {
        int initial, maximum, releases;
        int expectedTakes;
    };
    // In the last row the first release lifts two slots to three and the other four change
    // nothing, so three takes succeed.
    const Case cases[] = {
        {1, 1, 0, 1},  // the usual one-slot lock
        {0, 1, 0, 0},  // starts taken
        {0, 1, 3, 1},  // extra releases are capped at the maximum
        {2, 3, 5, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.initial << "/" << c.maximum << " +" << c.releases);
        Corvel::Semaphore s(c.initial, c.maximum);
        for (int i = 0; i < c.releases; ++i) s.Release();
        int takes = 0;
        while (s.TryWait()) ++takes;
        EXPECT_EQ(takes, c.expectedTakes);
        EXPECT_EQ(s.Available(), 0);
    }
}

TEST(SemaphoreTest, CancelledWaitReturnsFalseWithoutTakingASlot) {
    Corvel::Semaphore s(0, 1);
    Corvel::CancellationSource source;
    auto waiter = std::async(std::launch::async, [&] { return s.Wait(source.Token()); });
    EXPECT_EQ(waiter.wait_for(10ms), std::future_status::timeout);
    source.Cancel();
    EXPECT_FALSE(waiter.get());
    // No waiter is left to take this slot, so it stays free for the cancelled token below to be
    // tried against.
    s.Release();
    EXPECT_EQ(s.Available(), 1);

    Corvel::CancellationSource cancelled;
    cancelled.Cancel();
    EXPECT_FALSE(s.Wait(cancelled.Token()));  // a cancelled token wins even over a free slot
    EXPECT_EQ(s.Available(), 1);
}

TEST(SemaphoreTest, EachReleaseWakesOneWaiter) {
    Corvel::Semaphore s(0, 1);
    std::atomic<int> passed{0};
    auto a = std::async(std::launch::async, [&] { s.Wait(); ++passed; });
    auto b = std::async(std::launch::async, [&] { s.Wait(); ++passed; });
    s.Release();
    while (passed.load() < 1) std::this_thread::yield();
    EXPECT_EQ(passed.load(), 1);
    EXPECT_EQ(s.Available(), 0);
    // Comes only after one waiter has passed and so taken the first slot: with a maximum of 1, two
    // releases in a row could count as one and leave the other waiter blocked.
    s.Release();
    a.get();
    b.get();
    EXPECT_EQ(passed.load(), 2);
}

TEST(SemaphoreTest, WaitForGivesUpOrTakesAReleasedSlot) {
    Corvel::Semaphore s(0, 1);
    EXPECT_FALSE(s.WaitFor(5ms));
    // The release may come before or after this thread starts to wait; both work, since the count
    // is checked before sleeping. The ten seconds only bound a failing run.
    auto waiter = std::async(std::launch::async, [&] { return s.WaitFor(10s); });
    s.Release();
    EXPECT_TRUE(waiter.get());
    EXPECT_EQ(s.Available(), 0);
}

TEST(SemaphoreTest, LockHoldsTheSlotForItsScope) {
    Corvel::Semaphore s;
    {
        Corvel::SemaphoreLock lock(s);
        EXPECT_FALSE(s.TryWait());
        lock.Unlock();
        EXPECT_EQ(s.Available(), 1);
        EXPECT_TRUE(s.TryWait());
        // Gives back the slot taken by TryWait; the lock itself holds none any more.
        s.Release();
    }
    EXPECT_EQ(s.Available(), 1);  // an explicit unlock is not released twice
    {
        Corvel::SemaphoreLock lock(s);
    }
    EXPECT_EQ(s.Available(), 1);
}
