/*
 * Carries tasks from other threads to the thread that calls Pump. One mutex guards the queue, the
 * delayed tasks and the state of each waiting RunSync call, but it is not held while a task runs,
 * so tasks may call back into the dispatcher. Shutdown raises a generation number, by which
 * waiting callers and a running pump notice it even if Restart follows at once.
 */
#include "platform/runtime/Dispatcher.h"

#include <iostream>
#include <vector>

namespace Corvel {

Dispatcher::Dispatcher(std::shared_ptr<Clock> clock) : clock_(std::move(clock)), mainThread_(std::this_thread::get_id()) {}

Dispatcher::~Dispatcher() { Shutdown(); }

// The first caller's thread becomes the main thread until BindToCurrentThread is called.
Dispatcher& Dispatcher::Main() {
    static Dispatcher dispatcher;
    return dispatcher;
}

void Dispatcher::BindToCurrentThread() {
    std::lock_guard lock(mutex_);
    mainThread_ = std::this_thread::get_id();
}

bool Dispatcher::IsMainThread() const {
    std::lock_guard lock(mutex_);
    return std::this_thread::get_id() == mainThread_;
}

void Dispatcher::SetClock(std::shared_ptr<Clock> clock) {
    std::lock_guard lock(mutex_);
    clock_ = std::move(clock);
}

std::shared_ptr<Clock> Dispatcher::GetClock() const { return ClockRef(); }

// Returns an owning pointer, so SetClock cannot destroy a clock in use. It locks mutex_, so it
// must not be called with that mutex held.
std::shared_ptr<Clock> Dispatcher::ClockRef() const {
    std::lock_guard lock(mutex_);
    return clock_ ? clock_ : Clock::Default();
}

void Dispatcher::SetExceptionHandler(std::function<void(std::exception_ptr)> handler) {
    std::lock_guard lock(mutex_);
    onException_ = std::move(handler);
}

bool Dispatcher::RunSync(const Task& fn) {
    // Queueing here would block the very thread that has to pump. This path also runs fn after a
    // shutdown, and its exceptions go straight to the caller.
    if (IsMainThread()) {
        fn();
        return true;
    }
    // A call released by Shutdown before it started is marked abandoned and never runs later
    // (fn may refer to the caller's stack); one that already started is waited for.
    struct State {
        bool started = false;
        bool finished = false;
        bool abandoned = false;
        std::exception_ptr error;
    };
    auto state = std::make_shared<State>();
    std::unique_lock lock(mutex_);
    if (shutdown_) return false;
    auto generation = shutdownGeneration_;
    queue_.push_back([this, state, fn] {
        {
            std::lock_guard l(mutex_);
            if (state->abandoned) return;
            state->started = true;
        }
        try {
            fn();
        } catch (...) {
            state->error = std::current_exception();
        }
        std::lock_guard l(mutex_);
        state->finished = true;
        done_.notify_all();
    });
    // Waits on the generation, not on shutdown_, which a quick Restart could reset before this
    // thread wakes. Once started is set, only finished ends the wait, as fn may still be using the
    // caller's stack.
    done_.wait(lock, [&] { return state->finished || (shutdownGeneration_ != generation && !state->started); });
    if (!state->finished) {
        state->abandoned = true;
        return false;
    }
    if (state->error) std::rethrow_exception(state->error);
    return true;
}

void Dispatcher::Post(Task fn) {
    std::lock_guard lock(mutex_);
    if (shutdown_) return;
    queue_.push_back(std::move(fn));
}

void Dispatcher::PostAfter(Clock::Duration delay, Task fn) {
    // The due time is fixed now, so a later SetClock does not convert it.
    auto due = ClockRef()->Now() + delay;
    std::lock_guard lock(mutex_);
    if (shutdown_) return;
    delayed_.emplace(due, std::move(fn));
}

std::size_t Dispatcher::Pump() {
    std::deque<std::function<void()>> batch;
    std::vector<Task> due;
    auto now = ClockRef()->Now();
    std::function<void(std::exception_ptr)> onException;
    std::uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        generation = shutdownGeneration_;
        // Taking the whole queue leaves tasks posted during this pump for the next one, so a task
        // that reposts itself cannot keep the pump running.
        batch.swap(queue_);
        // upper_bound includes tasks due exactly now; those with equal due times keep their
        // posting order.
        auto end = delayed_.upper_bound(now);
        for (auto it = delayed_.begin(); it != end; ++it) due.push_back(std::move(it->second));
        delayed_.erase(delayed_.begin(), end);
        onException = onException_;
    }
    auto run = [&](const std::function<void()>& task) {
        try {
            task();
        } catch (...) {
            if (onException) {
                onException(std::current_exception());
            } else {
                try {
                    // Rethrows the exception in flight to get at its what() text.
                    throw;
                } catch (const std::exception& e) {
                    std::cerr << "[Dispatcher] task failed: " << e.what() << "\n";
                } catch (...) {
                    std::cerr << "[Dispatcher] task failed\n";
                }
            }
        }
    };
    // A task that shuts the dispatcher down drops the rest of the batch, as Shutdown drops what
    // is queued.
    auto shutDownSince = [&] {
        std::lock_guard lock(mutex_);
        return shutdownGeneration_ != generation;
    };
    std::size_t count = 0;
    for (auto& task : batch) {
        if (shutDownSince()) return count;
        run(task);
        ++count;
    }
    for (auto& task : due) {
        if (shutDownSince()) return count;
        run(task);
        ++count;
    }
    return count;
}

void Dispatcher::Shutdown() {
    std::lock_guard lock(mutex_);
    shutdown_ = true;
    ++shutdownGeneration_;
    queue_.clear();
    delayed_.clear();
    done_.notify_all();
}

void Dispatcher::Restart() {
    std::lock_guard lock(mutex_);
    shutdown_ = false;
}

// Tasks that a running Pump has already taken are not counted.
std::size_t Dispatcher::PendingCount() const {
    std::lock_guard lock(mutex_);
    return queue_.size() + delayed_.size();
}

}  // namespace Corvel
