/*
 * Checks the pool's promises with real threads: it grows when tasks block, reuses idle threads,
 * waits for queued and running work, passes exceptions to the future and finishes its tasks on
 * destruction. Tasks report through atomics or a locked set, which the test reads after the pool
 * or a future says they are done.
 */
#include "platform/runtime/WorkerPool.h"

#include "platform/runtime/Semaphore.h"
#include "platform/runtime/testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

using Corvel::Testing::WaitUntil;

TEST(WorkerPoolTest, BlockingTasksDoNotStarveEachOther) {
    // Every task waits until all of them have started: only a pool that grows past its busy
    // threads lets them all meet.
    constexpr int kTasks = 24;
    Corvel::WorkerPool pool;
    std::atomic<int> started{0}, met{0};
    std::vector<std::shared_future<void>> futures;
    for (int i = 0; i < kTasks; ++i) {
        futures.push_back(pool.Run([&] {
            ++started;
            // A pool with fewer than 24 threads would leave some tasks unstarted, so this wait
            // would time out and met would stay below 24.
            if (WaitUntil([&] { return started.load() == kTasks; })) ++met;
        }));
    }
    for (auto& f : futures) f.get();
    EXPECT_EQ(met.load(), kTasks);
}

TEST(WorkerPoolTest, IdleThreadsAreReused) {
    Corvel::WorkerPool pool;
    std::set<std::thread::id> ids;
    std::mutex m;
    for (int i = 0; i < 20; ++i) {
        pool.Run([&] {
            std::lock_guard lock(m);
            ids.insert(std::this_thread::get_id());
        });
        // Without this wait the next Run could come while the first thread is still busy, and a
        // second thread id would be a correct result.
        pool.WaitIdle();
    }
    EXPECT_EQ(ids.size(), 1u);  // one task at a time needs one thread
}

TEST(WorkerPoolTest, WaitIdleWaitsForRunningAndQueuedTasks) {
    Corvel::WorkerPool pool;
    Corvel::Semaphore gate(0, 1);
    std::atomic<int> done{0};
    pool.Run([&] {
        gate.Wait();
        ++done;
    });
    pool.Run([&] { ++done; });

    auto waiter = std::async(std::launch::async, [&] { pool.WaitIdle(); });
    // The first task is held at the gate, so WaitIdle must still be blocked here even if the
    // second task has already finished.
    EXPECT_EQ(waiter.wait_for(20ms), std::future_status::timeout);
    gate.Release();
    waiter.get();
    EXPECT_EQ(done.load(), 2);
}

TEST(WorkerPoolTest, FutureCarriesTheTaskException) {
    Corvel::WorkerPool pool;
    auto f = pool.Run([] { throw std::runtime_error("task failed"); });
    EXPECT_THROW(f.get(), std::runtime_error);
    // The thread survives the failure and runs the next task.
    std::atomic<bool> ran{false};
    pool.Run([&] { ran = true; }).get();
    EXPECT_TRUE(ran);
}

TEST(WorkerPoolTest, DestructorFinishesEveryTaskBeforeReturning) {
    // Declared outside the pool's scope because the tasks write to it until the pool's destructor
    // has joined the threads.
    std::atomic<int> done{0};
    {
        Corvel::WorkerPool pool;
        for (int i = 0; i < 8; ++i) {
            pool.Run([&] {
                std::this_thread::yield();
                ++done;
            });
        }
    }
    EXPECT_EQ(done.load(), 8);
}
