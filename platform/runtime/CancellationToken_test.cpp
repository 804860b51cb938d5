/*
 * Covers callback registration, removal and waiting on the token itself, then clock sleeps and
 * delays that a token can cut short. Blocking calls run through std::async, so the test thread can
 * cancel or advance time meanwhile and read the outcome from the future.
 */
#include "platform/runtime/CancellationToken.h"

#include "platform/runtime/Clock.h"
#include "platform/runtime/Delay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using namespace std::chrono_literals;

// With no shared state behind the token, OnCancel drops the callback and returns an empty
// registration.
TEST(CancellationTokenTest, DefaultTokenIsNeverCancelled) {
    Corvel::CancellationToken none;
    EXPECT_FALSE(none.IsCancelled());
    EXPECT_FALSE(none.CanBeCancelled());
    bool ran = false;
    auto reg = none.OnCancel([&] { ran = true; });
    EXPECT_FALSE(ran);
}

TEST(CancellationTokenTest, CallbacksRunOnceOnCancelOrAtOnceWhenAlreadyCancelled) {
    Corvel::CancellationSource source;
    auto token = source.Token();
    int early = 0, removed = 0, late = 0;
    // The registration has to be kept in a variable: discarding it would remove the callback
    // straight away.
    auto r1 = token.OnCancel([&] { ++early; });
    auto r2 = token.OnCancel([&] { ++removed; });
    r2.Reset();
    source.Cancel();
    // The second call finds the flag already set and returns, so early stays at 1.
    source.Cancel();
    EXPECT_TRUE(token.IsCancelled());
    EXPECT_EQ(early, 1);
    EXPECT_EQ(removed, 0);
    // The token is already cancelled, so the callback runs inside OnCancel itself, before r3 is
    // assigned.
    auto r3 = token.OnCancel([&] { ++late; });
    EXPECT_EQ(late, 1);
}

TEST(CancellationTokenTest, CallbackMayResetItsOwnRegistration) {
    Corvel::CancellationSource source;
    // Declared ahead of the callback so that the lambda can refer to the registration it belongs
    // to.
    Corvel::CancelRegistration reg;
    bool ran = false;
    reg = source.Token().OnCancel([&] {
        reg.Reset();  // must not wait for itself
        ran = true;
    });
    source.Cancel();
    EXPECT_TRUE(ran);
}

TEST(CancellationTokenTest, ResetWaitsForACallbackRunningOnAnotherThread) {
    // Once Reset returns, the callback is over, so it may use state that dies with the
    // registration.
    Corvel::CancellationSource source;
    std::atomic<bool> inCallback{false}, release{false}, finished{false};
    // Held by pointer so that another thread can destroy the registration, whose destructor does
    // the waiting.
    auto reg = std::make_unique<Corvel::CancelRegistration>(source.Token().OnCancel([&] {
        inCallback = true;
        while (!release) std::this_thread::yield();
        finished = true;
    }));
    auto canceller = std::async(std::launch::async, [&] { source.Cancel(); });
    while (!inCallback) std::this_thread::yield();

    auto resetter = std::async(std::launch::async, [&] { reg.reset(); });
    // A timeout here shows that the destructor is still blocked while the callback spins on
    // release.
    EXPECT_EQ(resetter.wait_for(20ms), std::future_status::timeout);
    release = true;
    resetter.get();
    // The callback sets finished as its last step, so seeing it true right after the reset shows
    // that the reset outlasted the callback.
    EXPECT_TRUE(finished);
    canceller.get();
}

TEST(ManualClockSleepTest, CancelWakesASleeper) {
    Corvel::ManualClock clock;
    Corvel::CancellationSource source;
    auto sleeper = std::async(std::launch::async, [&] { return clock.SleepFor(1h, source.Token()); });
    // Cancelling only once the clock reports a sleeper makes this exercise waking, not a sleep
    // that starts out cancelled.
    ASSERT_TRUE(clock.WaitForSleepers(1));
    source.Cancel();
    EXPECT_FALSE(sleeper.get());
    EXPECT_EQ(clock.Sleepers(), 0);
}

// True stands for a delay that ran its full time and false for one that was cancelled, whether
// before or during the wait.
TEST(ManualClockSleepTest, DelayOutcomes) {
    struct Case {
        const char* name;
        bool cancelBefore;
        bool cancelWhileWaiting;
        bool expected;
    };
    const Case cases[] = {
        {"time passes", false, false, true},
        {"cancelled before it starts", true, false, false},
        {"cancelled while waiting", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Corvel::ManualClock clock;
        Corvel::CancellationSource source;
        if (c.cancelBefore) source.Cancel();
        auto delay = std::async(std::launch::async, [&] { return Corvel::Delay(clock, 3000ms, source.Token()); });
        if (!c.cancelBefore) {
            ASSERT_TRUE(clock.WaitForSleepers(1));
            if (c.cancelWhileWaiting) {
                source.Cancel();
            } else {
                // One millisecond short of the 3000 the delay must still be pending; the next
                // single millisecond completes it.
                clock.Advance(2999ms);
                EXPECT_EQ(delay.wait_for(10ms), std::future_status::timeout);
                clock.Advance(1ms);
            }
        }
        EXPECT_EQ(delay.get(), c.expected);
    }
}

TEST(SystemClockSleepTest, CancelWakesARealSleeper) {
    Corvel::SystemClock clock;
    Corvel::CancellationSource source;
    auto sleeper = std::async(std::launch::async, [&] { return clock.SleepFor(1h, source.Token()); });
    // Nothing here waits for the sleep to begin, so cancellation may come before or during it; the
    // result must be false either way.
    source.Cancel();
    EXPECT_FALSE(sleeper.get());
    // A zero-length sleep with a token that cannot be cancelled counts as completed.
    EXPECT_TRUE(clock.SleepFor(0ms, {}));
}
