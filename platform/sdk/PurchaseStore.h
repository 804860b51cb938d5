#pragma once
// PurchaseStore: the device's in-app purchase store as the game sees it: initialisation with a
// catalogue of product ids and kinds, product lookup (availability, price, receipt), the purchase
// flow and the state of a subscription.
//
// Contract:
// - Every call is made on the main thread and every listener callback runs on the main thread.
//   A callback may run inside the call that caused it (the stand-ins answer at once), so a caller
//   sets its own state before calling.
// - Initialize answers once with Initialized or InitializeFailed. After Initialized the store
//   delivers again, through Purchased, every purchase it delivered before that was never
//   confirmed (also from an earlier run of the program).
// - Purchased hands over a completed purchase, with that purchase's receipt in the product. The
//   store keeps it pending, and delivers it again at the next start, until ConfirmPendingPurchase
//   is called for its transaction: the caller confirms only once the grant is stored.
// - PurchaseFailed ends a purchase that did not complete, with the store's reason name.
//   Deferred tells that a purchase waits for someone else's approval; it may complete later.
// - A receipt is the store's own text; the game checks its signature (PurchaseReceipt) before it
//   grants anything.
// Shared() is the store the game uses; until SetShared installs another it is the program's
// stand-in (LocalTestStore over the data folder). Shared()/SetShared are safe from any thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Corvel::Sdk {

enum class ProductType { Consumable, NonConsumable, Subscription };
const char* ProductTypeName(ProductType type);  // "consumable", "nonConsumable", "subscription"

struct ProductDefinition {
    std::string id;
    ProductType type = ProductType::Consumable;
    bool operator==(const ProductDefinition&) const = default;
};

// A product as the store shows it. For a product handed over by Purchased, `receipt` and
// `transactionId` are those of that purchase; otherwise the last receipt the store holds.
struct StoreProduct {
    ProductDefinition definition;
    std::string storeSpecificId;
    bool availableToPurchase = false;
    double localizedPrice = 0;       // in the store's currency
    std::string isoCurrencyCode;     // "EUR"
    std::string localizedPriceString;
    bool hasReceipt = false;
    std::string receipt;
    std::string transactionId;
};

struct SubscriptionInfo {
    bool isFreeTrial = false;
    bool isIntroductoryPricePeriod = false;
    bool isSubscribed = false;
};

// Failure reason names.
namespace PurchaseFailure {
inline constexpr const char* PRODUCT_UNAVAILABLE = "ProductUnavailable";
inline constexpr const char* PURCHASING_UNAVAILABLE = "PurchasingUnavailable";
inline constexpr const char* USER_CANCELLED = "UserCancelled";
inline constexpr const char* EXISTING_PURCHASE_PENDING = "ExistingPurchasePending";
}  // namespace PurchaseFailure
namespace InitializationFailure {
inline constexpr const char* PURCHASING_UNAVAILABLE = "PurchasingUnavailable";
inline constexpr const char* NO_PRODUCTS_AVAILABLE = "NoProductsAvailable";
inline constexpr const char* APP_NOT_KNOWN = "AppNotKnown";
}  // namespace InitializationFailure

struct PurchaseListener {
    std::function<void()> Initialized;
    std::function<void(const std::string& reason)> InitializeFailed;
    std::function<void(const StoreProduct& purchased)> Purchased;
    std::function<void(const StoreProduct& product, const std::string& reason)> PurchaseFailed;
    std::function<void(const StoreProduct& product)> Deferred;
};

class PurchaseStore {
public:
    virtual ~PurchaseStore() = default;

    virtual void Initialize(const std::vector<ProductDefinition>& catalogue, PurchaseListener listener) = 0;
    // Nothing before Initialized, or for an id outside the catalogue.
    virtual std::optional<StoreProduct> GetProduct(const std::string& id) const = 0;
    // The account the next purchases belong to (an obfuscated id of ours, never a secret).
    virtual void SetAccountId(const std::string& accountId) = 0;
    virtual void InitiatePurchase(const std::string& id) = 0;
    virtual void ConfirmPendingPurchase(const std::string& transactionId) = 0;
    // Nothing for a product that is not a subscription or holds no receipt.
    virtual std::optional<SubscriptionInfo> GetSubscriptionInfo(const std::string& id) const = 0;

    static std::shared_ptr<PurchaseStore> Shared();
    // nullptr puts the program's stand-in back.
    static void SetShared(std::shared_ptr<PurchaseStore> store);
};

}  // namespace Corvel::Sdk
