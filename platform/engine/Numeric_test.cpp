#include "platform/engine/Numeric.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace Corvel;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

TEST(Numeric, FloatsToIntTruncateAndSaturate) {
    struct Case {
        double in;
        int out;
    } cases[] = {
        {0.0, 0},       {2.9, 2},       {-2.9, -2},       {2147483647.0, kMax}, {2147483648.0, kMax},
        {1e300, kMax},  {-1e300, kMin}, {kInf, kMax},     {-kInf, kMin},        {kNaN, 0},
        {-2147483648.0, kMin},          {-2147483649.0, kMin},
    };
    for (const auto& c : cases) EXPECT_EQ(ToIntSaturated(c.in), c.out) << c.in;
    EXPECT_EQ(ToIntSaturated(3.0e9f), kMax);
    EXPECT_EQ(ToIntSaturated(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(Numeric, IntegersFromWiderOrUnsignedTypesSaturate) {
    EXPECT_EQ(SaturatingCast<int>(std::int64_t{5000000000}), kMax);
    EXPECT_EQ(SaturatingCast<int>(std::int64_t{-5000000000}), kMin);
    EXPECT_EQ(SaturatingCast<int>(std::uint64_t{std::numeric_limits<std::uint64_t>::max()}), kMax);
    EXPECT_EQ(SaturatingCast<std::uint16_t>(-1), 0);
    EXPECT_EQ(SaturatingCast<std::uint16_t>(70000), 65535);
    EXPECT_EQ(SaturatingCast<std::int64_t>(1e19), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(SaturatingCast<std::uint32_t>(-0.5), 0u);
    EXPECT_EQ(SaturatingCast<int>(123), 123);
}

TEST(Numeric, RoundingHalvesAwayFromZeroAndSaturates) {
    EXPECT_EQ(RoundSaturated(2.5), 3);
    EXPECT_EQ(RoundSaturated(-2.5), -3);
    EXPECT_EQ(RoundSaturated(2147483647.6), kMax);
    EXPECT_EQ(RoundSaturated(kNaN), 0);
}

}  // namespace
