#pragma once
// A counting semaphore (the backend uses one-slot ones) whose wait can be cancelled.
// Safe from any thread.

#include "platform/runtime/CancellationToken.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Corvel {

class Semaphore {
public:
    explicit Semaphore(int initial = 1, int maximum = 1) : count_(initial), max_(maximum) {}

    // Blocks until a slot is free or the token is cancelled; true when a slot was taken.
    bool Wait(const CancellationToken& token = {});
    bool TryWait();
    bool WaitFor(std::chrono::milliseconds limit);
    // Frees one slot (never above the maximum).
    void Release();
    int Available() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    int count_;
    int max_;
};

// Holds a slot for a scope.
class SemaphoreLock {
public:
    explicit SemaphoreLock(Semaphore& s) : s_(&s) { s_->Wait(); }
    SemaphoreLock(const SemaphoreLock&) = delete;
    SemaphoreLock& operator=(const SemaphoreLock&) = delete;
    ~SemaphoreLock() { Unlock(); }
    void Unlock() {
        if (s_) s_->Release();
        s_ = nullptr;
    }

private:
    Semaphore* s_;
};

}  // namespace Corvel
