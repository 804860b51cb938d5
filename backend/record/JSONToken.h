#pragma once
// A token of the own JSON reader.

#include "backend/record/BrivoValue.h"

#include <cstdint>
#include <string>

namespace Corvel {

enum class JSONTokenType : std::int32_t {
    UNKNOWN = 0,
    COMMA = 1,
    LEFT_BRACE = 2,
    RIGHT_BRACE = 3,
    LEFT_BRACKET = 4,
    RIGHT_BRACKET = 5,
    COLON = 6,
    TRUE = 7,
    FALSE = 8,
    NULL_ = 9,  // NULL is a macro
    STRING = 10,
    NUMBER = 11,
    NAN_ = 12,  // NAN is a macro
};

struct JSONToken {
    JSONTokenType type = JSONTokenType::UNKNOWN;
    // true/false, null for NULL_, the decoded string, the number (Int32, Int64 or Float), a float
    // NaN for NAN_; for punctuation whatever the token before left (Text() gives the character).
    BrivoValue value;

    JSONToken() = default;
    JSONToken(JSONTokenType t, BrivoValue v) : type(t), value(std::move(v)) {}

    // The token as error messages show it: the punctuation character, a string without quotes,
    // the number's invariant text, "True"/"False", "" for null, "NaN".
    std::string Text() const;
};

}  // namespace Corvel
