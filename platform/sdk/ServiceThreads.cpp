#include "platform/sdk/ServiceThreads.h"

#include "platform/runtime/Delay.h"

namespace Corvel::Sdk {

ServiceThreads::ServiceThreads(std::shared_ptr<Clock> clock) : clock_(clock ? std::move(clock) : Clock::Default()) {}

ServiceThreads::~ServiceThreads() { Stop(); }

void ServiceThreads::After(Clock::Duration delay, std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    threads_.emplace_back([clock = clock_, token = cancel_.Token(), delay, fn = std::move(fn)] {
        if (Delay(*clock, delay, token)) fn();
    });
}

void ServiceThreads::Stop() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        threads.swap(threads_);
    }
    cancel_.Cancel();
    for (auto& thread : threads)
        if (thread.joinable()) thread.join();
}

}  // namespace Corvel::Sdk
