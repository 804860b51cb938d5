/*
 * Checks the stamp conversion at its edges, the source of the current time, and the difference
 * between two moments.
 */
#include "game/services/TimestampUtil.h"

#include "game/services/TimeConverter.h"
#include "platform/engine/World.h"

#include <gtest/gtest.h>

#include <limits>

namespace Corvel {
namespace {

using namespace std::chrono;
using TimePoint = system_clock::time_point;

// The negative case tells truncation from rounding down: -1.9 s gives -1, where a floor would give
// -2. The two outer cases lie more than a day past the range, where a plain cast would wrap.
TEST(TimestampUtil, WholeSecondsTruncatedAndSaturatedAtTheThirtyTwoBitRange) {
    struct Case {
        const char* label;
        TimePoint time;
        std::int32_t stamp;
    } cases[] = {
        {"epoch", TimePoint{}, 0},
        {"1.9 s", TimePoint(milliseconds(1900)), 1},
        {"-1.9 s toward zero", TimePoint(milliseconds(-1900)), -1},
        {"last second that fits", TimePoint(seconds(2147483647)), std::numeric_limits<std::int32_t>::max()},
        {"after 2038-01-19 03:14:07", TimePoint(seconds(2147483648LL + 86400)), std::numeric_limits<std::int32_t>::max()},
        {"long before 1901", TimePoint(seconds(-2147483649LL - 86400)), std::numeric_limits<std::int32_t>::min()},
    };
    for (const auto& c : cases) EXPECT_EQ(TimestampUtil::GetTimestamp(c.time), c.stamp) << c.label;
    EXPECT_EQ(TimestampUtil::UTCDateTimeFromTimestamp(0), TimePoint{});
    EXPECT_EQ(TimestampUtil::UTCDateTimeFromTimestamp(-5), TimePoint(seconds(-5)));
}

TEST(TimestampUtil, NowComesFromTheHostClock) {
    // The world provides the engine whose clock GetTimestamp reads, in place of the system clock.
    World world;
    // The 999 ms would round up to the next second; they must be cut off.
    world.clock().SetUtc(TimePoint(seconds(1'700'000'000) + milliseconds(999)));
    EXPECT_EQ(TimestampUtil::GetTimestamp(), 1'700'000'000);
}

TEST(TimeConverter, DifferenceInSeconds) {
    const TimePoint t(seconds(1'000'000));
    EXPECT_FLOAT_EQ(TimeConverter::TimeDifference(t, t), 0.0f);
    EXPECT_FLOAT_EQ(TimeConverter::TimeDifference(t + milliseconds(1500), t), 1.5f);
    // The earlier moment comes first, so the sign must survive.
    EXPECT_FLOAT_EQ(TimeConverter::TimeDifference(t, t + seconds(2)), -2.0f);
}

}  // namespace
}  // namespace Corvel
