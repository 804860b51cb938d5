#include "platform/engine/Routine.h"

namespace Corvel {

Wait Wait::NextFrame() { return Wait(); }

Wait Wait::ScaledSeconds(double seconds) {
    Wait w;
    w.kind_ = Kind::ScaledSeconds;
    w.seconds_ = seconds;
    return w;
}

Wait Wait::RealSeconds(double seconds) {
    Wait w;
    w.kind_ = Kind::RealSeconds;
    w.seconds_ = seconds;
    return w;
}

Wait Wait::Until(std::function<bool()> condition) {
    Wait w;
    w.kind_ = Kind::Until;
    w.condition_ = std::move(condition);
    return w;
}

Wait Wait::End(const RoutineHandle& other) {
    Wait w;
    w.kind_ = Kind::RoutineEnd;
    w.other_ = other.State();
    return w;
}

Wait Wait::Run(Routine sub) {
    Wait w;
    w.kind_ = Kind::SubRoutine;
    w.sub_ = std::make_unique<Routine>(std::move(sub));
    return w;
}

Wait::Wait(Wait&&) noexcept = default;
Wait& Wait::operator=(Wait&&) noexcept = default;
Wait::~Wait() = default;

void Wait::await_suspend(std::coroutine_handle<RoutinePromise> h) noexcept {
    h.promise().wait = std::make_unique<Wait>(std::move(*this));
}

Routine RoutinePromise::get_return_object() noexcept {
    return Routine(std::coroutine_handle<RoutinePromise>::from_promise(*this));
}

Wait RoutinePromise::await_transform(const RoutineHandle& other) { return Wait::End(other); }

Wait RoutinePromise::await_transform(Routine&& sub) { return Wait::Run(std::move(sub)); }

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        auto old = std::exchange(handle_, std::exchange(o.handle_, {}));
        if (old) old.destroy();
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

bool Routine::Step() {
    if (!handle_ || handle_.done()) return false;
    auto& promise = handle_.promise();
    promise.wait.reset();
    handle_.resume();
    if (promise.error) std::rethrow_exception(std::exchange(promise.error, nullptr));
    return !handle_.done();
}

Wait Routine::TakeWait() {
    if (!handle_ || !handle_.promise().wait) return Wait::NextFrame();
    Wait w = std::move(*handle_.promise().wait);
    handle_.promise().wait.reset();
    return w;
}

std::string_view Routine::Name() const noexcept { return handle_ ? handle_.promise().name : std::string_view(); }

void FinishRoutine(RoutineState& state) {
    if (state.finished) return;
    state.stopRequested = true;
    if (state.executing) return;
    state.finished = true;
    state.waitingOn.reset();
    // Moved out first, so that code run by the frame's destructors sees a finished state.
    auto wait = std::move(state.wait);
    Routine dead = std::move(state.routine);
}

void RoutineHandle::Stop() const {
    if (state_) FinishRoutine(*state_);
}

}  // namespace Corvel
