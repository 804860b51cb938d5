#pragma once
// A cancellable delay on an injectable clock. Returns true when the time passed, false when the
// token was cancelled first.

#include "platform/runtime/CancellationToken.h"
#include "platform/runtime/Clock.h"

namespace Corvel {

inline bool Delay(Clock& clock, Clock::Duration d, const CancellationToken& token = {}) {
    if (token.IsCancelled()) return false;
    return clock.SleepFor(d, token);
}

inline bool Delay(Clock::Duration d, const CancellationToken& token = {}) {
    return Delay(*Clock::Default(), d, token);
}

}  // namespace Corvel
