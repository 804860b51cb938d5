/*
 * Runs posted handlers one at a time by keeping at most one Drain task in the pool for each
 * strand. The running flag, guarded by the state's mutex, says whether such a task exists: Post
 * sets it and starts the task, and Drain clears it when it finds the queue empty or the strand
 * shut down.
 */
#include "platform/runtime/Strand.h"

#include "platform/runtime/EngineLog.h"

#include <exception>
#include <string>

namespace Corvel {

namespace {
// The strand whose handler this thread is running, if any.
thread_local const void* currentStrand = nullptr;
}  // namespace

Strand::Strand(WorkerPool& pool) : state_(std::make_shared<State>()) { state_->pool = &pool; }

Strand::~Strand() { Shutdown(); }

void Strand::Post(Handler fn) {
    if (!fn) return;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->shutDown) return;  // fn goes with this scope, outside the lock
        state_->queue.push_back(std::move(fn));
        if (state_->running) return;
        // Set under the same lock that queued fn, so a post arriving now leaves its handler to
        // this task and starts no second one.
        state_->running = true;
    }
    state_->pool->Run([state = state_] { Drain(state); });
}

void Strand::Drain(const std::shared_ptr<State>& state) {
    // Put back at the end, so a drain nested in another strand's handler would not erase that
    // strand's mark.
    const void* outer = currentStrand;
    currentStrand = state.get();
    for (;;) {
        Handler fn;
        {
            std::lock_guard lock(state->mutex);
            if (state->queue.empty() || state->shutDown) {
                state->running = false;
                state->idle.notify_all();
                break;
            }
            fn = std::move(state->queue.front());
            state->queue.pop_front();
        }
        try {
            fn();
        } catch (const std::exception& e) {
            EngineLog::Exception(std::string("Strand: a handler threw: ") + e.what());
        } catch (...) {
            EngineLog::Exception("Strand: a handler threw");
        }
    }
    currentStrand = outer;
}

bool Strand::RunningInThisThread() const { return currentStrand == state_.get(); }

void Strand::Shutdown() {
    // Declared outside the locked block, so the handlers are destroyed after the mutex is
    // released; a captured object whose destructor calls Post would otherwise deadlock.
    std::deque<Handler> dropped;
    {
        std::lock_guard lock(state_->mutex);
        state_->shutDown = true;
        dropped.swap(state_->queue);
        if (!state_->running) state_->idle.notify_all();
    }
}

bool Strand::IsShutDown() const {
    std::lock_guard lock(state_->mutex);
    return state_->shutDown;
}

void Strand::WaitIdle() const {
    std::unique_lock lock(state_->mutex);
    state_->idle.wait(lock, [&] { return !state_->running && state_->queue.empty(); });
}

}  // namespace Corvel
