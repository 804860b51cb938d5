/*
 * Runs tweens through whole frames of a World and compares the values and callbacks they give with
 * ones worked out by hand. The fixture fixes the frame step at a quarter second, so a one-second
 * tween takes four frames and each frame moves a linear one by a quarter of its range. Tests
 * usually run more frames than a tween needs, which shows that nothing happens after its end.
 * EaseTest checks the curves by themselves, without a World.
 */
#include "platform/ui/Tween.h"

#include "platform/engine/World.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TweenRunner.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Corvel;

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineLog::SetEcho(false);
        world.SetFrameStep(Seconds(0.25));
    }
    // Google Test builds a new fixture for each test, so tweens left running in one test do not
    // reach the next.
    World world;
};

// Starts a tween from inside a frame's Update, as game code does.
class Starter : public Component {
public:
    std::function<void()> inUpdate;

protected:
    void Update() override {
        // The field is emptied before the call, so an action runs in one frame only, and one that
        // sets inUpdate again is not wiped afterwards.
        if (auto f = std::exchange(inUpdate, nullptr)) f();
    }
};

TEST_F(TweenTest, CompletesNoEarlierThanTheNextFrame) {
    // Made between frames with no duration: the next frame completes it.
    bool done = false;
    Tween::Float(0, 1, 0, nullptr)->OnComplete([&] { done = true; });
    EXPECT_FALSE(done);
    world.RunFrame();
    EXPECT_TRUE(done);

    // Made during a frame's update: that frame's animator step leaves it alone.
    auto& starter = world.engine().CreateObject("S").AddComponent<Starter>();
    world.RunFrame();  // Start()
    bool doneInFrame = false;
    // Both start at -1, so if neither callback ran, the last check would compare -1 with 0 and
    // fail.
    std::int64_t madeIn = -1, completedIn = -1;
    starter.inUpdate = [&] {
        madeIn = world.engine().FrameCount();
        Tween::Float(0, 1, 0, nullptr)->OnComplete([&] {
            doneInFrame = true;
            completedIn = world.engine().FrameCount();
        });
    };
    world.RunFrame();
    EXPECT_FALSE(doneInFrame);
    world.RunFrame();
    EXPECT_TRUE(doneInFrame);
    EXPECT_EQ(completedIn, madeIn + 1);
}

TEST_F(TweenTest, StepsApplyTheEasedValueAndCallTheUpdateCallback) {
    std::vector<float> values;
    int updates = 0, completions = 0;
    Tween::Float(10, 20, 1.0, [&](float v) { values.push_back(v); })
        ->OnUpdate([&] { ++updates; })
        ->OnComplete([&] { ++completions; });
    // Four frames finish the tween; the other two would show a setter or callback that is called
    // after the end.
    world.RunFrames(6);
    // A quarter of the range of 10 is 2.5 a frame. These floats are exact in binary, so plain
    // equality works.
    EXPECT_EQ(values, (std::vector<float>{12.5f, 15.0f, 17.5f, 20.0f}));
    EXPECT_EQ(updates, 4);
    EXPECT_EQ(completions, 1);
}

TEST(EaseTest, KnownPoints) {
    struct Row {
        Ease ease;
        double t, expected;
    };
    // InCubic is t cubed, so 0.2 gives 0.008. OutCubic mirrors it: 1 - 0.2^3 = 0.992 at 0.8.
    // InOutCubic is 4t^3 in the first half, 0.0625 at 0.25, and its mirror in the second, 0.9375
    // at 0.75. The rows with -1 and 2 check that time outside 0 to 1 is clamped.
    const Row rows[] = {
        {Ease::Linear, 0.3, 0.3},       {Ease::InCubic, 0.5, 0.125},     {Ease::InCubic, 0.2, 0.008},
        {Ease::OutCubic, 0.5, 0.875},   {Ease::OutCubic, 0.8, 0.992},    {Ease::InOutCubic, 0.25, 0.0625},
        {Ease::InOutCubic, 0.5, 0.5},   {Ease::InOutCubic, 0.75, 0.9375}, {Ease::InOutCubic, -1, 0},
        {Ease::OutCubic, 2, 1},
    };
    for (const auto& r : rows) EXPECT_NEAR(EvaluateEase(r.ease, r.t), r.expected, 1e-9) << int(r.ease) << " at " << r.t;
    for (Ease e : {Ease::Linear, Ease::InCubic, Ease::OutCubic, Ease::InOutCubic}) {
        // The ends are compared exactly, without the tolerance used above.
        EXPECT_EQ(EvaluateEase(e, 0), 0);
        EXPECT_EQ(EvaluateEase(e, 1), 1);
    }
}

TEST_F(TweenTest, EaseShapesTheValuesOfATween) {
    std::vector<float> values;
    Tween::Float(0, 100, 1.0, [&](float v) { values.push_back(v); })->SetEase(Ease::InOutCubic);
    world.RunFrames(4);
    ASSERT_EQ(values.size(), 4u);
    // The first frame is at t = 0.25, where the curve gives 0.0625 of the range of 100.
    EXPECT_FLOAT_EQ(values[0], 6.25f);
    EXPECT_FLOAT_EQ(values[1], 50.0f);
    EXPECT_FLOAT_EQ(values[2], 93.75f);
    EXPECT_FLOAT_EQ(values[3], 100.0f);
}

TEST_F(TweenTest, KillWithAndWithoutCompleting) {
    float a = 0, b = 0;
    int aDone = 0, bDone = 0, bUpdates = 0;
    auto ta = Tween::Float(0, 8, 1.0, [&](float v) { a = v; })->OnComplete([&] { ++aDone; });
    auto tb = Tween::Float(0, 8, 1.0, [&](float v) { b = v; })->OnUpdate([&] { ++bUpdates; })->OnComplete([&] { ++bDone; });
    world.RunFrame();
    ta->Kill();
    // One frame has brought both to 2. A plain kill leaves the value there, while this one jumps
    // to 8 and calls the setter, the update callback (its second call) and the completion
    // callback.
    tb->Kill(true);
    EXPECT_FLOAT_EQ(a, 2.0f);
    EXPECT_EQ(aDone, 0);
    EXPECT_FLOAT_EQ(b, 8.0f);
    EXPECT_EQ(bDone, 1);
    EXPECT_EQ(bUpdates, 2);
    EXPECT_FALSE(ta->IsActive());
    EXPECT_TRUE(tb->IsCompleted());

    world.RunFrames(5);
    ta->Kill(true);  // already ended: nothing
    tb->Kill(true);
    EXPECT_FLOAT_EQ(a, 2.0f);
    EXPECT_EQ(aDone, 0);
    EXPECT_EQ(bDone, 1);
    EXPECT_EQ(TweenRunner::Of(world.engine()).ActiveCount(), 0u);
}

TEST_F(TweenTest, ScaledTweensHoldAtTimeScaleZeroUnscaledOnesGoOn) {
    float scaled = 0, unscaled = 0;
    Tween::Float(0, 1, 1.0, [&](float v) { scaled = v; });
    Tween::Float(0, 1, 1.0, [&](float v) { unscaled = v; })->SetUnscaledTime();
    world.engine().SetTimeScale(0);
    world.RunFrames(2);
    EXPECT_FLOAT_EQ(scaled, 0.0f);
    // Two frames of 0.25 s count in full here, although the engine's scaled time stands still.
    EXPECT_FLOAT_EQ(unscaled, 0.5f);
}

TEST_F(TweenTest, IntTweenRoundsAndEndsExactly) {
    std::vector<int> values;
    Tween::Int(0, 3, 1.0, [&](int v) { values.push_back(v); });
    world.RunFrames(4);
    // 0.75 -> 1, 1.5 -> 2 (half to even), 2.25 -> 2, then the end value.
    EXPECT_EQ(values, (std::vector<int>{1, 2, 2, 3}));
}

TEST_F(TweenTest, ObjectTweensMoveTheTransformAndDieWithTheObject) {
    auto& label = world.engine().CreateObject("Label");
    auto& icon = world.engine().CreateObject("Icon");
    Tween::Scale(label, {1.3f, 1.3f, 0}, 0.5);
    Tween::Move(label, {40, 0, 0}, 0.5);
    Tween::Rotate(label, {0, 0, 90}, 0.5);
    bool iconDone = false;
    Tween::Scale(icon, {2, 2, 2}, 0.5)->OnComplete([&] { iconDone = true; });
    // Half a second is two frames, so this one is the halfway point: scale 1 to 1.3 gives 1.15, 0
    // to 40 gives 20 and 0 to 90 gives 45.
    world.RunFrame();
    EXPECT_FLOAT_EQ(label.transform().localScale.x, 1.15f);
    EXPECT_FLOAT_EQ(label.transform().localPosition.x, 20.0f);
    EXPECT_FLOAT_EQ(label.transform().localEulerAngles.z, 45.0f);
    GameObject::Destroy(&icon);
    // More than the icon's tween had left, so its completion callback would have run if the tween
    // had outlived the object.
    world.RunFrames(3);
    EXPECT_EQ(label.transform().localScale, (Vector3{1.3f, 1.3f, 0}));
    EXPECT_FALSE(iconDone);
}

TEST_F(TweenTest, SliderTweenMovesTheValueAndRaisesItsChange) {
    auto& slider = world.engine().CreateObject("Progress").AddComponent<Slider>();
    slider.maxValue = 10;
    std::vector<float> changes;
    slider.onValueChanged.AddListener([&](float v) { changes.push_back(v); });
    Tween::SliderValue(slider, 10, 0.5);
    // The third frame comes after the end and must raise no further change.
    world.RunFrames(3);
    EXPECT_EQ(changes, (std::vector<float>{5.0f, 10.0f}));
}

TEST_F(TweenTest, FailingCallbackKillsOnlyItsTween) {
    bool otherDone = false;
    // Made before the healthy tween and so stepped first, which shows that the exception does not
    // stop the rest of the step.
    Tween::Float(0, 1, 0.5, [](float) { throw std::runtime_error("setter broke"); });
    Tween::Float(0, 1, 0.5, nullptr)->OnComplete([&] { otherDone = true; });
    world.RunFrames(3);
    EXPECT_TRUE(otherDone);
    // One entry from three frames: the tween was dropped at its first throw and not stepped again.
    EXPECT_EQ(world.log().Count("setter broke"), 1u);
}

}  // namespace
