#pragma once
// IAPManager: the one purchase manager. It starts the device's store with the product table,
// is the single entry through which every buying screen starts a purchase, and answers the
// store: a completed purchase is granted, announced (OnPurchaseSuccess), recorded on the server
// and in analytics, and only then confirmed to the store; a failed one is announced
// (OnPurchaseFailed) and reported.
//
// Buying screens: set newPurchase = true and PurchaseLocation, call BuyProduct, wait for
// OnPurchaseSuccess (string product id) or OnPurchaseFailed on the event bus.
//
// Receipts: a purchase is granted only when its receipt is signed by the store and verifies
// under receiptPublicKey (a setting: the store's public key, never a secret of ours). Any other
// receipt is completed without a grant, logged, and unlocks the buying screens. Each granted
// transaction is remembered (GRANTED_TRANSACTIONS_KEY), so a purchase the store delivers again
// (one interrupted before it was confirmed) is confirmed but never granted twice. When the store
// reports ready, ad removal and the VIP state are derived again from the store's receipts.
//
// Main thread only; the store's callbacks come on the main thread.

#include "game/meta/ProductTable.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/sdk/PurchaseStore.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class LevelController;
class LevelLoader;

class IAPManager : public Corvel::Component {
public:
    static constexpr const char* OBJECT_NAME = "IAPManager";
    static constexpr const char* SKU_DISABLE_ADS = ProductTable::SKU_DISABLE_ADS;
    static constexpr const char* SKU_VIP_SUBSCRIPTION = ProductTable::SKU_VIP_SUBSCRIPTION;
    static constexpr int VIP_SUBSCRIPTION_DAILY_COINS_AMOUNT = 30;
    static inline const ProductTable::OrderedMap<int>& COINS_AMOUNTS = ProductTable::COINS_AMOUNTS;
    static inline const ProductTable::OrderedMap<double>& PRICES_USD = ProductTable::PRICES_USD;
    static inline const ProductTable::OrderedMap<double>& SUBSCRIPTIONS_PRICES_USD =
        ProductTable::SUBSCRIPTIONS_PRICES_USD;

    static constexpr const char* REASON_NOT_PURCHASING = "Not purchasing product";
    static constexpr const char* REASON_NOT_INITIALIZED = "Not initialized";
    static constexpr const char* REVENUE_EVENT = "Revenue";
    static constexpr const char* REVENUE_TYPE = "purchase";
    static constexpr const char* PURCHASES_PROPERTY = "purchases";
    static constexpr const char* HAS_PAID_ATTRIBUTE = "hasPaid";
    static constexpr int HAS_PAID_VALUE = 2;
    // The account id handed to the store: "<prefix>:<user id>".
    static constexpr const char* ACCOUNT_PREFIX_TEST = "t";
    static constexpr const char* ACCOUNT_PREFIX_LIVE = "p";
    // Preference: the last granted transactions, comma-separated, newest last.
    static constexpr const char* GRANTED_TRANSACTIONS_KEY = "IAPGrantedTransactions";
    static constexpr std::size_t GRANTED_TRANSACTIONS_KEPT = 64;

    // The stored manager; else the first of the loaded scenes; else a new object "IAPManager".
    static IAPManager* Instance();
    static bool Initialized();
    // The store's receipt key as the program's configuration gives it, for managers made without one.
    static std::string& ConfiguredReceiptKey();

    // ---- settings
    std::shared_ptr<Corvel::Sdk::PurchaseStore> store;  // null: PurchaseStore::Shared() at Init
    // Base64 Ed25519; empty at start: ConfiguredReceiptKey(); still empty: no receipt is valid.
    std::string receiptPublicKey;
    bool mGooglePlayConfiguration = true;                // the store takes an account id

    // ---- state
    bool mInitializationCalled = false;
    std::vector<Corvel::Sdk::ProductDefinition> mConfigurationBuilder;
    bool mStoreController = false;  // the store reported ready
    Corvel::Ref<LevelLoader> levelLoader;
    Corvel::Ref<LevelController> levelController;
    std::string PurchaseLocation;
    bool newPurchase = false;

    void Init();
    void BuyProduct(const std::string& productId);
    std::optional<Corvel::Sdk::StoreProduct> GetProduct(const std::string& sku);
    // The product's store data; nothing when the store is not ready or knows no such product.
    std::optional<Corvel::Sdk::StoreProduct> GetProductMetadata(const std::string& sku);
    std::optional<std::string> GetPrice(const std::string& itemId);
    bool CheckInitialized();
    bool HasGranted(const std::string& transactionId) const;

    // ---- the store's callbacks
    void OnInitializeFailed(const std::string& reason);
    void ProcessPurchase(const Corvel::Sdk::StoreProduct& purchased);
    void OnPurchaseFailed(const Corvel::Sdk::StoreProduct& product, const std::string& reason);
    void OnInitialized();
    void OnDeferred(const Corvel::Sdk::StoreProduct& product);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    Corvel::Sdk::PurchaseStore& Store();
    int VisualLevel() const;
    void FailPurchase(const std::string& productId, const std::string& reason, const std::string& logLine);
    void LogRevenue(const Corvel::Sdk::StoreProduct& purchased, double usdPrice);
    void Grant(const std::string& productId);
    void CloseLevelPurchaseScreens();
    void RememberGranted(const std::string& transactionId);
    bool ReceiptVerifies(const Corvel::Sdk::StoreProduct& product, std::string* orderId, std::string* why) const;
    void DeriveOwnedFromReceipts();
};
