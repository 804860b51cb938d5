#pragma once
// A row of the "ChampTour" table: the prize in coins (`reward`) for one championship place (`id`,
// counted from 1). The table file is {"list": [{"id": place, "reward": coins}, ...]}.

#include "backend/tables/BrivoTableItem.h"

#include <cstdint>

namespace Corvel::Brivo {

class BrivoTableChampTourItem : public BrivoTableItem {
public:
    std::int32_t reward() const { return _reward; }
    void reward(std::int32_t value) { _reward = value; }

private:
    std::int32_t _reward = 0;
};

// "reward" must be an integer in the 32-bit range when present.
void from_json(const nlohmann::ordered_json& json, BrivoTableChampTourItem& row);

class BrivoTableChampTourItemsWrapper : public BrivoTableItemsListWrapper<BrivoTableChampTourItem> {};

}  // namespace Corvel::Brivo
