#pragma once
// FuzzGuard: the resource limits every fuzz target puts around one decoder call. While a guard
// lives, the heap bytes allocated on top of what was live when it began may not pass
// 64 x the input size + 1 MiB at any moment, and the process's processor time in user mode may
// not pass 10 ms a kilobyte of input (at least 50 ms: the sanitizer builds run several times slower than
// a release build). Past either limit the guard prints what it saw and aborts, so the fuzzer
// reports the input like any crash.
//
// The heap is counted through the sanitizer allocator's hooks, so only in a sanitizer build. The
// replay programs run in the ordinary test build, where a timed check would make the tests depend
// on the machine's load: the time is checked only when built for fuzzing (CORVEL_FUZZ_TIME_LIMIT).

#include <cstddef>
#include <cstdint>
#include <span>

namespace Corvel::Fuzz {

class FuzzGuard {
public:
    static constexpr std::size_t MEMORY_FACTOR = 64;
    static constexpr std::size_t MEMORY_SLACK_BYTES = std::size_t{1} << 20;
    static constexpr double MS_PER_KB = 10.0;
    static constexpr double MIN_TIME_MS = 50.0;

    // `what` names the call in the abort message; it must outlive the guard. Without
    // `abortWhenSlow` a call past the time limit only sets OverTime.
    FuzzGuard(const char* what, std::size_t inputBytes, bool abortWhenSlow = true);
    ~FuzzGuard();
    FuzzGuard(const FuzzGuard&) = delete;
    FuzzGuard& operator=(const FuzzGuard&) = delete;

    // Widens both limits as if the input were `bytes` longer: for a compressed input, the text it
    // inflates to is the input of the reader behind the inflater.
    void AddInput(std::size_t bytes);
    // Widens the memory limit by a fixed cost the code under test has whatever the input (the
    // pictures a level loader always keeps).
    void AllowBytes(std::size_t bytes);

    // Whether the processor time so far is past the limit.
    bool OverTime() const;

    // Peak heap bytes on top of the start, so far.
    static std::int64_t PeakBytes();

private:
    bool abortWhenSlow_;
};

// Runs `call` under a guard for `input`. A call past the time limit runs once more, and only a
// second slow run aborts: one slow run can be the machine's doing (the sanitizer allocator
// emptying its quarantine inside a free, a processor shared with other work), while a slow
// decoder is slow both times. So `call` must be repeatable: it takes what it reads afresh.
template <class F>
void Guarded(const char* what, std::span<const std::uint8_t> input, F&& call) {
    bool slow = false;
    {
        FuzzGuard guard(what, input.size(), false);
        call(guard);
        slow = guard.OverTime();
    }
    if (!slow) return;
    FuzzGuard guard(what, input.size());
    call(guard);
}

}  // namespace Corvel::Fuzz
