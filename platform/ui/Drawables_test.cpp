// Lines, particles and clipping masks of the UI model.
#include "platform/ui/LineRenderer.h"
#include "platform/ui/ParticleSystem.h"
#include "platform/ui/RectMask.h"

#include "platform/engine/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiRaycaster.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Corvel;
using Points = std::vector<Vector2>;

// In the first case the middle point is 0.5 from the segment between the ends, within the
// tolerance of 1, while the corner at distance 5 stays. The square starts and ends at the same
// point, so its first pass measures plain distances to that point and splits at {10, 10}, about
// 14.1 away. The point {5, 0.2} goes only once {10, 0} is kept and it lies 0.2 from the bottom
// edge.
TEST(LineRendererTest, SimplifyDropsOnlyPointsWithinTheTolerance) {
    struct Case {
        const char* name;
        Points in;
        float tolerance;
        Points expected;
    } cases[] = {
        {"collinear middle dropped", {{0, 0}, {5, 0.5f}, {10, 0}}, 1, {{0, 0}, {10, 0}}},
        {"corner kept", {{0, 0}, {5, 5}, {10, 0}}, 1, {{0, 0}, {5, 5}, {10, 0}}},
        {"square keeps its corners", {{0, 0}, {5, 0.2f}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 1,
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {"two points untouched", {{0, 0}, {1, 1}}, 5, {{0, 0}, {1, 1}}},
    };
    for (const auto& c : cases) {
        LineRenderer line;
        line.SetPositions(c.in);
        line.Simplify(c.tolerance);
        EXPECT_EQ(line.Positions(), c.expected) << c.name;
    }
}

TEST(LineRendererTest, PositionsAndBlendAlongTheLine) {
    LineRenderer line;
    // The count has to be set first, because setting a position never grows the line.
    line.SetPositionCount(3);
    line.SetPosition(1, {4, 5});
    line.SetPosition(7, {9, 9});  // out of range: ignored
    EXPECT_EQ(line.GetPosition(1), (Vector2{4, 5}));
    EXPECT_EQ(line.PositionCount(), 3);
    line.startWidth = 0;
    line.endWidth = 4;
    line.startColor = {1, 0, 0, 1};
    line.endColor = {0, 0, 1, 0};
    // Halfway from 0 to 4 gives 2; the colour blends alpha the same way, from 1 to 0.5.
    EXPECT_FLOAT_EQ(line.WidthAt(0.5f), 2);
    EXPECT_EQ(line.ColorAt(0.5f), (Color{0.5f, 0, 0.5f, 0.5f}));
}

class DrawablesTest : public ::testing::Test {
protected:
    void SetUp() override { EngineLog::SetEcho(false); }
    World world;
};

TEST_F(DrawablesTest, BurstMovesFallsFadesAndEnds) {
    auto& object = world.engine().CreateObject("Sparkle");
    auto& ps = object.AddComponent<ParticleSystem>();
    ps.startSpeed = 60;
    ps.startLifetime = 1;
    ps.gravity = {0, -120};
    ps.startSize = 10;
    ps.endSize = 0;
    // A full circle of spread maps a random value of 0.5 to no deviation and 0.75 to (0.75 - 0.5)
    // * 360 = 90 degrees.
    ps.spreadDegrees = 360;
    ps.directionDegrees = 0;
    // The values are queued before Emit because each particle gets its direction when it is
    // emitted.
    world.random().PushValue(0.5f);  // straight along the direction: to the right
    world.random().PushValue(0.75f); // +90 degrees: straight up
    ps.Emit(2);
    ASSERT_EQ(ps.Particles().size(), 2u);

    world.SetFrameStep(Seconds(0.25));
    world.RunFrames(2);  // half a second (Start, then Update twice)
    const auto& right = ps.Particles()[0];
    const auto& up = ps.Particles()[1];
    // After 0.5 s at speed 60 the ideal distance is 30, and the upward particle is at 30 - 15 = 15
    // under gravity. The loose bounds leave room for the error of stepping by frames.
    EXPECT_GT(right.position.x, 20);
    EXPECT_LT(right.position.y, 0);  // gravity pulls it down
    EXPECT_NEAR(up.position.x, 0, 1e-3);
    EXPECT_GT(up.position.y, 0);
    // Halfway through its life a particle must already have shrunk and faded.
    EXPECT_LT(ps.SizeOf(right), 10);
    EXPECT_LT(ps.ColorOf(right).a, 1);

    // Three more steps bring the age to 1.25 s, past the lifetime of 1 s.
    world.RunFrames(3);
    EXPECT_TRUE(ps.Particles().empty());
}

TEST_F(DrawablesTest, EmissionRateAndLimitWhilePlaying) {
    auto& object = world.engine().CreateObject("Fountain");
    auto& ps = object.AddComponent<ParticleSystem>();
    ps.emissionRate = 10;
    // Far longer than the simulated time, so no particle expires and the counts below depend on
    // emission and the limit alone.
    ps.startLifetime = 100;
    ps.maxParticles = 15;
    world.SetFrameStep(Seconds(0.1));
    world.RunFrames(5);
    EXPECT_TRUE(ps.Particles().empty());  // not playing
    ps.Play();
    world.RunFrames(10);
    // Ten frames of 0.1 s at 10 per second emit 10 particles.
    EXPECT_EQ(ps.Particles().size(), 10u);
    world.RunFrames(10);
    // Another second would make 20, but the limit holds the count at 15.
    EXPECT_EQ(ps.Particles().size(), 15u);
    ps.Stop();
    world.RunFrames(5);
    // Stopping ends emission without removing the particles that are still alive.
    EXPECT_EQ(ps.Particles().size(), 15u);
}

TEST_F(DrawablesTest, MaskHidesClippedRowsFromTheRaycast) {
    auto& viewport = world.engine().CreateObject("Viewport");
    auto& viewRect = viewport.AddComponent<RectTransform>();
    viewRect.size = {100, 100};
    // Centred at 50, 50 with size 100, the viewport covers 0 to 100 on both axes.
    viewport.transform().localPosition = {50, 50, 0};
    auto& mask = viewport.AddComponent<RectMask>();
    auto& row = GameObject::Create("Row", &viewport);
    row.AddComponent<RectTransform>().size = {100, 40};
    row.AddComponent<Image>();
    row.transform().localPosition = {0, 60, 0};  // half scrolled out: 90..130 on screen

    // At height 95 the point is in both the row and the viewport. The viewport has no graphic of
    // its own, so the row is the only hit.
    const auto inside = UiRaycaster::RaycastAll(world.engine(), {50, 95});
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(inside[0].name, "Row");
    // Height 120 is still inside the row but above the viewport's top edge at 100, so the mask
    // must reject it.
    EXPECT_TRUE(UiRaycaster::RaycastAll(world.engine(), {50, 120}).empty());
    // The same point hits once the mask is off, which shows that clipping alone caused the miss.
    mask.SetEnabled(false);
    EXPECT_EQ(UiRaycaster::RaycastAll(world.engine(), {50, 120}).size(), 1u);
}

}  // namespace
