#pragma once
// A serial executor over a WorkerPool (a strand): the handlers posted to it run one at a time,
// in the order they were posted, each on some thread of the pool. No two of its handlers ever run
// in parallel, and what one handler wrote is seen by the next, so the state that only handlers
// touch needs no lock. An object gives each connection one strand for its work.
//
// Contract:
// - Post(fn) is safe from any thread, also from inside a handler (fn then runs after the current
//   one). It never runs fn on the calling thread and never blocks; an idle strand starts one pool
//   task, which runs handlers until the queue is empty.
// - A handler that throws is logged (EngineLog, as an exception) and the next handler still runs.
// - RunningInThisThread() is true only inside a handler of this strand, on its thread.
// - Shutdown() (the destructor runs it too) drops the handlers not yet started, destroying them
//   on the calling thread; later posts are dropped at once. It does not wait for a handler that
//   is running: that one finishes on its pool thread, and no handler starts after it. (Waiting
//   could deadlock with a handler that is itself waiting for the caller, e.g. for the main
//   thread.) Handlers therefore hold weak references to their owner, like any pool task.
// - WaitIdle() waits until no handler is queued or running (for tests; never from a handler).

#include "platform/runtime/WorkerPool.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace Corvel {

class Strand {
public:
    using Handler = std::function<void()>;

    explicit Strand(WorkerPool& pool = WorkerPool::Shared());
    ~Strand();
    Strand(const Strand&) = delete;
    Strand& operator=(const Strand&) = delete;

    void Post(Handler fn);
    bool RunningInThisThread() const;
    void Shutdown();
    bool IsShutDown() const;
    void WaitIdle() const;

private:
    // Shared with the pool task that drains it, so that a strand may go while a handler runs.
    struct State {
        WorkerPool* pool = nullptr;
        std::mutex mutex;
        std::condition_variable idle;
        std::deque<Handler> queue;
        bool running = false;
        bool shutDown = false;
    };
    static void Drain(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
};

}  // namespace Corvel
