#include "game/level/MathParabola.h"

#include <gtest/gtest.h>

namespace {

using Corvel::Vector3;

TEST(MathParabolaTest, TheBowIsZeroAtTheEndsAndTheHeightAtTheMiddleOnItsOwnAxis) {
    struct Case {
        float t;
        Vector3 sideways, upwards;  // Parabola1, Parabola
    };
    // From (0, 0, 0) to (100, 40, 10) with height 20: straight part at t clamped to [0, 1], the
    // bow 80 t - 80 t^2 on the raw t.
    const Case cases[] = {
        {0, {0, 0, 0}, {0, 0, 0}},
        {0.25f, {25 + 15, 10, 2.5f}, {25, 10 + 15, 2.5f}},
        {0.5f, {50 + 20, 20, 5}, {50, 20 + 20, 5}},
        {1, {100, 40, 10}, {100, 40, 10}},
        {1.5f, {100 - 60, 40, 10}, {100, 40 - 60, 10}},  // past the end: no further, bowed back
        {-0.5f, {0 - 60, 0, 0}, {0, 0 - 60, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        const Vector3 s = MathParabola::Parabola1({0, 0, 0}, {100, 40, 10}, 20, c.t);
        const Vector3 u = MathParabola::Parabola({0, 0, 0}, {100, 40, 10}, 20, c.t);
        EXPECT_NEAR(s.x, c.sideways.x, 1e-4);
        EXPECT_NEAR(s.y, c.sideways.y, 1e-4);
        EXPECT_NEAR(s.z, c.sideways.z, 1e-4);
        EXPECT_NEAR(u.x, c.upwards.x, 1e-4);
        EXPECT_NEAR(u.y, c.upwards.y, 1e-4);
        EXPECT_NEAR(u.z, c.upwards.z, 1e-4);
    }
}

}  // namespace
