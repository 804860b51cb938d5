/*
 * Converts between time points and 32-bit seconds, clamping the 64-bit count before the narrowing
 * cast could wrap it.
 */
#include "game/services/TimestampUtil.h"

#include "platform/engine/Engine.h"

#include <algorithm>
#include <limits>

std::int32_t TimestampUtil::GetTimestamp() {
    // Without an engine the system clock serves, so a stamp can be taken before the engine exists
    // or after it is gone.
    auto* engine = Corvel::Engine::CurrentOrNull();
    return GetTimestamp(engine ? engine->UtcNow() : std::chrono::system_clock::now());
}

std::int32_t TimestampUtil::GetTimestamp(TimePoint t) {
    const std::int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(seconds, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

TimestampUtil::TimePoint TimestampUtil::UTCDateTimeFromTimestamp(std::int32_t seconds) {
    return TimePoint(std::chrono::seconds(seconds));
}
