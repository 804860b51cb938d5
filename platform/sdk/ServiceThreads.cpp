/*
 * Gives each scheduled call its own thread, which sleeps on the clock until the deadline or until
 * Stop cancels the shared token.
 */
#include "platform/sdk/ServiceThreads.h"


namespace Corvel::Sdk {

ServiceThreads::ServiceThreads(std::shared_ptr<Clock> clock) : clock_(clock ? std::move(clock) : Clock::Default()) {}

ServiceThreads::~ServiceThreads() { Stop(); }

void ServiceThreads::At(Clock::TimePoint deadline, std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    threads_.emplace_back([clock = clock_, token = cancel_.Token(), deadline, fn = std::move(fn)] {
        if (!token.IsCancelled() && clock->SleepUntil(deadline, token)) fn();
    });
}

void ServiceThreads::Stop() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        // The threads are joined outside the lock: a running call may itself use At, which needs
        // this mutex, and joining under it would deadlock.
        threads.swap(threads_);
    }
    cancel_.Cancel();
    for (auto& thread : threads)
        if (thread.joinable()) thread.join();
}

}  // namespace Corvel::Sdk
