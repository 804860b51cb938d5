#pragma once
// The wait of a test that checks that something did not happen: it waits for quiet rather than
// for a stretch of real time, which on a slow machine would pass without testing anything.
//
// Quiet: no task is queued on the worker pool, every pool thread that runs a task is parked on
// the test's manual clock (it waits for the test to move time), and step() (pumping the main
// thread's queue) ran nothing; seen twice in a row, so that work handed over by a thread outside
// the pool (a socket's I/O thread) between two looks is seen too. Work in flight on the network
// is not seen: wait for its arrival before checking for quiet. The limit only ends a test that
// never becomes quiet.

#include "platform/runtime/Clock.h"
#include "platform/runtime/WorkerPool.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <thread>

namespace Corvel::Testing {

inline bool PoolQuiet(const ManualClock& clock, const WorkerPool& pool) {
    if (pool.QueuedTasks() > 0) return false;
    const auto busy = pool.BusyThreads();
    return std::all_of(busy.begin(), busy.end(), [&](std::thread::id t) { return clock.IsParked(t); });
}

// `step` returns how many tasks it ran.
template <class Step>
bool WaitForQuiet(const ManualClock& clock, Step step, std::chrono::milliseconds limit = std::chrono::seconds(5),
                  const WorkerPool& pool = WorkerPool::Shared()) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int quietLooks = 0;
    while (quietLooks < 2) {
        if (std::chrono::steady_clock::now() > end) return false;
        const std::size_t ran = step();
        quietLooks = ran == 0 && PoolQuiet(clock, pool) ? quietLooks + 1 : 0;
        if (quietLooks < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline bool WaitForQuiet(const ManualClock& clock, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    return WaitForQuiet(clock, [] { return std::size_t{0}; }, limit);
}

}  // namespace Corvel::Testing
