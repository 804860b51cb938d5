/*
 * Exercises a Strand on a real WorkerPool: order and exclusion under many posters, independence of
 * two strands, logging of a throwing handler, and shutdown or destruction while a handler is held
 * halfway. Handlers refer to the test's locals, so each test waits for the strand or the pool to
 * become idle before it reads results or returns.
 */
#include "platform/runtime/Strand.h"

#include "platform/runtime/EngineLog.h"
#include "platform/runtime/Semaphore.h"
#include "platform/runtime/testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Corvel;
using Corvel::Testing::WaitUntil;

namespace {

// A pool of its own per test: destroying it joins every thread the test started.
class StrandTest : public ::testing::Test {
protected:
    // A fixture member, so it outlives the strands, which are locals of the test bodies and keep a
    // pointer to it.
    WorkerPool pool;
};

}  // namespace

TEST_F(StrandTest, PostersOnManyThreadsGetOneHandlerAtATimeEachInTheirOrder) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 300;
    Strand strand(pool);
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    // Written by handlers only, without a lock: the strand must order them (TSan checks it too).
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                strand.Post([&, t, i] {
                    // The counter is 0 whenever no handler is running, so any other old value
                    // means a second one is halfway through.
                    if (inside.fetch_add(1) != 0) ++overlaps;
                    seen[t].push_back(i);
                    // Offers other threads a chance to cut in while inside is still 1, at i = 0,
                    // 50, 100 and so on up to 250.
                    if (i % 50 == 0) std::this_thread::yield();
                    inside.fetch_sub(1);
                });
            }
        });
    }
    // The posters are joined first, since WaitIdle returns at any moment when nothing is queued or
    // running, even with more posts to come.
    for (auto& p : posters) p.join();
    strand.WaitIdle();
    EXPECT_EQ(overlaps.load(), 0);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kPerThread)) << "poster " << t;
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i) << "poster " << t;
    }
}

TEST_F(StrandTest, AHandlerPostedFromAHandlerRunsAfterItNeverInline) {
    Strand strand(pool);
    std::vector<int> order;
    strand.Post([&] {
        order.push_back(1);
        // Queued while the strand still counts as running, so WaitIdle cannot return between the
        // two handlers.
        strand.Post([&] { order.push_back(3); });
        order.push_back(2);
    });
    strand.WaitIdle();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(StrandTest, TwoStrandsRunSideBySide) {
    // Each handler waits for the other strand's handler to start: only strands that do not
    // serialise each other let both finish.
    Strand a(pool), b(pool);
    std::atomic<int> started{0};
    std::atomic<int> met{0};
    auto meet = [&] {
        ++started;
        // If one strand held up the other, the first handler would never see 2 before it returned,
        // and met would stay below 2.
        if (WaitUntil([&] { return started.load() == 2; })) ++met;
    };
    a.Post(meet);
    b.Post(meet);
    a.WaitIdle();
    b.WaitIdle();
    EXPECT_EQ(met.load(), 2);
}

TEST_F(StrandTest, RunningInThisThreadOnlyInsideItsOwnHandlers) {
    Strand strand(pool), other(pool);
    // Starting at -1 tells a handler that never ran from one that stored false, which reads as 0.
    std::atomic<int> inOwn{-1}, inOther{-1};
    EXPECT_FALSE(strand.RunningInThisThread());
    strand.Post([&] { inOwn = strand.RunningInThisThread(); });
    other.Post([&] { inOther = strand.RunningInThisThread(); });
    strand.WaitIdle();
    other.WaitIdle();
    EXPECT_EQ(inOwn.load(), 1);
    EXPECT_EQ(inOther.load(), 0);
}

TEST_F(StrandTest, AThrowingHandlerIsLoggedAndTheNextStillRuns) {
    EngineLog::SetEcho(false);
    LogCapture logs;
    Strand strand(pool);
    std::atomic<bool> next{false};
    strand.Post([] { throw std::runtime_error("boom"); });
    strand.Post([&] { next = true; });
    strand.WaitIdle();
    EXPECT_TRUE(next);
    EXPECT_TRUE(logs.Contains("Strand: a handler threw: boom"));
}

TEST_F(StrandTest, ShutdownDropsWhatWaitsAndDoesNotWaitForTheRunningHandler) {
    Strand strand(pool);
    // Semaphores that start empty serve as signals: entered tells the test that the handler has
    // begun, and release holds it there until the test lets go.
    Semaphore entered(0, 1), release(0, 1);
    std::atomic<bool> firstDone{false};
    std::atomic<int> laterRuns{0};
    auto captured = std::make_shared<int>(0);
    strand.Post([&] {
        entered.Release();
        release.Wait();
        firstDone = true;
    });
    strand.Post([&, captured] { ++laterRuns; });
    // One reference is the local, the other sits in the queued handler, which cannot start while
    // the first one is held. The count therefore drops to 1 only when that handler is destroyed.
    ASSERT_EQ(captured.use_count(), 2);
    entered.Wait();

    strand.Shutdown();  // returns while the first handler still waits
    EXPECT_FALSE(firstDone);
    EXPECT_EQ(captured.use_count(), 1) << "the dropped handler is destroyed by Shutdown";
    strand.Post([&] { ++laterRuns; });
    EXPECT_TRUE(strand.IsShutDown());

    release.Release();
    // Still useful after a shutdown: the queue is empty, but the wait lasts until the running
    // handler has returned, so firstDone can be read.
    strand.WaitIdle();
    EXPECT_TRUE(firstDone);
    EXPECT_EQ(laterRuns.load(), 0);
}

TEST_F(StrandTest, TheStrandMayGoWhileItsHandlerRuns) {
    auto strand = std::make_unique<Strand>(pool);
    Semaphore entered(0, 1), release(0, 1);
    std::atomic<bool> finished{false};
    std::atomic<int> dropped{0};
    strand->Post([&] {
        entered.Release();
        release.Wait();
        finished = true;
    });
    strand->Post([&] { ++dropped; });
    // Without this wait the strand could be destroyed before its first handler started, which
    // would drop it and leave finished false.
    entered.Wait();
    strand.reset();  // neither waits nor frees what the running handler's task still uses
    release.Release();
    // With the strand gone, the pool is what is left to wait on, and the handler must end before
    // the semaphores and flags it uses do.
    pool.WaitIdle();
    EXPECT_TRUE(finished);
    EXPECT_EQ(dropped.load(), 0);
}
