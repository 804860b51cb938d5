/*
 * Runs the controller in a simulated world and checks the trace notes, the task states and the
 * error lines. A routine notes its start as soon as it is started and its end after its wait, so
 * the trace shows which routines ran through and which were cut off. The tests move time on with
 * Advance and RunFrame, in frames of a quarter second.
 */
#include "game/app/CoroutineController.h"

#include "platform/engine/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvel;

namespace {

using Trace = std::vector<std::string>;

// Notes "<tag> start", waits `seconds` of game time, notes "<tag> end".
Routine Step(Trace* t, std::string tag, double seconds) {
    t->push_back(tag + " start");
    co_await WaitSeconds(seconds);
    t->push_back(tag + " end");
}

// A separate coroutine so that its text form differs from that of Step: in a pack each then has
// its own registry entry, by which StopWhenAllGroup finds both.
Routine Other(Trace* t, std::string tag) {
    t->push_back(tag + " start");
    co_await WaitSeconds(1);
    t->push_back(tag + " end");
}

std::vector<std::string> ErrorLines(World& world) {
    std::vector<std::string> out;
    for (auto& line : world.log().Lines())
        if (line.level == LogLevel::Error) out.push_back(line.text);
    return out;
}

class CoroutineControllerTest : public ::testing::Test {
protected:
    // With this step a wait of 0.5 takes 2 frames and one of 1.0 takes 4.
    CoroutineControllerTest() { world.SetFrameStep(Seconds(0.25)); }
    Trace trace;  // outlives the world, whose teardown ends the routines
    World world;
};

TEST_F(CoroutineControllerTest, HostIsOneKeptObjectMadeOnFirstUse) {
    auto* host = CoroutineController::Host();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->gameObject().Name(), "CoroutineManager");
    EXPECT_TRUE(host->gameObject().IsKept());
    // Awake has run by the time AddComponent returns; it finds two managers and destroys the new
    // object.
    auto& second = world.engine().CreateObject("second").AddComponent<CoroutineManager>();
    EXPECT_FALSE(second.IsAlive()) << "a second host removes its own object";
    EXPECT_EQ(CoroutineController::Host(), host);
}

TEST_F(CoroutineControllerTest, StartUnderAUsedNameReplacesTheOldRoutineForGood) {
    bool firstCompleted = false, secondCompleted = false;
    auto first = CoroutineController::StartCoroutine(Step(&trace, "first", 0.5), "OnLoginRoutine",
                                                     [&] { firstCompleted = true; });
    auto second = CoroutineController::StartCoroutine(Step(&trace, "second", 1.0), "OnLoginRoutine",
                                                      [&] { secondCompleted = true; });
    EXPECT_EQ(first->State, CoroutineState::Finished);
    EXPECT_EQ(second->State, CoroutineState::Running);
    EXPECT_EQ(CoroutineController::Find("OnLoginRoutine"), second);
    // 8 frames: the first wait runs out after 2 and its wrapper ends without another step, while
    // the second routine ends after 4.
    world.Advance(2.0);
    EXPECT_EQ(trace, (Trace{"first start", "second start", "second end"}));
    EXPECT_FALSE(firstCompleted);
    EXPECT_TRUE(secondCompleted);
    EXPECT_EQ(CoroutineController::Find("OnLoginRoutine"), nullptr) << "the name is free again";
}

TEST_F(CoroutineControllerTest, StoppedTaskNeverRunsPastItsWaitNorCompletes) {
    bool completed = false;
    auto task = CoroutineController::StartCoroutine(Step(&trace, "wait", 3.0), "", [&] { completed = true; });
    EXPECT_EQ(CoroutineController::Find(""), nullptr) << "an empty id is not registered";
    world.Advance(1.0);
    task->Stop();
    // The second Stop finds the task Finished and does nothing; the 5 seconds that follow outlast
    // the 2 left of the wait.
    task->Stop();
    world.Advance(5.0);
    EXPECT_EQ(trace, (Trace{"wait start"}));
    EXPECT_FALSE(completed);
    EXPECT_EQ(task->State, CoroutineState::Finished);
}

TEST_F(CoroutineControllerTest, StopAllEndsUnnamedRoutinesAndLogsItsThreeLines) {
    CoroutineController::StartCoroutine(Step(&trace, "anon", 1.0));
    // The task has no id and so no registry entry; the host's StopAllRoutines is what ends it.
    CoroutineController::StopAllCoroutines();
    world.Advance(2.0);
    EXPECT_EQ(trace, (Trace{"anon start"}));
    EXPECT_EQ(world.engine().RunningRoutineCount(), 0u);
    EXPECT_EQ(ErrorLines(world), (std::vector<std::string>{"All queued coroutines are stopped",
                                                           "All packed coroutines are stopped",
                                                           "All coroutines are stopped"}));
}

TEST_F(CoroutineControllerTest, PausedTaskHoldsAfterItsWaitUntilResumed) {
    auto task = CoroutineController::StartCoroutine(Step(&trace, "p", 0.5), "p");
    task->Pause();
    // The 0.5 wait runs out while paused and the wrapper then polls once a frame, so a single
    // frame after Resume is enough to finish.
    world.Advance(2.0);
    EXPECT_EQ(trace.size(), 1u);
    EXPECT_EQ(task->State, CoroutineState::Paused);
    task->Resume();
    world.RunFrame();
    EXPECT_EQ(trace.back(), "p end");
    EXPECT_EQ(task->State, CoroutineState::Finished);
}

TEST_F(CoroutineControllerTest, StartingATaskTwiceLogsItsState) {
    auto task = CoroutineController::StartCoroutine(Step(&trace, "once", 1.0), "once");
    // The second wrapper sees Running, logs and ends; the first one goes on with the routine.
    CoroutineController::Host()->StartRoutine(task->Start());
    EXPECT_EQ(ErrorLines(world), (std::vector<std::string>{"Unable to start coroutine in state: Running"}));
    EXPECT_EQ(trace, (Trace{"once start"}));
}

TEST_F(CoroutineControllerTest, MissingRoutineOrHostGivesNoTask) {
    EXPECT_EQ(CoroutineController::StartCoroutine(Routine(), "x"), nullptr);
    EXPECT_EQ(ErrorLines(world), (std::vector<std::string>{"Coroutine is null"}));
    world.engine().Destroy(CoroutineController::Host()->gameObject());
    // With the host gone the call returns before logging, and the routine it was given is never
    // stepped, so neither the trace nor the error count grows.
    EXPECT_EQ(CoroutineController::StartCoroutine(Step(&trace, "late", 1.0), "x"), nullptr);
    EXPECT_TRUE(trace.empty());
    CoroutineController::StopAllCoroutines();  // nothing, not even a log line
    EXPECT_EQ(ErrorLines(world).size(), 1u);
}

TEST_F(CoroutineControllerTest, QueuedRoutinesRunOneAfterAnotherAndAgainAfterDraining) {
    CoroutineController::AddCoroutineToQueue(Step(&trace, "a", 1.0), "group");
    CoroutineController::AddCoroutineToQueue(Step(&trace, "b", 1.0), "group");
    CoroutineController::AddCoroutineToQueue(Step(&trace, "ignored", 1.0), "");
    EXPECT_EQ(trace, (Trace{"a start"}));
    world.Advance(1.0);
    EXPECT_EQ(trace, (Trace{"a start", "a end"}));
    // The driver resumes after a has ended, so b had not started yet. 1.5 seconds are 6 frames: 4
    // for b's wait and 2 to spare for the hand-over.
    world.Advance(1.5);
    EXPECT_EQ(trace, (Trace{"a start", "a end", "b start", "b end"}));
    world.Advance(1.0);  // the queue drains and its driver ends
    CoroutineController::AddCoroutineToQueue(Step(&trace, "c", 0.5), "group");
    world.Advance(1.0);
    EXPECT_EQ(trace.back(), "c end");
}

TEST_F(CoroutineControllerTest, StoppingAQueueStopsItsRunningRoutineAndDropsTheRest) {
    CoroutineController::AddCoroutineToQueue(Step(&trace, "a", 1.0), "group");
    CoroutineController::AddCoroutineToQueue(Step(&trace, "b", 1.0), "group");
    // Marks a as Finished and drops b from the queue; the driver waits out a's second and then
    // finds nothing to start.
    CoroutineController::StopQueuedGroup("group");
    CoroutineController::StopQueuedGroup("other");  // no such queue: nothing
    world.Advance(4.0);
    EXPECT_EQ(trace, (Trace{"a start"}));
    EXPECT_EQ(ErrorLines(world), (std::vector<std::string>{"Queued coroutines are stopped"}));
}

TEST_F(CoroutineControllerTest, PackRunsSideBySideAndReportsOnceAllHaveEnded) {
    std::vector<std::string> completed;
    std::vector<Routine> pack;
    pack.push_back(Step(&trace, "long", 1.0));
    pack.push_back(Other(&trace, "short"));
    CoroutineController::WhenAll(std::move(pack), "pack", [&](const std::string& g) { completed.push_back(g); });
    EXPECT_EQ(trace, (Trace{"long start", "short start"}));
    std::vector<Routine> again;
    again.push_back(Step(&trace, "reused name", 0.1));
    // The name is taken from the first WhenAll on, so this pack never starts; the 4 notes checked
    // below are two starts and two ends.
    CoroutineController::WhenAll(std::move(again), "pack", [&](const std::string& g) { completed.push_back(g); });
    world.Advance(1.0);
    // Both waits are up after 4 frames, but the driver checks the states later, so the report
    // falls in the 2 frames that follow.
    EXPECT_TRUE(completed.empty());
    world.Advance(0.5);
    EXPECT_EQ(completed, (std::vector<std::string>{"pack"}));
    EXPECT_EQ(trace.size(), 4u) << "a used pack name is ignored";
}

TEST_F(CoroutineControllerTest, StoppedPackNeverReports) {
    bool completed = false;
    std::vector<Routine> pack;
    pack.push_back(Step(&trace, "one", 1.0));
    pack.push_back(Other(&trace, "two"));
    CoroutineController::WhenAll(std::move(pack), "pack", [&](const std::string&) { completed = true; });
    // Both tasks become Finished, which is what the driver waits for, but the driver is stopped
    // too and never gets to report.
    CoroutineController::StopWhenAllGroup("pack");
    world.Advance(3.0);
    EXPECT_EQ(trace, (Trace{"one start", "two start"}));
    EXPECT_FALSE(completed);
    EXPECT_EQ(ErrorLines(world), (std::vector<std::string>{"Packed coroutines are stopped"}));
}

}  // namespace
