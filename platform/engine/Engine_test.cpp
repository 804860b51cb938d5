/*
 * Drives an Engine by hand through its World, one RunFrame or Advance at a time, and checks the
 * callbacks, times and log lines that come out. The helper components and the animator append
 * words to a Trace vector owned by the test, so comparing the whole vector catches a wrong order
 * as well as a missing or extra call. The components hold only a raw pointer to it, which is why
 * each test declares its trace ahead of the world: locals are destroyed in reverse order. Changes
 * queued in one frame are mostly checked by running another.
 */
#include "platform/engine/World.h"

#include "platform/runtime/Dispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Corvel;

namespace {

using Trace = std::vector<std::string>;

// Writes each lifecycle and application callback it receives to the trace. The tag goes in front
// of the name, so two recorders can share a trace: with the tag "hidden " a pause reads "hidden
// Pause".
struct Recorder : Component {
    Trace* trace;
    std::string tag;
    // Inside the initializer, tag in std::move(tag) is the parameter, which hides the member of
    // the same name.
    Recorder(Trace* t, std::string tag = "") : trace(t), tag(std::move(tag)) {}
    void Note(const std::string& what) { trace->push_back(tag + what); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool p) override { Note(p ? "Pause" : "Resume"); }
    void OnApplicationFocus(bool f) override { Note(f ? "Focus" : "Blur"); }
    void OnApplicationQuit() override { Note("Quit"); }
};

// The trace stays null until a test sets it, so frames run before that leave no note.
struct NoteAnimator : FrameAnimator {
    Trace* trace = nullptr;
    void Animate(const FrameTime&) override {
        if (trace) trace->push_back("animate");
    }
};

// Reports its own destruction through the flag, which lets a test tell the moment of Destroy from
// the moment the memory is really freed. The flag has to outlive the component.
struct Freed : Component {
    bool* flag;
    explicit Freed(bool* f) : flag(f) {}
    ~Freed() override { *flag = true; }
};

// The first frame only queues work and the second shows in which order it is carried out. The
// asynchronous load counts both frames, so its scene is built at the end of the second one.
TEST(EngineFrame, StepsRunInTheFrameOrder) {
    Trace trace;  // outlives the world, whose teardown still notifies components
    World world;
    Engine& e = world.engine();
    e.RegisterScene("Next", 1, [&](Engine&) { trace.push_back("scene built"); });

    // A component that, in its first Update, sets up one thing of each step for the next frame.
    struct Planner : Component {
        Trace* t;
        bool* freed;
        explicit Planner(Trace* t, bool* freed) : t(t), freed(freed) {}
        void Update() override {
            t->push_back("Update");
            // Update runs in both frames; without this check the second one would queue everything
            // again.
            if (planned) return;
            planned = true;
            engine().After(Seconds(0), [this] { t->push_back("timer"); });
            // The task captures a copy of the trace pointer and not the component, so it doesn't
            // depend on the planner still being there when it runs.
            auto* trace = t;
            Dispatcher::Main().Post([trace] { trace->push_back("task"); });
            // The trace is passed as an argument because a coroutine copies its parameters into
            // its own frame. A capture would live in the temporary lambda, which is gone by the
            // time the routine resumes after NextFrame.
            StartRoutine([](Trace* t) -> Routine {
                co_await NextFrame();
                t->push_back("routine");
            }(t));
            engine().LoadSceneAsync("Next");  // takes two frames of loading by default
            auto& doomed = engine().CreateObject("doomed");
            doomed.AddComponent<Freed>(freed);
            engine().Destroy(doomed);
            // Read straight after Destroy, while the frame is still running. The member starts out
            // true, so the check below also fails if this line is never reached.
            freedAtDestroy = *freed;
        }
        void LateUpdate() override { t->push_back("LateUpdate"); }
        bool planned = false;
        bool freedAtDestroy = true;
    };
    bool freed = false;
    auto& planner = e.CreateObject("planner").AddComponent<Planner>(&trace, &freed);
    // The planner has to survive the switch to the scene that it loads itself.
    planner.gameObject().KeepAcrossScenes();
    e.Animator<NoteAnimator>().trace = &trace;
    e.RunFrame(Seconds(0.1));
    EXPECT_FALSE(planner.freedAtDestroy) << "memory stays valid for the rest of the frame";
    EXPECT_TRUE(freed) << "objects destroyed in a frame are freed at its end";
    // Drops the notes of the planning frame, leaving only the second frame to compare.
    trace.clear();
    e.RunFrame(Seconds(0.1));
    EXPECT_EQ(trace, (Trace{"timer", "task", "Update", "routine", "animate", "LateUpdate", "scene built"}));
}

// Game time adds 0.2 * 0.5 = 0.1 for the first frame and 0.3 * 0 = 0 for the second. Real time and
// both clocks ignore the scale and move by 0.2 + 0.3 = 0.5 s.
TEST(EngineFrame, TimeAdvancesByFrameTimesTheScale) {
    World world;
    Engine& e = world.engine();
    const auto start = world.clock().Now();
    const auto utc = world.clock().UtcNow();
    e.SetTimeScale(0.5f);
    e.RunFrame(Seconds(0.2));
    e.SetTimeScale(0.0f);
    e.RunFrame(Seconds(0.3));
    EXPECT_DOUBLE_EQ(e.Time(), 0.1);
    EXPECT_DOUBLE_EQ(e.DeltaTime(), 0.0);
    EXPECT_DOUBLE_EQ(e.UnscaledDeltaTime(), 0.3);
    EXPECT_DOUBLE_EQ(e.RealtimeSinceStartup(), 0.5);
    EXPECT_EQ(world.clock().Now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(world.clock().UtcNow() - utc, std::chrono::milliseconds(500));
    EXPECT_EQ(e.FrameCount(), 2);
}

// One frame is 16.67 ms, which is no whole number of milliseconds. Cutting each one to 16 ms would
// leave the clock at 9600 ms after 600 frames, so the fraction has to be carried along.
TEST(EngineFrame, ManualClockFollowsFractionalFramesWithoutDrift) {
    World world;
    const auto start = world.clock().Now();
    world.Advance(10.0);  // 600 frames of 1/60 s
    EXPECT_EQ(world.engine().FrameCount(), 600);
    EXPECT_EQ(world.clock().Now() - start, std::chrono::milliseconds(10000));
}

TEST(EngineFrame, BadTimeValuesAreRefusedAndLogged) {
    World world;
    Engine& e = world.engine();
    e.SetTimeScale(-1.0f);
    // NaN compares false with everything, so a plain test for values below zero would let it
    // through.
    e.SetTimeScale(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(e.TimeScale(), 1.0f);
    e.RunFrame(Seconds(std::numeric_limits<double>::infinity()));
    e.RunFrame(Seconds(-3));
    // Neither refused frame may move time; an infinite one would spoil the sum for good.
    EXPECT_EQ(e.RealtimeSinceStartup(), 0.0);
    EXPECT_EQ(world.log().Count("Time scale"), 2u);
    EXPECT_EQ(world.log().Count("Frame time"), 2u);
}

// The scale of 0 stops game time, so timers that still fire must count real time. The later one is
// registered first, to show that the due time decides and not the order of the calls.
TEST(EngineFrame, TimersRunOnRealTimeInDueOrderAndCanBeCancelled) {
    Trace trace;  // outlives the world, whose teardown still notifies components
    World world;
    Engine& e = world.engine();
    e.SetTimeScale(0);
    e.After(Seconds(0.2), [&] { trace.push_back("b"); });
    e.After(Seconds(0.1), [&] { trace.push_back("a"); });
    auto cancelled = e.After(Seconds(0.1), [&] { trace.push_back("x"); });
    EXPECT_TRUE(e.CancelTimer(cancelled));
    // A timer can be cancelled once; the second try finds nothing to cancel.
    EXPECT_FALSE(e.CancelTimer(cancelled));
    e.RunFrame(Seconds(0.05));
    EXPECT_TRUE(trace.empty());
    // Real time is now 0.55 s, past both due times, so the two timers fire in the same frame.
    e.RunFrame(Seconds(0.5));
    EXPECT_EQ(trace, (Trace{"a", "b"}));
}

// Start comes once, in the first frame, and isn't repeated when the component is enabled again.
// Switching the component or its object off gives the same OnDisable, and Destroy sends OnDisable
// before OnDestroy. The last frame adds nothing.
TEST(EngineLifecycle, CallbacksComeInOrderAcrossEnableAndDestroy) {
    Trace trace;  // outlives the world, whose teardown still notifies components
    World world;
    Engine& e = world.engine();
    auto& obj = e.CreateObject("o");
    auto& r = obj.AddComponent<Recorder>(&trace);
    EXPECT_EQ(trace, (Trace{"Awake", "OnEnable"}));
    e.RunFrame(Seconds(0.1));
    e.RunFrame(Seconds(0.1));
    r.SetEnabled(false);
    e.RunFrame(Seconds(0.1));
    r.SetEnabled(true);
    obj.SetActive(false);
    obj.SetActive(true);
    e.Destroy(obj);
    e.RunFrame(Seconds(0.1));
    EXPECT_EQ(trace, (Trace{"Awake", "OnEnable", "Start", "Update", "LateUpdate", "Update", "LateUpdate",
                            "OnDisable", "OnEnable", "OnDisable", "OnEnable", "OnDisable", "OnDestroy"}));
}

// Both recorders write to the same trace without a tag, so a single run of callbacks at the end
// proves that the destroyed child stayed silent.
TEST(EngineLifecycle, ComponentOnInactiveObjectWakesAtFirstActivation) {
    Trace trace;  // outlives the world, whose teardown still notifies components
    World world;
    Engine& e = world.engine();
    auto& parent = e.CreateObject("parent");
    parent.SetActive(false);
    auto& child = e.CreateObject("child", &parent);
    child.AddComponent<Recorder>(&trace);
    e.RunFrame(Seconds(0.1));
    EXPECT_TRUE(trace.empty());
    e.Destroy(child);  // never woken: no OnDestroy either
    auto& other = e.CreateObject("other", &parent);
    other.AddComponent<Recorder>(&trace);
    // Activating the parent is enough to wake the component below it, as the child's own flag was
    // never switched off.
    parent.SetActive(true);
    e.RunFrame(Seconds(0.1));
    EXPECT_EQ(trace, (Trace{"Awake", "OnEnable", "Start", "Update", "LateUpdate"}));
}

// Awake and OnEnable come as soon as the component is added, but Start waits for the first frame
// in which the component is enabled. The frame run while it is off leaves no note.
TEST(EngineLifecycle, ComponentDisabledBeforeItsFirstFrameStartsWhenEnabled) {
    Trace trace;  // outlives the world, whose teardown still notifies components
    World world;
    Engine& e = world.engine();
    auto& r = e.CreateObject("o").AddComponent<Recorder>(&trace);
    r.SetEnabled(false);
    e.RunFrame(Seconds(0.1));
    r.SetEnabled(true);
    e.RunFrame(Seconds(0.1));
    EXPECT_EQ(trace, (Trace{"Awake", "OnEnable", "OnDisable", "OnEnable", "Start", "Update", "LateUpdate"}));
}

// Two frames give two log lines and two updates of the other object: a component that throws is
// called again in the next frame, and its exception ends neither the frame nor the loop.
TEST(EngineLifecycle, FailingCallbackIsLoggedAndOthersStillRun) {
    Trace trace;
    World world;
    Engine& e = world.engine();
    struct Thrower : Component {
        void Update() override { throw std::runtime_error("update failed"); }
    };
    e.CreateObject("bad").AddComponent<Thrower>();
    e.CreateObject("good").AddComponent<Recorder>(&trace);
    e.RunFrame(Seconds(0.1));
    e.RunFrame(Seconds(0.1));
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "Update"), 2);
    EXPECT_EQ(world.log().Count("update failed"), 2u);
}

// Destroying the parent also clears references to the child's component, including one converted
// to the base type. The frame at the end frees the objects, and Get() must still answer null
// afterwards.
TEST(EngineLifecycle, RefReadsNullFromTheMomentOfDestroy) {
    Trace trace;
    World world;
    Engine& e = world.engine();
    auto& obj = e.CreateObject("o");
    auto& child = e.CreateObject("c", &obj);
    Ref<Recorder> comp = &child.AddComponent<Recorder>(&trace);
    Ref<GameObject> objRef = &obj;
    Ref<Component> asBase = comp;
    EXPECT_TRUE(comp);
    e.Destroy(obj);
    EXPECT_FALSE(objRef);
    EXPECT_FALSE(comp);
    EXPECT_TRUE(asBase == nullptr);
    e.RunFrame(Seconds(0.1));
    EXPECT_EQ(comp.Get(), nullptr);
}

// Components hear of each change before the event's subscribers do, and a hidden object is told
// like any other. The second Quit adds nothing to the trace.
TEST(EngineApplication, PauseFocusAndQuitReachComponentsAndSubscribers) {
    Trace trace;  // outlives the world, whose teardown still notifies components
    World world;
    Engine& e = world.engine();
    e.CreateObject("o").AddComponent<Recorder>(&trace);
    auto& hidden = e.CreateObject("hook");
    hidden.SetHidden(true);
    hidden.AddComponent<Recorder>(&trace, "hidden ");
    e.Quitting.Add(Event<>::Make(nullptr, nullptr, [&] { trace.push_back("event quit"); }));
    e.ApplicationPaused.Add(Event<bool>::Make(nullptr, nullptr, [&](bool p) { trace.push_back(p ? "event pause" : "event resume"); }));
    // Removes the Awake and OnEnable notes made while the objects were set up.
    trace.clear();
    e.SetPaused(true);
    e.SetPaused(false);
    e.Quit();
    e.Quit();
    EXPECT_EQ(trace, (Trace{"Pause", "hidden Pause", "event pause", "Resume", "hidden Resume", "event resume", "Quit",
                            "hidden Quit", "event quit"}));
    EXPECT_TRUE(e.IsQuitting());
    const auto frames = e.FrameCount();
    e.RunFrame(Seconds(0.1));
    EXPECT_EQ(e.FrameCount(), frames) << "no frame runs after quitting";
}

// Both routines wait 30 s, and 60 s pass in the background. The wait on real time is over by the
// next frame, while the one on game time has seen hardly any of its 30 s.
TEST(EngineApplication, BackgroundMovesRealTimeButNotGameTime) {
    Trace trace;  // outlives the world, whose teardown still notifies components
    World world;
    Engine& e = world.engine();
    auto& host = e.CreateObject("host").AddComponent<Recorder>(&trace);
    bool real = false, scaled = false;
    // The flag is handed over as a parameter for the coroutine to keep, since captures would die
    // with the temporary lambda.
    host.StartRoutine([](bool* real) -> Routine {
        co_await WaitRealSeconds(30);
        *real = true;
    }(&real));
    host.StartRoutine([](bool* scaled) -> Routine {
        co_await WaitSeconds(30);
        *scaled = true;
    }(&scaled));
    const auto utc = world.clock().UtcNow();
    trace.clear();
    e.Background(Seconds(60));
    EXPECT_EQ(trace, (Trace{"Blur", "Pause", "Resume", "Focus"}));
    EXPECT_EQ(world.clock().UtcNow() - utc, std::chrono::seconds(60));
    EXPECT_FALSE(real) << "nothing runs while in the background";
    world.RunFrame();
    EXPECT_TRUE(real);
    EXPECT_FALSE(scaled);
}

}  // namespace
