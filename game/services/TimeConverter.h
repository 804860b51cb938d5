#pragma once
// TimeConverter: the time between two moments. Moments are UTC time points, so no conversion from
// local time is needed.

#include <chrono>

class TimeConverter {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // (max - min) in seconds, with millisecond resolution; negative when max is earlier.
    static float TimeDifference(TimePoint max, TimePoint min);
};
