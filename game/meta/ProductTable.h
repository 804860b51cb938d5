#pragma once
// ProductTable: the store products of the game, their kinds, US-dollar prices and the coins they
// give. The maps keep the order of insertion (the store's catalogue is built in that order).

#include "platform/sdk/PurchaseStore.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ProductTable {

// A small map from product id to a value that keeps its insertion order.
template <class V>
struct OrderedMap {
    std::vector<std::pair<std::string, V>> entries;

    const V* Find(const std::string& id) const {
        for (const auto& [key, value] : entries)
            if (key == id) return &value;
        return nullptr;
    }
    bool Contains(const std::string& id) const { return Find(id) != nullptr; }
};

inline constexpr const char* SKU_DISABLE_ADS = "quimbala_disableads";
inline constexpr const char* SKU_VIP_SUBSCRIPTION = "quimbala_vip";

inline const OrderedMap<int> COINS_AMOUNTS{{
    {"quimbala_tip10", 10},
    {"quimbala_tip20", 20},
    {"quimbala_tip40", 40},
    {"quimbala_tip150", 150},
    {"quimbala_offer1", 8},
    {"quimbala_offer2", 17},
    {"quimbala_offer3", 35},
}};

inline const OrderedMap<double> PRICES_USD{{
    {"quimbala_tip10", 1.99},
    {"quimbala_tip20", 2.99},
    {"quimbala_tip40", 4.99},
    {"quimbala_tip150", 9.99},
    {SKU_DISABLE_ADS, 4.99},
    {"quimbala_offer1", 0.99},
    {"quimbala_offer2", 1.99},
    {"quimbala_offer3", 3.99},
}};

inline const OrderedMap<double> SUBSCRIPTIONS_PRICES_USD{{
    {SKU_VIP_SUBSCRIPTION, 4.99},
}};

// The store's catalogue: ad removal first as non-consumable, the other priced products as
// consumables in table order, then the subscriptions.
std::vector<Corvel::Sdk::ProductDefinition> Catalogue();

// The US-dollar price of a product of either price map.
std::optional<double> UsdPrice(const std::string& id);

// The coin location of a coin product's grant: "OfferPopup" for the offers, "shop" otherwise.
const char* CoinLocation(const std::string& id);

// `value` rounded to `decimals` places, a tie going to the even neighbour (149.5 -> 150,
// 0.125 -> 0.12). The value is taken as the decimal it was written as (4.985 is a tie), not as
// its nearest binary number.
double RoundHalfEven(double value, int decimals);

}  // namespace ProductTable
