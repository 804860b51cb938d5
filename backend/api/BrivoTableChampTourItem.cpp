#include "backend/api/BrivoTableChampTourItem.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <stdexcept>

namespace Corvel::Brivo {

void from_json(const nlohmann::ordered_json& json, BrivoTableChampTourItem& row) {
    ReadTableItemId(json, row);
    auto it = json.find("reward");
    if (it == json.end()) return;
    if (!it->is_number_integer()) throw std::invalid_argument("\"reward\" is not an integer");
    if (it->is_number_unsigned()) {
        auto v = it->get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            throw std::out_of_range("\"reward\" is out of range");
        row.reward(static_cast<std::int32_t>(v));
        return;
    }
    auto v = it->get<std::int64_t>();
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw std::out_of_range("\"reward\" is out of range");
    row.reward(static_cast<std::int32_t>(v));
}

}  // namespace Corvel::Brivo
