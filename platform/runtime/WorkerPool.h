#pragma once
// The shared pool on which the backend runs its tasks (send loops, monitors, decoders, loads).
// A task that blocks (on a delay, a semaphore or a main-thread hand-over) never starves the
// others: when no thread is idle the pool starts another, and idle threads are reused.
// Destroying the pool waits for every task, so no thread outlives its owner.

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <cstddef>
#include <vector>

namespace Corvel {

class WorkerPool {
public:
    WorkerPool() = default;
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues fn; the future completes when fn returns (carrying its exception, if any).
    std::shared_future<void> Run(std::function<void()> fn);

    // Waits until no task is queued or running.
    void WaitIdle();

    // For tests that wait for quiet: the tasks not started yet, and the threads running one.
    std::size_t QueuedTasks() const;
    std::vector<std::thread::id> BusyThreads() const;

    static WorkerPool& Shared();

private:
    void Loop();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::packaged_task<void()>> queue_;
    std::vector<std::thread> threads_;
    std::vector<std::thread::id> busy_;
    int idleThreads_ = 0;
    int running_ = 0;
    bool stopping_ = false;
};

}  // namespace Corvel
