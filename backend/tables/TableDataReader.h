#pragma once
// Field readers for the tables whose files are read by hand from the parsed record (the logic
// and calendar tables). Each reader stores the key's value in the field only when the key is
// present, converted to the field's type:
//   integer  a number (a fraction rounds to the nearest, a tie to the even one) or a decimal
//            integer text; outside the 32-bit range is a fault
//   float    a number or a number text
//   bool     a boolean, a number (non-zero is true) or "true"/"false" in any letter case
//   text     the value's text form
// A present null gives 0, false or the empty text. A value that does not convert throws
// std::invalid_argument naming the key, which makes the whole file unreadable.

#include "backend/record/BrivoObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Corvel::Brivo::TableDataReader {

void Read(const BrivoObject& data, std::string_view key, std::int32_t& field);
void Read(const BrivoObject& data, std::string_view key, float& field);
void Read(const BrivoObject& data, std::string_view key, bool& field);
void Read(const BrivoObject& data, std::string_view key, std::string& field);
void Read(const BrivoObject& data, std::string_view key, std::optional<std::string>& field);

// A record kept as it is: the value when it is a record, else none (a missing key included).
BrivoObjectPtr RecordOrNone(const BrivoObject& data, std::string_view key);

// Calls each(element) for every element of the list under `key`, in order; false (nothing called)
// when the key holds no list. An element that is not a record throws std::invalid_argument.
bool ForEachRecord(const BrivoObject& data, std::string_view key, const std::function<void(const BrivoObject&)>& each);

// Calls each(element) for every element of the list under `key`; false when there is no list.
bool ForEachValue(const BrivoObject& data, std::string_view key, const std::function<void(const BrivoValue&)>& each);

// The root of a hand-read table file: none when there is no record or its "list" is missing or
// no list; otherwise a wrapper with one row per element (each must be a record), appended and then
// filled by fill(element, row).
template <class W>
std::shared_ptr<W> ReadRows(const BrivoObjectPtr& table_data,
                            const std::function<void(const BrivoObject&, typename W::Item&)>& fill) {
    if (!table_data) return nullptr;
    const BrivoValue* list = table_data->Find("list");
    if (!list || !list->IsSequence()) return nullptr;
    auto rows = std::make_shared<typename W::ItemList>();
    ForEachRecord(*table_data, "list", [&](const BrivoObject& element) {
        auto row = std::make_shared<typename W::Item>();
        rows->push_back(row);
        fill(element, *row);
    });
    auto wrapper = std::make_shared<W>();
    wrapper->list(std::move(rows));
    return wrapper;
}

// One element converted as a field of that type would be (null gives 0 / empty text).
std::int32_t ToInt(const BrivoValue& value, std::string_view key);
std::string ToText(const BrivoValue& value, std::string_view key);

}  // namespace Corvel::Brivo::TableDataReader
