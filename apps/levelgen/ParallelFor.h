#pragma once
// ParallelFor: runs fn(i) for i = 0 .. count - 1 on a few threads (the calling one included) and
// returns once every call has returned. The calls must not share mutable state; each writes only
// its own slot. An exception in a call ends the program, so calls report failures in their slot.

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace LevelGen {

constexpr unsigned MAX_GENERATOR_THREADS = 8;

template <class Fn>
void ParallelFor(int count, Fn fn) {
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, MAX_GENERATOR_THREADS);
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i = next++; i < count; i = next++) fn(i);
    };
    std::vector<std::jthread> helpers;
    for (unsigned t = 1; t < threads && static_cast<int>(t) < count; ++t) helpers.emplace_back(work);
    work();
}

}  // namespace LevelGen
