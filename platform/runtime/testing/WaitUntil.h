#pragma once
// The bounded real-time wait of the tests: polls until pred() holds, running step() between polls
// (pump a queue, tick a connection). Only for hand-over points between threads; the limit merely
// ends a failing test, and time-dependent rules are tested on a ManualClock instead.

#include <chrono>
#include <thread>

namespace Corvel::Testing {

template <class Pred, class Step>
bool WaitUntil(Pred pred, std::chrono::milliseconds limit, Step step) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

template <class Pred>
bool WaitUntil(Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    return WaitUntil(pred, limit, [] {});
}

}  // namespace Corvel::Testing
