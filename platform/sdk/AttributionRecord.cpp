/*
 * Flattens the attribution record into a list of name and text pairs, keeping a missing field in
 * the list as a name without a value.
 */
#include "platform/sdk/AttributionRecord.h"

#include "platform/sdk/AnalyticsProperties.h"

namespace Corvel::Sdk {

std::vector<std::pair<std::string, std::optional<std::string>>> AttributionRecord::Fields() const {
    std::optional<std::string> cost;
    // The test is for presence, so a cost of 0 still gets a text.
    if (costAmount) cost = RecordedValue::Value(*costAmount);
    return {{"adid", adid},
            {"network", network},
            {"adgroup", adgroup},
            {"campaign", campaign},
            {"creative", creative},
            {"clickLabel", clickLabel},
            {"trackerName", trackerName},
            {"trackerToken", trackerToken},
            {"costType", costType},
            {"costAmount", cost},
            {"costCurrency", costCurrency},
            {"fbInstallReferrer", fbInstallReferrer}};
}

}  // namespace Corvel::Sdk
