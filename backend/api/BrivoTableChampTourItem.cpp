/*
 * Fills a prize row from its JSON object, leaving the reward unchanged when none is read.
 */
#include "backend/api/BrivoTableChampTourItem.h"

#include <nlohmann/json.hpp>

namespace Corvel::Brivo {

void from_json(const nlohmann::ordered_json& json, BrivoTableChampTourItem& row) {
    ReadTableItemId(json, row);
    if (auto reward = ReadTableInt32(json, "reward")) row.reward(*reward);
}

}  // namespace Corvel::Brivo
