/*
 * Checks how coroutines started on a component run, wait and end, by driving a World frame by
 * frame and comparing what their bodies recorded. A body appends to a Trace or holds a Local that
 * counts its destruction; a test starts it through the host, moves time on, then looks at the
 * trace, the handle or the number of running routines. The start call itself runs a body up to its
 * first wait, and the world's frames run the rest. Two parameterized suites repeat one test over a
 * table of wait kinds and a table of ways to stop.
 */
#include "platform/engine/World.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Corvel;

namespace {

struct Host : Component {};

struct Trace {
    std::vector<std::string> steps;
    void Add(std::string s) { steps.push_back(std::move(s)); }
};

// Counts its own destruction, so that tests see a routine's frame (and its locals) go away.
struct Local {
    // Written to when the coroutine frame dies, so the counter must outlive that frame. Each body
    // constructs its Local in place, without a copy, so one destroyed frame adds exactly one.
    int* destroyed;
    ~Local() { ++*destroyed; }
};

// The trace length tells where this routine stands: 1 while it waits, 2 once it has resumed. The
// wait is made by a call inside the body, so it comes into being when the routine starts, not when
// Steps is called. A plain function pointer is enough because the lambdas passed in capture
// nothing.
Routine Steps(Trace& t, Wait (*wait)()) {
    t.Add("begin");
    co_await wait();
    t.Add("after wait");
}

class RoutineTest : public ::testing::Test {
protected:
    // The host reference is bound to a component inside the world, which works because members are
    // initialized in declaration order and world stands before host.
    RoutineTest() : host(world.engine().CreateObject("host").AddComponent<Host>()) { world.RunFrame(); }
    World world;
    Host& host;
    Trace trace;
};

TEST_F(RoutineTest, StartRunsToTheFirstWaitInsideTheCall) {
    auto h = host.StartRoutine(Steps(trace, [] { return NextFrame(); }));
    EXPECT_EQ(trace.steps, (std::vector<std::string>{"begin"}));
    EXPECT_TRUE(h.IsRunning());
    world.RunFrame();
    EXPECT_EQ(trace.steps, (std::vector<std::string>{"begin", "after wait"}));
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, RoutineWithoutWaitEndsInsideTheStartCall) {
    auto h = host.StartRoutine([](Trace& t) -> Routine {
        t.Add("ran");
        co_return;
    }(trace));
    // Without a wait there is nothing to resume: the body ends before StartRoutine returns, so no
    // frame is run here and the engine counts no routine.
    EXPECT_EQ(trace.steps.size(), 1u);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(world.engine().RunningRoutineCount(), 0u);
}

// One row per wait kind: how many frames of 0.5 s it takes to resume at time scale 1 and at 0.
struct WaitCase {
    const char* name;
    Wait (*make)();
    int framesAtScale1;  // -1: never within the test's frames
    int framesAtScale0;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in
// messages instead of the bytes of the struct.
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class WaitKinds : public RoutineTest, public ::testing::WithParamInterface<WaitCase> {};

// Expects a trace that already holds the entry made at the start; the second entry marks the
// resume. Gives the 1-based number of the frame in which it appeared, or -1 after limit frames
// without it.
int FramesUntilResumed(World& world, Trace& trace, int limit) {
    for (int frame = 1; frame <= limit; ++frame) {
        world.RunFrame(Seconds(0.5));
        if (trace.steps.size() == 2) return frame;
    }
    return -1;
}

TEST_P(WaitKinds, ResumeAfterTheExpectedFrames) {
    const auto& c = GetParam();
    for (float scale : {1.0f, 0.0f}) {
        SCOPED_TRACE(scale);
        // Must come before the start, which records "begin" at once: FramesUntilResumed relies on
        // exactly one entry being there.
        trace.steps.clear();
        world.engine().SetTimeScale(scale);
        host.StartRoutine(Steps(trace, c.make));
        // Eight frames of 0.5 s are 4 s, well past the longest wait of 1.5 s in the table, so -1
        // means the wait is held and not merely long.
        EXPECT_EQ(FramesUntilResumed(world, trace, 8), scale == 1.0f ? c.framesAtScale1 : c.framesAtScale0);
        // Ends a routine that is still waiting, as the "Scaled" row leaves one at scale 0.
        host.StopAllRoutines();
    }
}

// The 1.5 s rows need 1.5 / 0.5 = 3 frames. Zero seconds and a condition that already holds still
// cost one frame, since a wait does not end inside the start call. The last argument builds the
// test names, which GoogleTest limits to letters, digits and underscores and which must be unique
// in the suite.
INSTANTIATE_TEST_SUITE_P(Engine, WaitKinds,
                         ::testing::Values(WaitCase{"NextFrame", [] { return NextFrame(); }, 1, 1},
                                           WaitCase{"ScaledZero", [] { return WaitSeconds(0); }, 1, 1},
                                           WaitCase{"Scaled", [] { return WaitSeconds(1.5); }, 3, -1},
                                           WaitCase{"Real", [] { return WaitRealSeconds(1.5); }, 3, 3},
                                           WaitCase{"ConditionTrue", [] { return WaitUntil([] { return true; }); }, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, ScaledWaitResumesWhenTheTimeScaleComesBack) {
    world.engine().SetTimeScale(0);
    host.StartRoutine(Steps(trace, [] { return WaitSeconds(1); }));
    // Five seconds pass at scale 0, yet none of them counts towards the 1 s wait.
    world.Advance(5.0);
    EXPECT_EQ(trace.steps.size(), 1u);
    world.engine().SetTimeScale(2);
    world.RunFrame(Seconds(0.25));
    EXPECT_EQ(trace.steps.size(), 1u);  // 0.5 s of game time so far
    // At scale 2 each frame of 0.25 s adds 0.5 s of game time, so this second one completes the
    // wait.
    world.RunFrame(Seconds(0.25));
    EXPECT_EQ(trace.steps.size(), 2u);
}

TEST_F(RoutineTest, ConditionIsTestedOncePerFrameStartingWithTheNextFrame) {
    int tests = 0;
    bool open = false;
    // The state is passed as parameters and not captured: the coroutine frame keeps its
    // parameters, while captures would live in the lambda object, a temporary that is gone before
    // the first resume.
    host.StartRoutine([](int& tests, bool& open, Trace& t) -> Routine {
        co_await WaitUntil([&] {
            ++tests;
            return open;
        });
        t.Add("through");
    }(tests, open, trace));
    EXPECT_EQ(tests, 0);
    world.RunFrames(3);
    EXPECT_EQ(tests, 3);
    open = true;
    world.RunFrame();
    // The frame whose test succeeds also resumes the routine. The count then stays at 4, because a
    // finished wait is not tested again.
    EXPECT_EQ(tests, 4);
    EXPECT_EQ(trace.steps, (std::vector<std::string>{"through"}));
    world.RunFrames(2);
    EXPECT_EQ(tests, 4);
}

TEST_F(RoutineTest, WaitsForTheEndOfAnotherRoutineAndForASubRoutine) {
    // Started first so that it resumes before the routine that waits for its handle; the order of
    // the trace entries below depends on this.
    auto inner = host.StartRoutine([](Trace& t) -> Routine {
        co_await WaitSeconds(1);
        t.Add("inner done");
    }(trace));
    host.StartRoutine([](Trace& t, RoutineHandle other) -> Routine {
        co_await other;
        t.Add("outer saw inner");
        // Awaiting a Routine runs the sub-routine at once up to its own first wait, which is why
        // "sub start" appears in the same frame as "outer saw inner". The outer body goes on only
        // after the sub-routine has ended.
        co_await [](Trace& t) -> Routine {
            t.Add("sub start");
            co_await NextFrame();
            t.Add("sub end");
        }(t);
        t.Add("outer end");
    }(trace, inner));
    world.Advance(0.9);
    EXPECT_TRUE(trace.steps.empty());
    world.Advance(0.1);
    // The outer routine comes later in start order, so it sees the end in the same frame.
    EXPECT_EQ(trace.steps, (std::vector<std::string>{"inner done", "outer saw inner", "sub start"}));
    world.RunFrames(3);
    EXPECT_EQ(trace.steps.back(), "outer end");
    EXPECT_EQ(world.engine().RunningRoutineCount(), 0u);
}

// Each way of ending a routine from outside: its code after the wait never runs and its frame
// (with its locals) is destroyed.
struct StopCase {
    const char* name;
    void (*stop)(World&, Host&, const RoutineHandle&);
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopWays : public RoutineTest, public ::testing::WithParamInterface<StopCase> {};

// The routine is stopped 1 s into a 3 s wait, and 5 more seconds then show that it would have
// resumed if it still existed. A count of exactly 1 rules out both a leaked frame and a frame
// destroyed twice.
TEST_P(StopWays, StoppedRoutineNeverResumesAndIsFreed) {
    int destroyed = 0;
    auto h = host.StartRoutine([](Trace& t, int* destroyed) -> Routine {
        Local local{destroyed};
        co_await WaitSeconds(3);
        t.Add("after wait");
    }(trace, &destroyed));
    world.Advance(1.0);
    GetParam().stop(world, host, h);
    // Read before another frame runs, so each way of stopping must take effect inside its own
    // call. Only the handle is used from here on, since two of the rows destroy the host.
    EXPECT_FALSE(h.IsRunning());
    world.Advance(5.0);
    EXPECT_TRUE(trace.steps.empty());
    EXPECT_EQ(destroyed, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, StopWays,
    ::testing::Values(StopCase{"Handle", [](World&, Host&, const RoutineHandle& h) { h.Stop(); }},
                      StopCase{"AllOfOwner", [](World&, Host& c, const RoutineHandle&) { c.StopAllRoutines(); }},
                      StopCase{"DestroyObject",
                               [](World& w, Host& c, const RoutineHandle&) { w.engine().Destroy(c.gameObject()); }},
                      StopCase{"DestroyComponent",
                               [](World& w, Host& c, const RoutineHandle&) { w.engine().Destroy(c); }},
                      StopCase{"DeactivateObject",
                               [](World&, Host& c, const RoutineHandle&) { c.gameObject().SetActive(false); }},
                      StopCase{"DeactivateParent",
                               [](World& w, Host& c, const RoutineHandle&) {
                                   // The object's own active flag is left alone here; it becomes
                                   // inactive only through the parent it has just been given.
                                   auto& parent = w.engine().CreateObject("parent");
                                   c.gameObject().SetParent(&parent);
                                   parent.SetActive(false);
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, DisablingOnlyTheComponentKeepsItsRoutinesRunning) {
    host.StartRoutine(Steps(trace, [] { return NextFrame(); }));
    host.SetEnabled(false);
    world.RunFrame();
    EXPECT_EQ(trace.steps.size(), 2u);
}

TEST_F(RoutineTest, RoutineThatDeactivatesItsOwnObjectEndsAtThatWait) {
    int destroyed = 0;
    auto h = host.StartRoutine([](Host& self, Trace& t, int* destroyed) -> Routine {
        Local local{destroyed};
        co_await NextFrame();
        // The running step is not cut off: a coroutine can be destroyed only while suspended, so
        // the body goes on to its next wait and ends there. Hence the entry after this call is
        // recorded and "never" is not.
        self.gameObject().SetActive(false);
        t.Add("still inside the step");
        co_await NextFrame();
        t.Add("never");
    }(host, trace, &destroyed));
    world.RunFrames(3);
    EXPECT_EQ(trace.steps, (std::vector<std::string>{"still inside the step"}));
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(destroyed, 1);
}

TEST_F(RoutineTest, ExceptionEndsOnlyItsRoutineAndIsLogged) {
    auto failing = host.StartRoutine([]() -> Routine {
        co_await NextFrame();
        throw std::runtime_error("broken step");
    }());
    // Started after the failing routine, so in the first frame it is resumed after the throw.
    // Three ticks in three frames show that the exception did not cost it a turn.
    auto healthy = host.StartRoutine([](Trace& t) -> Routine {
        for (int i = 0; i < 3; ++i) {
            co_await NextFrame();
            t.Add("tick");
        }
    }(trace));
    world.RunFrames(3);
    EXPECT_FALSE(failing.IsRunning());
    EXPECT_EQ(trace.steps.size(), 3u);
    bool logged = false;
    // The level and the text must match on the same line, so an ordinary message quoting the text
    // would not count.
    for (auto& line : world.log().Lines())
        if (line.level == LogLevel::Exception && line.text.find("broken step") != std::string::npos) logged = true;
    EXPECT_TRUE(logged);
    EXPECT_FALSE(healthy.IsRunning());
}

TEST_F(RoutineTest, ExceptionBeforeTheFirstWaitIsLoggedAndTheCallerGoesOn) {
    auto h = host.StartRoutine([]() -> Routine {
        throw std::logic_error("at once");
        // Not reached, but it makes the lambda a coroutine. Without it the lambda would be an
        // ordinary function, and the exception would leave it before StartRoutine was even called.
        co_return;
    }());
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(world.log().Contains("at once"));
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefused) {
    host.gameObject().SetActive(false);
    auto h = host.StartRoutine(Steps(trace, [] { return NextFrame(); }));
    EXPECT_FALSE(h.Valid());
    // Calling Steps only creates the routine; its body runs when it is started. A refused start
    // therefore leaves no "begin" behind.
    EXPECT_TRUE(trace.steps.empty());
    EXPECT_TRUE(world.log().Contains("inactive"));
}

TEST_F(RoutineTest, RoutinesResumeInStartOrder) {
    for (int i = 0; i < 3; ++i)
        host.StartRoutine([](Trace& t, int i) -> Routine {
            co_await WaitSeconds(0.1 * (3 - i));  // later starts wait less, but all end in one frame
            t.Add(std::to_string(i));
        }(trace, i));
    // The waits are 0.3, 0.2 and 0.1 s for the routines 0, 1 and 2, so one frame of 1 s ends them
    // all. Resuming by due time would give 2, 1, 0.
    world.RunFrame(Seconds(1));
    EXPECT_EQ(trace.steps, (std::vector<std::string>{"0", "1", "2"}));
}

TEST_F(RoutineTest, RoutineKeepsItsCoroutineNameAsTextForm) {
    Routine r = Steps(trace, [] { return NextFrame(); });
    EXPECT_NE(r.Name().find("Steps"), std::string_view::npos);
}

TEST(RoutineLifetime, UnstartedAndRunningRoutinesAreFreedWithTheirOwners) {
    // Declared outside the block because the frames write to it while the world is torn down at
    // the block's end. The two started routines add one each and the unstarted one adds nothing,
    // which gives 2.
    int destroyed = 0;
    {
        Trace trace;
        auto make = [&] {
            return [](int* d) -> Routine {
                Local local{d};
                co_await WaitSeconds(100);
            }(&destroyed);
        };
        { Routine unstarted = make(); }  // never started: its locals never existed
        World world;
        auto& host = world.engine().CreateObject("h").AddComponent<Host>();
        host.StartRoutine(make());
        host.StartRoutine(make());
        world.RunFrame();
    }
    EXPECT_EQ(destroyed, 2);
}

}  // namespace
