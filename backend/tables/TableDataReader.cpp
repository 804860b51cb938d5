/*
 * Looks up a key in a parsed record and converts its value; the public readers differ only in the
 * target type and the type name put in the error text. A missing key leaves the field alone, so a
 * default set beforehand survives, while a null overwrites it. ForEachRecord adds a record check
 * to each element and otherwise relies on ForEachValue.
 */
#include "backend/tables/TableDataReader.h"

#include <stdexcept>

namespace Corvel::Brivo::TableDataReader {

namespace {

[[noreturn]] void Unconvertible(std::string_view key, const BrivoValue& value, std::string_view type) {
    throw std::invalid_argument("\"" + std::string(key) + "\" holds a " + std::string(BrivoValueKindName(value.Kind())) +
                                " that is no " + std::string(type));
}

template <class T>
T Convert(const BrivoValue& value, std::string_view key, std::string_view type) {
    // Value-initialised, so a null returns 0, false or empty text without reaching ConvertTo.
    T out{};
    if (value.IsNull()) return out;
    if (!value.ConvertTo(out)) Unconvertible(key, value, type);
    return out;
}

// Convert finishes before the assignment, so a throw leaves the field with its old value.
template <class T>
void ReadInto(const BrivoObject& data, std::string_view key, T& field, std::string_view type) {
    if (const BrivoValue* value = data.Find(key)) field = Convert<T>(*value, key, type);
}

}  // namespace

void Read(const BrivoObject& data, std::string_view key, std::int32_t& field) { ReadInto(data, key, field, "32-bit integer"); }
void Read(const BrivoObject& data, std::string_view key, float& field) { ReadInto(data, key, field, "number"); }
void Read(const BrivoObject& data, std::string_view key, bool& field) { ReadInto(data, key, field, "boolean"); }
void Read(const BrivoObject& data, std::string_view key, std::string& field) { ReadInto(data, key, field, "text"); }

// A present null sets the optional to empty text, which keeps it distinct from a missing key.
void Read(const BrivoObject& data, std::string_view key, std::optional<std::string>& field) {
    if (const BrivoValue* value = data.Find(key)) field = Convert<std::string>(*value, key, "text");
}

std::int32_t ToInt(const BrivoValue& value, std::string_view key) { return Convert<std::int32_t>(value, key, "32-bit integer"); }
std::string ToText(const BrivoValue& value, std::string_view key) { return Convert<std::string>(value, key, "text"); }

BrivoObjectPtr RecordOrNone(const BrivoObject& data, std::string_view key) {
    const BrivoValue* value = data.Find(key);
    return value ? value->AsRecord() : nullptr;
}

// An empty list still returns true: the result tells whether a list was there, not whether
// anything was called.
bool ForEachValue(const BrivoObject& data, std::string_view key, const std::function<void(const BrivoValue&)>& each) {
    const BrivoValue* value = data.Find(key);
    if (!value || !value->IsSequence()) return false;
    value->ForEachElement([&](const BrivoValue& element) { each(element); });
    return true;
}

bool ForEachRecord(const BrivoObject& data, std::string_view key, const std::function<void(const BrivoObject&)>& each) {
    return ForEachValue(data, key, [&](const BrivoValue& element) {
        BrivoObjectPtr record = element.AsRecord();
        if (!record)
            throw std::invalid_argument("an element of \"" + std::string(key) + "\" is a " +
                                        std::string(BrivoValueKindName(element.Kind())) + ", not a record");
        // Elements ahead of a bad one have already been passed on when the throw comes.
        each(*record);
    });
}

}  // namespace Corvel::Brivo::TableDataReader
