#pragma once
// DeadlineClock: a manual clock for tests that also tells which deadlines threads are parked on,
// so a test can wait for one particular sleep (a 100 ms pause) while another thread sleeps on a
// different deadline (a 3 s request time-out), and only then move time.
//
//   DeadlineClock clock;
//   ASSERT_TRUE(clock.WaitForSleep(std::chrono::milliseconds(500)));   // someone sleeps 500 ms from now
//   clock.Advance(std::chrono::milliseconds(500));
//
// Safe from any thread.

#include "platform/runtime/CancellationToken.h"
#include "platform/runtime/Clock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

namespace Corvel::Brivo::Testing {

class DeadlineClock final : public Clock {
public:
    TimePoint Now() const override { return inner_.Now(); }
    std::chrono::system_clock::time_point UtcNow() const override { return inner_.UtcNow(); }

    bool SleepUntil(TimePoint deadline, const CancellationToken& token) override {
        {
            std::lock_guard lock(mutex_);
            parked_.insert(deadline);
        }
        changed_.notify_all();
        const bool reached = inner_.SleepUntil(deadline, token);
        {
            std::lock_guard lock(mutex_);
            parked_.erase(parked_.find(deadline));
        }
        changed_.notify_all();
        return reached;
    }

    void Advance(Duration d) { inner_.Advance(d); }

    // Waits in real time until some thread sleeps until Now() + d.
    bool WaitForSleep(Duration d, std::chrono::milliseconds limit = std::chrono::seconds(5)) const {
        const TimePoint deadline = Now() + d;
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return parked_.count(deadline) > 0; });
    }

    // The number of threads sleeping on the clock right now.
    int Sleeping() const {
        std::lock_guard lock(mutex_);
        return static_cast<int>(parked_.size());
    }

private:
    ManualClock inner_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::multiset<TimePoint> parked_;
};

}  // namespace Corvel::Brivo::Testing
