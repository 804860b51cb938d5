/*
 * Puts threads to sleep until a deadline or a cancel, either on real time or on time that a caller
 * moves by hand. In both cases the cancel callback sets its flag under the mutex the sleeper waits
 * with, so a wake-up cannot be lost. The manual clock derives wall time from one monotonic value
 * and keeps a table of deadlines, which tells a test when its workers have parked. The usual order
 * is to wait for the sleepers, then advance.
 */
#include "platform/runtime/Clock.h"

#include "platform/runtime/CancellationToken.h"
#include "platform/runtime/SharedInstance.h"

#include <thread>

namespace Corvel {

namespace {
SharedInstance<Clock>& DefaultSlot() {
    static SharedInstance<Clock> slot([]() -> std::shared_ptr<Clock> { return std::make_shared<SystemClock>(); });
    return slot;
}
}  // namespace

std::shared_ptr<Clock> Clock::Default() { return DefaultSlot().Get(); }

void Clock::SetDefault(std::shared_ptr<Clock> clock) { DefaultSlot().Set(std::move(clock)); }

bool SystemClock::SleepUntil(TimePoint deadline, const CancellationToken& token) {
    std::mutex m;
    std::condition_variable cv;
    bool cancelled = false;
    // Registered before m is locked, because the callback locks m itself and may run during
    // registration. Being declared after m and cv, the handle is also destroyed before them.
    auto reg = token.OnCancel([&] {
        std::lock_guard lock(m);
        cancelled = true;
        cv.notify_all();
    });
    std::unique_lock lock(m);
    cv.wait_until(lock, deadline, [&] { return cancelled; });
    return !cancelled;
}

ManualClock::ManualClock() : ManualClock(std::chrono::system_clock::time_point(std::chrono::seconds(1735689600))) {}

ManualClock::ManualClock(std::chrono::system_clock::time_point utcStart)
    : now_(std::chrono::steady_clock::time_point(std::chrono::hours(1))), utcOrigin_(utcStart) {}

Clock::TimePoint ManualClock::Now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

std::chrono::system_clock::time_point ManualClock::UtcNow() const {
    std::lock_guard lock(mutex_);
    // The one-hour start value of now_ is taken off again, so it must match the constructor and
    // SetUtc.
    return utcOrigin_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                            now_ - std::chrono::steady_clock::time_point(std::chrono::hours(1)));
}

bool ManualClock::SleepUntil(TimePoint deadline, const CancellationToken& token) {
    bool cancelled = false;
    bool parked = false;
    std::multimap<TimePoint, std::thread::id>::iterator it;
    // Cancelling unparks at once, on the cancelling thread: a sleeper that was cancelled but has
    // not woken yet would otherwise still count for WaitForSleepers.
    auto reg = token.OnCancel([&] {
        std::lock_guard lock(mutex_);
        cancelled = true;
        if (parked) deadlines_.erase(it);
        parked = false;
        changed_.notify_all();
    });
    std::unique_lock lock(mutex_);
    // After an earlier cancel nothing is entered in deadlines_, and the wait below returns at
    // once.
    if (!cancelled) {
        it = deadlines_.emplace(deadline, std::this_thread::get_id());
        parked = true;
        changed_.notify_all();
    }
    changed_.wait(lock, [&] { return cancelled || now_ >= deadline; });
    // The cancel callback may have erased the entry already; parked prevents a second erase
    // through a dead iterator.
    if (parked) deadlines_.erase(it);
    parked = false;
    changed_.notify_all();
    return !cancelled;
}

void ManualClock::Advance(std::chrono::steady_clock::duration d) {
    std::lock_guard lock(mutex_);
    now_ += d;
    changed_.notify_all();
}

void ManualClock::SetUtc(std::chrono::system_clock::time_point utc) {
    std::lock_guard lock(mutex_);
    // Only the origin moves, so deadlines stay valid: with 1.5 s elapsed, setting 5000 s stores
    // 4998.5 s.
    utcOrigin_ = utc - std::chrono::duration_cast<std::chrono::system_clock::duration>(
                           now_ - std::chrono::steady_clock::time_point(std::chrono::hours(1)));
}

// The caller must hold mutex_. upper_bound skips deadlines equal to now_, which are already due.
int ManualClock::ParkedLocked() const {
    return static_cast<int>(std::distance(deadlines_.upper_bound(now_), deadlines_.end()));
}

bool ManualClock::IsParked(std::thread::id thread) const {
    std::lock_guard lock(mutex_);
    for (auto it = deadlines_.upper_bound(now_); it != deadlines_.end(); ++it) {
        if (it->second == thread) return true;
    }
    return false;
}

int ManualClock::Sleepers() const {
    std::lock_guard lock(mutex_);
    return ParkedLocked();
}

bool ManualClock::WaitForSleepers(int n, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return ParkedLocked() >= n; });
}

void ManualClock::AdvanceInSteps(Duration total, Duration step, int sleepers) {
    if (step <= Duration::zero()) step = total;  // one step rather than a loop that never ends
    // A total of 250 ms in steps of 100 ms advances by 100, 100 and 50.
    for (Duration done{0}; done < total; done += step) {
        WaitForSleepers(sleepers);
        Advance(std::min(step, total - done));
    }
    WaitForSleepers(sleepers);
}

}  // namespace Corvel
