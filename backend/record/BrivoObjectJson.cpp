// The record's JSON forms: the own compact writer and reader, and the standard pair.
#include "backend/record/BrivoObject.h"
#include "backend/record/InvariantNumber.h"
#include "backend/record/JSONDecoder.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <charconv>
#include <limits>

namespace Corvel {

namespace {

// Used on number text, where it turns "1E+20" into "1e+20". The cast to unsigned char matters
// because std::tolower is undefined for a negative char.
std::string Lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

template <class Int>
void WriteInteger(Int v, std::string& out) {
    // The longest 64-bit texts, such as -9223372036854775808 and 18446744073709551615, take 20
    // characters, so to_chars cannot run out of room and res.ec goes unchecked. A wider Int would
    // need a larger buffer.
    char digits[24];
    auto res = std::to_chars(digits, digits + sizeof digits, v);
    out.append(digits, res.ptr);
}

void WriteString(std::string_view text, std::string& out) {
    out.push_back('"');
    // Runs without a backslash or a quote are appended whole.
    for (std::size_t at = 0; at < text.size();) {
        // For a"b the search stops at index 1: the run a is appended, then a backslash and the
        // quote, and the scan resumes at index 2 with b.
        const std::size_t next = text.find_first_of("\\\"", at);
        if (next == std::string_view::npos) {
            out.append(text.substr(at));
            break;
        }
        out.append(text.substr(at, next - at));
        out.push_back('\\');
        out.push_back(text[next]);
        at = next + 1;
    }
    out.push_back('"');
}

}  // namespace

void BrivoObject::ConvertToJSONString(const BrivoMap& map, std::string& out) {
    out.push_back('{');
    bool first = true;
    for (const auto& [key, value] : map) {
        if (!first) out.push_back(',');
        first = false;
        out.push_back('"');
        // Only the whole key "params" is renamed; "paramsX" stays as it is. A record written and
        // read back therefore holds that entry under "param".
        out += key == "params" ? std::string_view("param") : std::string_view(key);
        out += "\":";
        ConvertToJSONString(value, out);
    }
    out.push_back('}');
}

// Appends to out without clearing it, so nested values build one string. Containers come back
// through these overloads for their elements, and IsSequence is asked only for kinds that no
// earlier branch names.
void BrivoObject::ConvertToJSONString(const BrivoValue& value, std::string& out) {
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, BrivoObjectPtr> || std::is_same_v<V, BrivoMapPtr>) {
                // Records and plain maps share the map overload, so the text does not show which
                // of the two was stored. The pointer is dereferenced and must not be null.
                ConvertToJSONString(static_cast<const BrivoMap&>(*v), out);
            } else if constexpr (std::is_same_v<V, std::string>) {
                WriteString(v, out);
            } else if constexpr (std::is_same_v<V, bool>) {
                out += v ? "true" : "false";
            } else if constexpr (std::is_same_v<V, std::int32_t> || std::is_same_v<V, std::int64_t> ||
                                 std::is_same_v<V, std::uint16_t> || std::is_same_v<V, std::uint32_t> ||
                                 std::is_same_v<V, std::uint64_t>) {
                WriteInteger(v, out);
            } else if constexpr (std::is_same_v<V, float>) {
                // Formatted at float width, not widened first, so 0.1f gives 0.1. Lowering also
                // turns the non-finite names into nan and infinity.
                out += Lowered(InvariantNumber::FormatFloat(v));
            } else if constexpr (std::is_same_v<V, double>) {
                out += Lowered(InvariantNumber::FormatDouble(v));
            } else if constexpr (std::is_same_v<V, BrivoBytesPtr>) {
                out.push_back('[');
                bool first = true;
                for (std::uint8_t b : *v) {
                    if (!first) out.push_back(',');
                    first = false;
                    WriteInteger(static_cast<unsigned>(b), out);
                }
                out.push_back(']');
            } else if (value.IsSequence()) {
                out.push_back('[');
                bool first = true;
                value.ForEachElement([&](const BrivoValue& e) {
                    if (!first) out.push_back(',');
                    first = false;
                    ConvertToJSONString(e, out);
                });
                out.push_back(']');
            } else {
                out += "null";  // null, convertible records
            }
        },
        value.Data());
}

std::string BrivoObject::ConvertToJSONString(const BrivoValue& value) {
    std::string out;
    ConvertToJSONString(value, out);
    return out;
}

std::string BrivoObject::ToJSONString() const {
    std::string out;
    ConvertToJSONString(static_cast<const BrivoMap&>(*this), out);
    return out;
}

BrivoObjectPtr BrivoObject::FromJSONString(std::string_view text, bool strict) {
    JSONDecoder decoder(text, strict);
    const BrivoValue& value = decoder.getValue();
    // The literal null ends here as nullptr, so a caller has to check the result before using it.
    // Without this test it would reach the throw below.
    if (value.IsNull()) return nullptr;
    if (BrivoObjectPtr record = value.AsRecord()) return record;
    throw BrivoJSONTypeError("FromJSONString: the top-level value is " + std::string(BrivoValueKindName(value.Kind())) +
                             ", not an object");
}

// ---- standard pair ----

namespace {

using Json = nlohmann::ordered_json;

// Nesting accepted by FromStandardJSONString; the conversion below recurses.
constexpr int kStandardMaxDepth = JSONDecoder::MAX_NESTING_DEPTH;

Json ToJson(const BrivoValue& value);

Json MapToJson(const BrivoMap& map) {
    // Starting from an explicit object makes an empty map come out as {}; a default Json would be
    // written as null.
    Json j = Json::object();
    for (const auto& [key, v] : map) j[key] = ToJson(v);
    return j;
}

Json ToJson(const BrivoValue& value) {
    return std::visit(
        [&](const auto& v) -> Json {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, BrivoObjectPtr> || std::is_same_v<V, BrivoMapPtr>) {
                return MapToJson(*v);
            } else if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, bool> ||
                                 std::is_same_v<V, std::int32_t> || std::is_same_v<V, std::int64_t> ||
                                 std::is_same_v<V, std::uint16_t> || std::is_same_v<V, std::uint32_t> ||
                                 std::is_same_v<V, std::uint64_t> || std::is_same_v<V, double>) {
                // The Json constructor picks the number kind from the C++ type, so integers stay
                // exact over the full uint64_t range. A NaN or infinite double is accepted here,
                // and dump later writes it as null.
                return Json(v);
            } else if constexpr (std::is_same_v<V, float>) {
                // Through the float's own shortest text, so 0.1f is written as 0.1.
                return Json(InvariantNumber::ParseDouble(InvariantNumber::FormatFloat(v)).value_or(0.0));
            } else if (value.IsSequence()) {
                Json arr = Json::array();
                value.ForEachElement([&](const BrivoValue& e) { arr.push_back(ToJson(e)); });
                return arr;
            } else {
                return Json(nullptr);
            }
        },
        value.Data());
}

// Recurses once per nesting level, so its depth is bounded by the parse callback in
// FromStandardJSONString, which has run before. Objects met here become plain maps, which the
// BrivoObjectPtr getter does not return.
BrivoValue FromJson(const Json& j) {
    switch (j.type()) {
        case Json::value_t::object: {
            auto map = BrivoMap::Create();
            for (const auto& [key, v] : j.items()) map->Set(key, FromJson(v));
            return map;
        }
        case Json::value_t::array: {
            auto list = std::make_shared<BrivoList>();
            list->reserve(j.size());
            for (const auto& v : j) list->push_back(FromJson(v));
            return list;
        }
        case Json::value_t::string:
            return j.get<std::string>();
        case Json::value_t::boolean:
            return j.get<bool>();
        case Json::value_t::number_integer:
            return j.get<std::int64_t>();
        // The parser reports non-negative integers as unsigned, so 5 arrives here while -5 takes
        // the case above. Values up to 9223372036854775807 become Int64, and 9223372036854775808
        // or more stays UInt64.
        case Json::value_t::number_unsigned: {
            auto u = j.get<std::uint64_t>();
            if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return static_cast<std::int64_t>(u);
            return u;
        }
        case Json::value_t::number_float:
            return j.get<double>();
        default:
            return nullptr;
    }
}

}  // namespace

std::string BrivoObject::ConvertToStandardJSONString(const BrivoValue& value) {
    // No indentation, valid UTF-8 left unescaped, and invalid bytes replaced with U+FFFD. With the
    // default error handler dump would throw on a string that is not valid UTF-8.
    return ToJson(value).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string BrivoObject::ToStandardJSONString() const {
    return MapToJson(*this).dump(-1, ' ', false, Json::error_handler_t::replace);
}

BrivoObjectPtr BrivoObject::FromStandardJSONString(std::string_view text) {
    // Throws at the first opening bracket beyond the limit, while the text is still being parsed,
    // so the recursive FromJson calls below only see trees within it. Returning false instead
    // would silently drop the value.
    Json::parser_callback_t limitDepth = [](int depth, Json::parse_event_t event, Json&) {
        if (depth > kStandardMaxDepth &&
            (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start)) {
            std::string message = "Nesting deeper than " + std::to_string(kStandardMaxDepth) + " levels";
            // The callback is given no text offset, so the position is -1.
            throw BrivoJSONParseError("FromStandardJSONString: " + message, message, -1);
        }
        return true;
    };
    Json j = Json::parse(text.begin(), text.end(), limitDepth);
    auto record = Create();
    if (j.is_object()) {
        for (const auto& [key, v] : j.items()) record->Set(key, FromJson(v));
    } else {
        // The text [1,2] gives the same record as {"data":[1,2]}, so a caller cannot tell them
        // apart. Even the literal null yields a record here, unlike in FromJSONString.
        record->Set("data", FromJson(j));
    }
    return record;
}

}  // namespace Corvel
