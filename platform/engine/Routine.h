#pragma once
// Routines: C++20 coroutines that the engine resumes frame by frame.
//
//   Corvel::Routine Blink(Corvel::GameObject& light) {
//       for (;;) {
//           light.SetActive(!light.ActiveSelf());
//           co_await Corvel::WaitSeconds(0.5);        // scaled game time
//       }
//   }
//   component.StartRoutine(Blink(obj));
//
// Contract:
// - A Routine is created suspended; nothing runs until it is started on a component
//   (Component::StartRoutine) or stepped by hand (Step). Starting runs it up to its first wait
//   inside the start call.
// - Waits (co_await): NextFrame(); WaitSeconds(s) on scaled game time (held while the time scale is
//   0); WaitRealSeconds(s) on real time; WaitUntil(fn), fn tested once per frame; a RoutineHandle
//   (the end of another routine); a Routine value (started on the same owner, then waited for).
//   A wait begun in one frame is first tested in the next frame's routine step.
// - An exception thrown by a routine ends that routine only; the engine logs it at Exception level.
// - A stopped routine is never resumed again; its frame (and its locals) are destroyed at once, or
//   as soon as it suspends if it stopped itself.
// - Main thread only.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>

namespace Corvel {

class Component;
class Routine;
class RoutineHandle;
struct RoutineState;
struct RoutinePromise;

// One wait instruction. Yielded by a routine with co_await; a wrapper that steps another routine
// by hand can take the inner routine's wait (Routine::TakeWait) and co_await it itself.
class Wait {
public:
    enum class Kind { NextFrame, ScaledSeconds, RealSeconds, Until, RoutineEnd, SubRoutine };

    static Wait NextFrame();
    static Wait ScaledSeconds(double seconds);
    static Wait RealSeconds(double seconds);
    static Wait Until(std::function<bool()> condition);
    static Wait End(const RoutineHandle& other);
    static Wait Run(Routine sub);

    Wait(Wait&&) noexcept;
    Wait& operator=(Wait&&) noexcept;
    ~Wait();

    Kind GetKind() const { return kind_; }
    double Seconds() const { return seconds_; }

    // Awaiter: the instruction is handed to the routine's promise; the engine resumes the routine
    // when it is met.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<RoutinePromise> h) noexcept;
    void await_resume() const noexcept {}

private:
    friend class Engine;
    Wait() = default;
    Kind kind_ = Kind::NextFrame;
    double seconds_ = 0;
    std::function<bool()> condition_;
    std::shared_ptr<RoutineState> other_;
    std::unique_ptr<Routine> sub_;
};

inline Wait NextFrame() { return Wait::NextFrame(); }
inline Wait WaitSeconds(double seconds) { return Wait::ScaledSeconds(seconds); }
inline Wait WaitRealSeconds(double seconds) { return Wait::RealSeconds(seconds); }
inline Wait WaitUntil(std::function<bool()> condition) { return Wait::Until(std::move(condition)); }

struct RoutinePromise {
    // The coroutine's own name (its function signature), kept as the routine's text form.
    explicit RoutinePromise(std::source_location where = std::source_location::current())
        : name(where.function_name()) {}

    Routine get_return_object() noexcept;
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }

    Wait&& await_transform(Wait&& w) noexcept { return std::move(w); }
    Wait await_transform(const RoutineHandle& other);
    Wait await_transform(Routine&& sub);

    const char* name;
    std::unique_ptr<Wait> wait;
    std::exception_ptr error;
};

class Routine {
public:
    using promise_type = RoutinePromise;

    Routine() = default;
    explicit Routine(std::coroutine_handle<RoutinePromise> h) noexcept : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool Valid() const noexcept { return static_cast<bool>(handle_); }
    explicit operator bool() const noexcept { return Valid(); }
    bool Done() const noexcept { return !handle_ || handle_.done(); }

    // Runs the routine to its next wait or its end. True while it waits (TakeWait then gives the
    // wait), false once it has ended. An exception of the routine ends it and is rethrown here.
    bool Step();
    // The wait the routine is suspended on (moved out; call once per Step).
    Wait TakeWait();
    // The routine's text form: the signature of the coroutine function that made it.
    std::string_view Name() const noexcept;

private:
    std::coroutine_handle<RoutinePromise> handle_;
};

// Shared state of a started routine; the engine owns the scheduling, handles only observe it.
struct RoutineState {
    std::uint64_t id = 0;
    Routine routine;
    std::unique_ptr<Wait> wait;
    Component* owner = nullptr;
    std::int64_t waitFrame = 0;   // frame in which the current wait began
    double deadline = 0;          // for timed waits, on the clock of the wait's kind
    std::shared_ptr<RoutineState> waitingOn;
    bool executing = false;
    bool stopRequested = false;
    bool finished = false;
    std::string name;
};

// Ends a routine state: marks it finished and destroys its frame, unless it is executing right
// now, in which case it ends when it next suspends.
void FinishRoutine(RoutineState& state);

// What StartRoutine returns: tells whether the routine still runs, and stops it.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}

    bool Valid() const { return static_cast<bool>(state_); }
    explicit operator bool() const { return Valid(); }
    // True until the routine has ended or was stopped.
    bool IsRunning() const { return state_ && !state_->finished; }
    // Stops the routine: it is never resumed again. Does nothing when it already ended.
    void Stop() const;
    const std::shared_ptr<RoutineState>& State() const { return state_; }
    friend bool operator==(const RoutineHandle& a, const RoutineHandle& b) { return a.state_ == b.state_; }

private:
    std::shared_ptr<RoutineState> state_;
};

}  // namespace Corvel
