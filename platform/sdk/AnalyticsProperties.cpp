/*
 * Turns analytics values and property lists into the text form used for recorded calls, with
 * Properties calling Value for each entry and keeping the list's order.
 */
#include "platform/sdk/AnalyticsProperties.h"

#include "platform/sdk/Recorder.h"

#include <charconv>
#include <type_traits>

namespace Corvel::Sdk::RecordedValue {

std::string Value(const AnalyticsValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) return "null";
            else if constexpr (std::is_same_v<T, bool>) return Bool(v);
            else if constexpr (std::is_same_v<T, std::int64_t>) return Int(v);
            else if constexpr (std::is_same_v<T, double>) {
                // The shortest round-trip form of a double needs at most 24 characters, as in
                // -2.2250738585072014e-308, so 32 are enough and the error code needs no check.
                // to_chars writes no terminator, hence the end pointer below.
                char buffer[32];
                auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
                return std::string(buffer, result.ptr);
            } else return Text(v);
        },
        value);
}

// Keys are written without quotes, and an empty list gives {}.
std::string Properties(const AnalyticsProperties& properties) {
    std::string out = "{";
    for (std::size_t i = 0; i < properties.size(); ++i) {
        if (i) out += ", ";
        out += properties[i].first + ": " + Value(properties[i].second);
    }
    return out + "}";
}

}  // namespace Corvel::Sdk::RecordedValue
