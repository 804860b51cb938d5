#pragma once
// AttributionRecord: what the mobile-attribution service knows of how the player came to the game.
// Every field may be missing; Fields() lists them by name in the service's declaration order.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Corvel::Sdk {

struct AttributionRecord {
    std::optional<std::string> adid;
    std::optional<std::string> network;
    std::optional<std::string> adgroup;
    std::optional<std::string> campaign;
    std::optional<std::string> creative;
    std::optional<std::string> clickLabel;
    std::optional<std::string> trackerName;
    std::optional<std::string> trackerToken;
    std::optional<std::string> costType;
    std::optional<double> costAmount;
    std::optional<std::string> costCurrency;
    std::optional<std::string> fbInstallReferrer;

    // Name and text form of each field, in declaration order (none for a missing one).
    std::vector<std::pair<std::string, std::optional<std::string>>> Fields() const;
};

}  // namespace Corvel::Sdk
