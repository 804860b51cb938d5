#include "backend/tables/BrivoTableItem.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <stdexcept>

namespace Corvel::Brivo {

void ReadTableItemId(const nlohmann::ordered_json& json, BrivoTableItem& item) {
    if (!json.is_object()) throw std::invalid_argument("table row is not an object");
    auto it = json.find("id");
    if (it == json.end()) return;
    if (!it->is_number_integer()) throw std::invalid_argument("table row \"id\" is not an integer");
    if (it->is_number_unsigned()) {
        auto v = it->get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            throw std::out_of_range("table row \"id\" is out of range");
        item.id = static_cast<std::int32_t>(v);
        return;
    }
    auto v = it->get<std::int64_t>();
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw std::out_of_range("table row \"id\" is out of range");
    item.id = static_cast<std::int32_t>(v);
}

void from_json(const nlohmann::ordered_json& json, BrivoTableItem& item) { ReadTableItemId(json, item); }

}  // namespace Corvel::Brivo
