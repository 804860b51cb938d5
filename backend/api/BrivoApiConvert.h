#pragma once
// The standard conversions of a decoded value to an attribute's or a game variable's type.
//
//   ToInt32: none -> 0, true/false -> 1/0, integers in range as they are, floating numbers
//            rounded to the nearest whole number (halves to even), decimal text parsed;
//            anything else (other text, records, lists, out of range) -> nothing.
//   ToFloat: none -> 0, true/false -> 1/0, numbers converted, numeric text parsed; else nothing.
//   ToBool:  none -> false, numbers -> not zero, the text "true"/"false" in any case; else nothing.
//   ToText:  none -> "", text as it is, numbers and booleans in their invariant text form;
//            else nothing.

#include "backend/record/BrivoValue.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Corvel::Brivo::BrivoApiConvert {

inline std::optional<std::int32_t> ToInt32(const BrivoValue& value) {
    if (value.IsNull()) return 0;
    if (const bool* b = value.Get<bool>()) return *b ? 1 : 0;
    std::int32_t out = 0;
    if (value.ConvertTo(out)) return out;
    return std::nullopt;
}

inline std::optional<float> ToFloat(const BrivoValue& value) {
    if (value.IsNull()) return 0.0f;
    if (const bool* b = value.Get<bool>()) return *b ? 1.0f : 0.0f;
    float out = 0;
    if (value.ConvertTo(out)) return out;
    return std::nullopt;
}

inline std::optional<bool> ToBool(const BrivoValue& value) {
    if (value.IsNull()) return false;
    bool out = false;
    if (value.ConvertTo(out)) return out;
    return std::nullopt;
}

inline std::optional<std::string> ToText(const BrivoValue& value) {
    if (value.IsNull()) return std::string();
    std::string out;
    if (value.ConvertTo(out)) return out;
    return std::nullopt;
}

}  // namespace Corvel::Brivo::BrivoApiConvert
