#pragma once
// Conversions to integers that never overflow. A float that is NaN becomes 0; a value beyond the
// target's range becomes the nearest end of that range. Used wherever the host turns seconds,
// ratios or values read from outside into whole numbers, since a plain cast of an out-of-range
// value is undefined.

#include <cmath>
#include <concepts>
#include <limits>
#include <type_traits>
#include <utility>

namespace Corvel {

// Converts v to To, truncating a fraction toward zero and saturating at To's limits.
template <std::integral To, class From>
    requires std::is_arithmetic_v<From>
constexpr To SaturatingCast(From v) noexcept {
    using Limits = std::numeric_limits<To>;
    if constexpr (std::is_floating_point_v<From>) {
        if (std::isnan(v)) return 0;
        // Compare in long double: To's limits are exact there for every type up to 64 bits.
        const long double x = static_cast<long double>(v);
        if (x <= static_cast<long double>(Limits::min())) return Limits::min();
        if (x >= static_cast<long double>(Limits::max())) return Limits::max();
        return static_cast<To>(x);
    } else if constexpr (std::is_same_v<From, bool>) {
        return static_cast<To>(v);
    } else {
        if (std::cmp_less(v, Limits::min())) return Limits::min();
        if (std::cmp_greater(v, Limits::max())) return Limits::max();
        return static_cast<To>(v);
    }
}

// Truncating conversion to int (the usual "(int)x" of game code), saturated.
template <class From>
constexpr int ToIntSaturated(From v) noexcept {
    return SaturatingCast<int>(v);
}

// Rounds to the nearest integer (halves away from zero), saturated.
template <std::integral To = int, std::floating_point From>
To RoundSaturated(From v) noexcept {
    return SaturatingCast<To>(std::round(v));
}

}  // namespace Corvel
