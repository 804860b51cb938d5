#pragma once
// TimestampUtil: time stamps as 32-bit signed whole seconds since 1970-01-01 00:00 UTC. A time
// outside that range (after 2038-01-19 03:14:07 UTC or before 1901-12-13 20:45:52 UTC) gives the
// nearest end of the range rather than a wrapped number.

#include <chrono>
#include <cstdint>

class TimestampUtil {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    TimestampUtil() = delete;

    // Now, on the engine host's clock.
    static std::int32_t GetTimestamp();
    // Whole seconds from the epoch to t, truncated toward zero.
    static std::int32_t GetTimestamp(TimePoint t);
    static TimePoint UTCDateTimeFromTimestamp(std::int32_t seconds);
};
