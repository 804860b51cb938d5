#pragma once
// ServiceThreads: the worker threads on which an SDK stand-in answers. At(deadline, fn) runs fn on
// a thread of its own once the clock has reached the deadline (After: `delay` from now); destroying the object (or Stop) cancels
// the calls still waiting, which then never run, and joins every thread, so none outlives its
// owner. A call already running is waited for: the owner must not be destroyed while such a call
// waits for the thread that destroys it. Safe from any thread.

#include "platform/runtime/CancellationToken.h"
#include "platform/runtime/Clock.h"

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Corvel::Sdk {

class ServiceThreads {
public:
    explicit ServiceThreads(std::shared_ptr<Clock> clock = nullptr);
    ~ServiceThreads();
    ServiceThreads(const ServiceThreads&) = delete;
    ServiceThreads& operator=(const ServiceThreads&) = delete;

    void At(Clock::TimePoint deadline, std::function<void()> fn);
    void After(Clock::Duration delay, std::function<void()> fn) { At(clock_->Now() + delay, std::move(fn)); }
    void Stop();

private:
    std::shared_ptr<Clock> clock_;
    CancellationSource cancel_;
    std::mutex mutex_;
    std::vector<std::thread> threads_;
    bool stopped_ = false;
};

}  // namespace Corvel::Sdk
