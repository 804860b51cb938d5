#pragma once
// A row of the "ChampTour" table: the prize in coins (`reward`) for one championship place (`id`,
// counted from 1). The table file is {"list": [{"id": place, "reward": coins}, ...]}.

#include "backend/tables/BrivoTableItem.h"

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace Corvel::Brivo {

class BrivoTableChampTourItem : public BrivoTableItem {
public:
    std::int32_t reward() const { return _reward; }
    void reward(std::int32_t value) { _reward = value; }

private:
    std::int32_t _reward = 0;
};

// "reward" must be an integer in the 32-bit range when present.
inline void from_json(const nlohmann::ordered_json& json, BrivoTableChampTourItem& row) {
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

class BrivoTableChampTourItemsWrapper : public BrivoTableItemsListWrapper<BrivoTableChampTourItem> {};

}  // namespace Corvel::Brivo
