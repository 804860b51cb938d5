/*
 * Reads integers strictly from the rows that go through the JSON object mapper. Row types build
 * their own from_json on ReadTableItemId, which checks the row's shape and then leaves the id at
 * its default when the key is absent.
 */
#include "backend/tables/BrivoTableItem.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <stdexcept>
#include <string>

namespace Corvel::Brivo {

std::optional<std::int32_t> ReadTableInt32(const nlohmann::ordered_json& row, const char* key) {
    auto it = row.find(key);
    if (it == row.end()) return std::nullopt;
    const std::string name = std::string("\"") + key + "\"";
    // Nothing is converted: null, "5" and 5.0 all fail here, since the library holds 5.0 as a
    // float.
    if (!it->is_number_integer()) throw std::invalid_argument(name + " is not an integer");
    if (it->is_number_unsigned()) {
        auto v = it->get<std::uint64_t>();
        // Compared while still unsigned: 18446744073709551615 read as a signed 64-bit number would
        // become -1 and pass the range check below.
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            throw std::out_of_range(name + " is out of range");
        return static_cast<std::int32_t>(v);
    }
    auto v = it->get<std::int64_t>();
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw std::out_of_range(name + " is out of range");
    return static_cast<std::int32_t>(v);
}

void ReadTableItemId(const nlohmann::ordered_json& json, BrivoTableItem& item) {
    if (!json.is_object()) throw std::invalid_argument("table row is not an object");
    if (auto id = ReadTableInt32(json, "id")) item.id = *id;
}

void from_json(const nlohmann::ordered_json& json, BrivoTableItem& item) { ReadTableItemId(json, item); }

}  // namespace Corvel::Brivo
