#pragma once
// The main thread's task queue.
//
// Contract:
// - The thread that calls BindToCurrentThread() is the main thread (the engine host's frame
//   thread, or a test's own thread).
// - RunSync(fn) runs fn inline when called on the main thread; from any other thread it queues fn
//   and blocks until the main thread has run it in Pump() (an exception thrown by fn is rethrown
//   to the waiting caller), or until Shutdown() releases it without running fn (a call that the
//   main thread has already started is waited for instead). It returns whether fn ran.
// - Post and PostAfter queue without waiting. PostAfter's delay is measured on the dispatcher's
//   clock; the task runs in the first Pump() at or after its due time.
// - Pump() runs the tasks queued before it was called, in order, then the due delayed tasks.
//   A posted task that throws is reported to the exception handler; the next task still runs.
//   A task that calls Shutdown() ends the pump: the rest of its batch is dropped.
// - The main thread never waits for a worker inside the dispatcher, so a worker blocked in
//   RunSync cannot deadlock it.

#include "platform/runtime/Clock.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace Corvel {

class Dispatcher {
public:
    using Task = std::function<void()>;

    explicit Dispatcher(std::shared_ptr<Clock> clock = nullptr);
    ~Dispatcher();
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    // The process-wide main-thread dispatcher.
    static Dispatcher& Main();

    void BindToCurrentThread();
    bool IsMainThread() const;
    void SetClock(std::shared_ptr<Clock> clock);
    std::shared_ptr<Clock> GetClock() const;

    bool RunSync(const Task& fn);
    void Post(Task fn);
    void PostAfter(Clock::Duration delay, Task fn);

    // Runs what is queued; returns the number of tasks run.
    std::size_t Pump();
    // Releases every worker blocked in RunSync and makes later hand-overs return false at once.
    // Queued posts are dropped.
    void Shutdown();
    // Undoes Shutdown (tests reuse the process-wide dispatcher).
    void Restart();
    bool IsShutDown() const { return shutdown_.load(); }

    // Called with an exception that a posted task threw. Default: written to stderr.
    void SetExceptionHandler(std::function<void(std::exception_ptr)> handler);

    std::size_t PendingCount() const;

private:
    struct SyncCall;
    std::shared_ptr<Clock> ClockRef() const;

    mutable std::mutex mutex_;
    std::condition_variable done_;
    std::deque<std::function<void()>> queue_;
    std::multimap<Clock::TimePoint, Task> delayed_;
    std::shared_ptr<Clock> clock_;
    std::function<void(std::exception_ptr)> onException_;
    std::thread::id mainThread_;
    std::atomic<bool> shutdown_{false};
    std::uint64_t shutdownGeneration_ = 0;
};

}  // namespace Corvel
