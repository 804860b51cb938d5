/*
 * Builds the store catalogue from the price maps, looks up prices and coin locations by product
 * id, and rounds decimal amounts. It keeps no state of its own, so the calls can come in any
 * order.
 */
#include "game/meta/ProductTable.h"

#include <cmath>

namespace ProductTable {

std::vector<Corvel::Sdk::ProductDefinition> Catalogue() {
    using Corvel::Sdk::ProductType;
    std::vector<Corvel::Sdk::ProductDefinition> catalogue{{SKU_DISABLE_ADS, ProductType::NonConsumable}};
    // Ad removal also has an entry in this map for its price, so it is skipped here to avoid
    // listing it twice: 1 non-consumable, 7 consumables and 1 subscription make 9 products.
    for (const auto& [id, price] : PRICES_USD.entries)
        if (id != SKU_DISABLE_ADS) catalogue.push_back({id, ProductType::Consumable});
    for (const auto& [id, price] : SUBSCRIPTIONS_PRICES_USD.entries) catalogue.push_back({id, ProductType::Subscription});
    return catalogue;
}

std::optional<double> UsdPrice(const std::string& id) {
    if (const double* price = SUBSCRIPTIONS_PRICES_USD.Find(id)) return *price;
    if (const double* price = PRICES_USD.Find(id)) return *price;
    return std::nullopt;
}

const char* CoinLocation(const std::string& id) {
    // The id's text alone decides: "quimbala_offer2" gives "OfferPopup", while "quimbala_tip20"
    // and unknown ids give "shop".
    return id.find("offer") != std::string::npos ? "OfferPopup" : "shop";
}

double RoundHalfEven(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    const double scale = std::pow(10.0, decimals);
    // Snap away the binary noise below the ninth digit, so that a written tie stays a tie.
    const double scaled = std::round(value * scale * 1e6) / 1e6;
    const double floor = std::floor(scaled);
    const double rest = scaled - floor;
    double whole = floor;
    // For 4.985 at 2 decimals, scaled is 498.5, floor 498 and rest 0.5; 498 is even, so the result
    // is 4.98. For 149.5 at 0 decimals the floor 149 is odd, so it goes up to 150.
    if (rest > 0.5) whole = floor + 1;
    else if (rest == 0.5) whole = std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
    return whole / scale;
}

}  // namespace ProductTable
