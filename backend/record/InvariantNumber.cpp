#include "backend/record/InvariantNumber.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace Corvel {

namespace {

bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// Lays out shortest scientific digits ("d.ddde+XX" from to_chars) in the general form.
std::string GeneralForm(const char* first, const char* last) {
    std::string_view s(first, static_cast<std::size_t>(last - first));
    std::string out;
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') {
        out.push_back('-');
        ++i;
    }
    std::string digits;
    for (; i < s.size() && s[i] != 'e'; ++i)
        if (s[i] != '.') digits.push_back(s[i]);
    int exp = 0;
    if (i < s.size()) std::from_chars(s.data() + i + 1 + (s[i + 1] == '+' ? 1 : 0), s.data() + s.size(), exp);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    if (exp >= 15 || exp <= -5) {
        out.push_back(digits[0]);
        if (digits.size() > 1) {
            out.push_back('.');
            out.append(digits, 1, std::string::npos);
        }
        out.push_back('E');
        out.push_back(exp < 0 ? '-' : '+');
        int mag = exp < 0 ? -exp : exp;
        if (mag < 10) out.push_back('0');
        out += std::to_string(mag);
    } else if (exp >= 0) {
        std::size_t intDigits = static_cast<std::size_t>(exp) + 1;
        if (digits.size() <= intDigits) {
            out += digits;
            out.append(intDigits - digits.size(), '0');
        } else {
            out.append(digits, 0, intDigits);
            out.push_back('.');
            out.append(digits, intDigits, std::string::npos);
        }
    } else {
        out += "0.";
        out.append(static_cast<std::size_t>(-exp - 1), '0');
        out += digits;
    }
    return out;
}

template <class F>
std::string FormatFloating(F v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    return GeneralForm(buf, res.ptr);
}

// Checks the decimal text and strips the group separators; returns the cleaned text and whether
// its magnitude is large (for telling overflow from underflow).
std::optional<std::string> CleanDecimal(std::string_view s, int& decimalExponent) {
    std::string clean;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') clean.push_back('-');
        ++i;
    }
    bool anyDigit = false;
    int intDigits = 0;
    bool leading = true;
    for (; i < s.size(); ++i) {
        if (IsDigit(s[i])) {
            anyDigit = true;
            if (!(leading && s[i] == '0')) {
                leading = false;
                ++intDigits;
            }
            clean.push_back(s[i]);
        } else if (s[i] == ',' && anyDigit) {
            continue;
        } else {
            break;
        }
    }
    if (i < s.size() && s[i] == '.') {
        clean.push_back('.');
        ++i;
        for (; i < s.size() && IsDigit(s[i]); ++i) {
            anyDigit = true;
            clean.push_back(s[i]);
        }
    }
    if (!anyDigit) return std::nullopt;
    int exp = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        bool neg = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
            neg = s[j] == '-';
            ++j;
        }
        if (j >= s.size() || !IsDigit(s[j])) return std::nullopt;
        clean.push_back('e');
        if (neg) clean.push_back('-');
        for (; j < s.size() && IsDigit(s[j]); ++j) {
            clean.push_back(s[j]);
            if (exp < 100000) exp = exp * 10 + (s[j] - '0');
        }
        if (neg) exp = -exp;
        i = j;
    }
    if (i != s.size()) return std::nullopt;
    decimalExponent = intDigits + exp;
    return clean;
}

template <class F>
std::optional<F> ParseFloating(std::string_view text) {
    std::string_view s = InvariantNumber::TrimWhite(text);
    if (s == "NaN") return std::numeric_limits<F>::quiet_NaN();
    if (s == "Infinity") return std::numeric_limits<F>::infinity();
    if (s == "-Infinity") return -std::numeric_limits<F>::infinity();
    int magnitude = 0;
    auto clean = CleanDecimal(s, magnitude);
    if (!clean) return std::nullopt;
    F value{};
    auto res = std::from_chars(clean->data(), clean->data() + clean->size(), value, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        bool negative = (*clean)[0] == '-';
        F v = magnitude > 0 ? std::numeric_limits<F>::infinity() : F(0);
        return negative ? -v : v;
    }
    if (res.ec != std::errc() || res.ptr != clean->data() + clean->size()) return std::nullopt;
    return value;
}

}  // namespace

std::string_view InvariantNumber::TrimWhite(std::string_view s) {
    while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsWhite(s.back())) s.remove_suffix(1);
    return s;
}

std::string InvariantNumber::FormatInt(std::int64_t v) { return std::to_string(v); }
std::string InvariantNumber::FormatUInt(std::uint64_t v) { return std::to_string(v); }
std::string InvariantNumber::FormatFloat(float v) { return FormatFloating(v); }
std::string InvariantNumber::FormatDouble(double v) { return FormatFloating(v); }

std::optional<std::int64_t> InvariantNumber::ParseInteger(std::string_view text) {
    std::string_view s = TrimWhite(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    std::uint64_t mag = 0;
    constexpr std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
    for (char c : s) {
        if (!IsDigit(c)) return std::nullopt;
        std::uint64_t d = static_cast<std::uint64_t>(c - '0');
        if (mag > (limit - d) / 10) return std::nullopt;
        mag = mag * 10 + d;
    }
    if (negative) {
        if (mag == limit) return std::numeric_limits<std::int64_t>::min();
        return -static_cast<std::int64_t>(mag);
    }
    if (mag == limit) return std::nullopt;
    return static_cast<std::int64_t>(mag);
}

std::optional<double> InvariantNumber::ParseDouble(std::string_view text) { return ParseFloating<double>(text); }
std::optional<float> InvariantNumber::ParseFloat(std::string_view text) { return ParseFloating<float>(text); }

std::optional<bool> InvariantNumber::ParseBool(std::string_view text) {
    std::string_view s = TrimWhite(text);
    if (EqualsIgnoreCase(s, "true")) return true;
    if (EqualsIgnoreCase(s, "false")) return false;
    return std::nullopt;
}

double InvariantNumber::RoundHalfEven(double v) {
    if (!std::isfinite(v)) return v;
    double f = std::floor(v);
    double diff = v - f;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2.0) != 0.0)) f += 1.0;
    return f;
}

float InvariantNumber::NarrowToFloat(double v) {
    // Halfway between FLT_MAX and the next power of two: from here on the value rounds to infinity.
    constexpr double kOverflow = 3.4028235677973366e38;
    if (std::isfinite(v) && std::fabs(v) >= kOverflow)
        return v > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

}  // namespace Corvel
