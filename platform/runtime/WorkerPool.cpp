/*
 * Runs queued functions on threads started on demand; one mutex guards the queue and the counters.
 * Run adds a task, then starts a thread or wakes an idle one. Loop, the body of each thread, takes
 * tasks from the front and wakes WaitIdle once nothing is queued or running.
 */
#include "platform/runtime/WorkerPool.h"

#include <algorithm>

namespace Corvel {

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

std::shared_future<void> WorkerPool::Run(std::function<void()> fn) {
    std::packaged_task<void()> task(std::move(fn));
    auto future = task.get_future().share();
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
    // A notified thread counts as idle until it wakes, so the test is against the queue length,
    // not zero: with one idle thread, a second Run before it wakes sees 1 < 2 and starts another.
    if (idleThreads_ < static_cast<int>(queue_.size())) {
        threads_.emplace_back([this] { Loop(); });
    } else {
        wake_.notify_one();
    }
    return future;
}

void WorkerPool::WaitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return queue_.empty() && running_ == 0; });
}

void WorkerPool::Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idleThreads_;
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        --idleThreads_;
        if (queue_.empty()) return;  // stopping, nothing left
        auto task = std::move(queue_.front());
        queue_.pop_front();
        ++running_;
        busy_.push_back(std::this_thread::get_id());
        lock.unlock();
        task();
        lock.lock();
        busy_.erase(std::find(busy_.begin(), busy_.end(), std::this_thread::get_id()));
        --running_;
        // The lock stays held from here to the wait above, so a caller returning from WaitIdle
        // finds this thread already counted as idle.
        if (queue_.empty() && running_ == 0) idle_.notify_all();
    }
}

std::size_t WorkerPool::QueuedTasks() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

std::vector<std::thread::id> WorkerPool::BusyThreads() const {
    std::lock_guard lock(mutex_);
    return busy_;
}

WorkerPool& WorkerPool::Shared() {
    static WorkerPool pool;
    return pool;
}

}  // namespace Corvel
