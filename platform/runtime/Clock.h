#pragma once
// Injectable clocks. Every time rule of the system reads one of these, never the OS directly,
// so that tests can move time by hand with ManualClock instead of sleeping.
//
// Threads: all members are safe to call from any thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <map>
#include <thread>

namespace Corvel {

class CancellationToken;

class Clock {
public:
    using Duration = std::chrono::milliseconds;
    // Monotonic time since an arbitrary origin, for deadlines and intervals.
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;
    virtual TimePoint Now() const = 0;
    virtual std::chrono::system_clock::time_point UtcNow() const = 0;

    // Blocks the calling thread until Now() >= deadline or the token is cancelled.
    // Returns true when the deadline was reached, false when cancelled.
    virtual bool SleepUntil(TimePoint deadline, const CancellationToken& token) = 0;

    bool SleepFor(Duration d, const CancellationToken& token) { return SleepUntil(Now() + d, token); }

    std::int64_t NowMs() const {
        return std::chrono::duration_cast<Duration>(Now().time_since_epoch()).count();
    }

    // The process-wide clock (a SystemClock unless a test installed another).
    static std::shared_ptr<Clock> Default();
    static void SetDefault(std::shared_ptr<Clock> clock);
};

class SystemClock final : public Clock {
public:
    TimePoint Now() const override { return std::chrono::steady_clock::now(); }
    std::chrono::system_clock::time_point UtcNow() const override { return std::chrono::system_clock::now(); }
    bool SleepUntil(TimePoint deadline, const CancellationToken& token) override;
};

// A clock that moves only when told to. Threads sleeping on it wake when Advance passes their
// deadline; WaitForSleepers lets a test wait until a worker has parked on the clock before it
// moves time, so that no step of a timed rule is skipped.
class ManualClock final : public Clock {
public:
    ManualClock();
    explicit ManualClock(std::chrono::system_clock::time_point utcStart);

    TimePoint Now() const override;
    std::chrono::system_clock::time_point UtcNow() const override;
    bool SleepUntil(TimePoint deadline, const CancellationToken& token) override;

    // Any steady-clock step, a fraction of a millisecond included.
    void Advance(std::chrono::steady_clock::duration d);
    void SetUtc(std::chrono::system_clock::time_point utc);

    // Number of threads parked in SleepUntil on a deadline still in the future (a thread whose
    // deadline has passed but which has not woken yet is not counted).
    int Sleepers() const;
    // Whether this thread is among them.
    bool IsParked(std::thread::id thread) const;
    // Waits (in real time, up to `limit`) until at least n threads are parked on this clock.
    bool WaitForSleepers(int n, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

    // Advances in steps of `step`, waiting after each step until `sleepers` threads sleep again;
    // for stepping a worker loop through several of its periods.
    void AdvanceInSteps(Duration total, Duration step, int sleepers = 1);

private:
    int ParkedLocked() const;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    TimePoint now_;
    std::chrono::system_clock::time_point utcOrigin_;
    std::multimap<TimePoint, std::thread::id> deadlines_;
};

}  // namespace Corvel
