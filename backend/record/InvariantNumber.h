#pragma once
// Culture-independent number text, as the record's getters and the own JSON form use it.
//
// Formatting: integers in decimal; floats in the shortest text that reads back to the same value,
// with "." as the decimal point, in exponent form ("1E+20", "1E-05") when the decimal exponent is
// 15 or more or -5 or less; "NaN", "Infinity", "-Infinity".
// Parsing never depends on the process locale.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Corvel {

class InvariantNumber {
public:
    static std::string FormatInt(std::int64_t v);
    static std::string FormatUInt(std::uint64_t v);
    static std::string FormatFloat(float v);
    static std::string FormatDouble(double v);

    // Decimal digits with an optional leading "+" or "-" and optional surrounding white space.
    // Nothing when the text is anything else or beyond the 64-bit range.
    static std::optional<std::int64_t> ParseInteger(std::string_view text);
    // Decimal text with optional sign, "," group separators in the integer part, "." fraction,
    // exponent, surrounding white space, or the words "NaN", "Infinity", "-Infinity". Values beyond
    // the range become infinite.
    static std::optional<double> ParseDouble(std::string_view text);
    static std::optional<float> ParseFloat(std::string_view text);
    // "True" or "False" in any letter case, with optional surrounding white space.
    static std::optional<bool> ParseBool(std::string_view text);

    // Rounds to the nearest integer, a half to the even neighbour.
    static double RoundHalfEven(double v);
    // Narrows like an IEEE conversion: values beyond the float range become infinite.
    static float NarrowToFloat(double v);

    static std::string_view TrimWhite(std::string_view text);
};

}  // namespace Corvel
