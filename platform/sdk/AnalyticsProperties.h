#pragma once
// AnalyticsProperties: the properties of one product-analytics event as the services take them,
// string keys in the order they were added, each a null, bool, whole number, floating-point number
// or text.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Corvel::Sdk {

using AnalyticsValue = std::variant<std::nullptr_t, bool, std::int64_t, double, std::string>;
using AnalyticsProperties = std::vector<std::pair<std::string, AnalyticsValue>>;

namespace RecordedValue {
// The Recorder's form of a value (null, true/false, decimal, shortest round-trip double, quoted
// text) and of a whole map: {key: value, key: value}.
std::string Value(const AnalyticsValue& value);
std::string Properties(const AnalyticsProperties& properties);
}  // namespace RecordedValue

}  // namespace Corvel::Sdk
