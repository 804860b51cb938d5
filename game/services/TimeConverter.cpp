/*
 * Cuts the difference to whole milliseconds, then divides as double before narrowing to float.
 */
#include "game/services/TimeConverter.h"

float TimeConverter::TimeDifference(TimePoint max, TimePoint min) {
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(max - min).count();
    return static_cast<float>(static_cast<double>(milliseconds) / 1000.0);
}
