#include "platform/engine/RandomSource.h"

#include "platform/engine/Numeric.h"

#include <algorithm>
#include <cmath>

namespace Corvel {

float SeededRandom::Value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine_); }

int SeededRandom::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Drawn in 64 bits: the span of two ints may not fit in an int.
    const auto span = static_cast<std::int64_t>(maxExclusive) - minInclusive;
    const auto offset = std::uniform_int_distribution<std::int64_t>(0, span - 1)(engine_);
    return SaturatingCast<int>(minInclusive + offset);
}

float ScriptedRandom::Value() {
    if (values_.empty()) return fallback_.Value();
    const float v = values_.front();
    values_.pop_front();
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

int ScriptedRandom::Range(int minInclusive, int maxExclusive) {
    if (ints_.empty()) return fallback_.Range(minInclusive, maxExclusive);
    const int v = ints_.front();
    ints_.pop_front();
    if (maxExclusive <= minInclusive) return minInclusive;
    return std::clamp(v, minInclusive, maxExclusive - 1);
}

}  // namespace Corvel
