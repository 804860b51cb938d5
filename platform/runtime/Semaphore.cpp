/*
 * Counts free slots under one mutex; waiters sleep on a condition variable until count_ is
 * positive. Cancelling sets a flag local to one Wait, so it must wake all waiters for the right
 * one to see it.
 */
#include "platform/runtime/Semaphore.h"

namespace Corvel {

bool Semaphore::Wait(const CancellationToken& token) {
    bool cancelled = false;
    auto reg = token.OnCancel([&] {
        std::lock_guard lock(mutex_);
        cancelled = true;
        cv_.notify_all();
    });
    // Taken only after registering, because the callback locks mutex_ too; declared after reg, it
    // is also released first.
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return cancelled || count_ > 0; });
    if (count_ > 0 && !cancelled) {
        --count_;
        return true;
    }
    return false;
}

bool Semaphore::TryWait() {
    std::lock_guard lock(mutex_);
    if (count_ == 0) return false;
    --count_;
    return true;
}

bool Semaphore::WaitFor(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    if (!cv_.wait_for(lock, limit, [&] { return count_ > 0; })) return false;
    --count_;
    return true;
}

void Semaphore::Release() {
    {
        std::lock_guard lock(mutex_);
        if (count_ < max_) ++count_;
    }
    cv_.notify_one();
}

int Semaphore::Available() const {
    std::lock_guard lock(mutex_);
    return count_;
}

}  // namespace Corvel
