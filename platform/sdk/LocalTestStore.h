#pragma once
// LocalTestStore: the program's stand-in for the device's purchase store. Every purchase of a
// known product succeeds at once with a receipt signed by the store's own Ed25519 key.
//
// The store keeps one file in the data folder (FILE_NAME, owner-only, written atomically): its
// private key (made on first use unless given as a setting), the purchases it delivered and that
// were not confirmed yet, and the last receipt of each non-consumable and subscription. So a
// purchase whose grant was interrupted before it was confirmed is delivered again at the next
// start, and bought ad removal and VIP are still owned after a restart.
// A file that exists but cannot be read, or that holds anything else, is never overwritten: the
// store then fails to initialise (logged), so nothing it holds is lost.
//
// Every call is written to the engine log as "[PurchaseStore] <call>". Main thread only.

#include "platform/sdk/PurchaseReceipt.h"
#include "platform/sdk/PurchaseStore.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Corvel {
class DataFolder;
}

namespace Corvel::Sdk {

class LocalTestStore : public PurchaseStore {
public:
    static constexpr const char* STORE_NAME = "LocalTestStore";
    static constexpr const char* FILE_NAME = "purchases/local_test_store.json";
    static constexpr double DEFAULT_PRICE = 0.99;
    static constexpr const char* DEFAULT_CURRENCY = "USD";

    struct Price {
        double amount = DEFAULT_PRICE;
        std::string currency = DEFAULT_CURRENCY;
    };

    // Null folder: DataFolder::Current() at first use. Products without a price cost DEFAULT_PRICE.
    explicit LocalTestStore(std::shared_ptr<DataFolder> folder = nullptr, std::map<std::string, Price> prices = {},
                            std::optional<std::string> privateKey = std::nullopt);

    // The public key of the receipts (loading the file and making the key on first use); nothing
    // when the store's file cannot be read or kept.
    std::optional<std::string> PublicKey();
    std::size_t PendingCount() const { return pending_.size(); }

    void Initialize(const std::vector<ProductDefinition>& catalogue, PurchaseListener listener) override;
    std::optional<StoreProduct> GetProduct(const std::string& id) const override;
    void SetAccountId(const std::string& accountId) override;
    void InitiatePurchase(const std::string& id) override;
    void ConfirmPendingPurchase(const std::string& transactionId) override;
    std::optional<SubscriptionInfo> GetSubscriptionInfo(const std::string& id) const override;

private:
    struct Delivered {
        std::string productId;
        std::string transactionId;
        std::string receipt;
    };

    bool Load();
    bool Save() const;
    DataFolder& Folder() const;
    std::optional<ProductDefinition> Definition(const std::string& id) const;
    StoreProduct Describe(const ProductDefinition& definition) const;
    StoreProduct WithPurchase(const Delivered& purchase) const;

    std::shared_ptr<DataFolder> folder_;
    std::map<std::string, Price> prices_;
    std::optional<std::string> givenKey_;
    std::optional<ReceiptSigner> signer_;
    bool loaded_ = false, loadFailed_ = false;
    std::vector<Delivered> pending_;
    std::map<std::string, Delivered> owned_;  // by product id
    std::vector<ProductDefinition> catalogue_;
    PurchaseListener listener_;
    bool ready_ = false;
    std::string accountId_;
};

}  // namespace Corvel::Sdk
