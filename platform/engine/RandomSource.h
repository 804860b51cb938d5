#pragma once
// RandomSource: the host's random numbers, injectable so that tests can script them.
// Ranges follow game-engine habit: the int range excludes its maximum, the float range includes it.

#include <cstdint>
#include <deque>
#include <random>

namespace Corvel {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A value in [0, 1].
    virtual float Value() = 0;
    // An int in [minInclusive, maxExclusive); minInclusive when the range is empty.
    virtual int Range(int minInclusive, int maxExclusive) = 0;
    // A float in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive) {
        return minInclusive + (maxInclusive - minInclusive) * Value();
    }
};

// Pseudo-random numbers from a seeded generator.
class SeededRandom : public RandomSource {
public:
    explicit SeededRandom(std::uint32_t seed = std::random_device{}()) : engine_(seed) {}
    using RandomSource::Range;
    float Value() override;
    int Range(int minInclusive, int maxExclusive) override;

private:
    std::mt19937 engine_;
};

// Answers from scripted queues first (ints and values apart), then from a fixed-seed generator.
// A scripted int outside the asked range is clamped into it.
class ScriptedRandom : public RandomSource {
public:
    explicit ScriptedRandom(std::uint32_t seed = 12345) : fallback_(seed) {}
    void PushInt(int value) { ints_.push_back(value); }
    void PushValue(float value) { values_.push_back(value); }
    using RandomSource::Range;
    float Value() override;
    int Range(int minInclusive, int maxExclusive) override;

private:
    std::deque<int> ints_;
    std::deque<float> values_;
    SeededRandom fallback_;
};

}  // namespace Corvel
