#pragma once
// RecordingPurchaseStore: the test fake of the in-app purchase store. Calls go into the shared
// Recorder as "<service>.<call>(<args>)":
//   store.initialize("quimbala_tip10:consumable", ...)  store.setAccountId("t:5")
//   store.initiatePurchase("quimbala_tip10")  store.confirmPendingPurchase("T1")
// Nothing answers by itself: the test sets the products and fires the callbacks. Receipts made
// here are signed with the fake's own key (PublicKey()), as a real store would sign them.
// Main thread only, like the store.

#include "platform/sdk/PurchaseReceipt.h"
#include "platform/sdk/PurchaseStore.h"
#include "platform/sdk/Recorder.h"

#include <map>
#include <memory>

namespace Corvel::Sdk {

class RecordingPurchaseStore : public PurchaseStore {
public:
    static constexpr const char* DEFAULT_SERVICE = "store";
    static constexpr const char* STORE_NAME = "RecordingStore";

    explicit RecordingPurchaseStore(std::shared_ptr<Recorder> recorder, std::string service = DEFAULT_SERVICE);

    // ---- the script
    // A product the store knows once it is ready (replaces one of the same id).
    void SetProduct(StoreProduct product);
    static StoreProduct Product(const std::string& id, ProductType type, double price, const std::string& currency);
    void SetSubscriptionInfo(const std::string& id, std::optional<SubscriptionInfo> info);
    void FireInitialized();
    void FireInitializeFailed(const std::string& reason);
    // A completed purchase of `id`: with a receipt signed by this store for `transactionId`, or
    // with `receipt` as given. A product not set is delivered as an available one priced 0.
    void FirePurchased(const std::string& id, const std::string& transactionId,
                       std::optional<std::string> receipt = std::nullopt);
    void FirePurchaseFailed(const std::string& id, const std::string& reason);
    void FireDeferred(const std::string& id);

    std::string SignedReceipt(const std::string& productId, const std::string& transactionId) const;
    const std::string& PublicKey() const { return signer_.PublicKey(); }
    const std::vector<ProductDefinition>& Catalogue() const { return catalogue_; }
    bool Ready() const { return ready_; }

    // ---- the store
    void Initialize(const std::vector<ProductDefinition>& catalogue, PurchaseListener listener) override;
    std::optional<StoreProduct> GetProduct(const std::string& id) const override;
    void SetAccountId(const std::string& accountId) override;
    void InitiatePurchase(const std::string& id) override;
    void ConfirmPendingPurchase(const std::string& transactionId) override;
    std::optional<SubscriptionInfo> GetSubscriptionInfo(const std::string& id) const override;

private:
    StoreProduct ProductOrDefault(const std::string& id) const;
    void Record(const char* method, std::vector<std::string> args = {});

    std::shared_ptr<Recorder> recorder_;
    std::string service_;
    ReceiptSigner signer_ = ReceiptSigner::Generate();
    std::map<std::string, StoreProduct> products_;
    std::map<std::string, SubscriptionInfo> subscriptions_;
    std::vector<ProductDefinition> catalogue_;
    PurchaseListener listener_;
    bool ready_ = false;
};

}  // namespace Corvel::Sdk
