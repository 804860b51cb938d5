#include "platform/sdk/RecordingPurchaseStore.h"

namespace Corvel::Sdk {

RecordingPurchaseStore::RecordingPurchaseStore(std::shared_ptr<Recorder> recorder, std::string service)
    : recorder_(std::move(recorder)), service_(std::move(service)) {}

void RecordingPurchaseStore::Record(const char* method, std::vector<std::string> args) {
    recorder_->Record(service_, method, std::move(args));
}

void RecordingPurchaseStore::SetProduct(StoreProduct product) {
    const std::string id = product.definition.id;
    products_[id] = std::move(product);
}

StoreProduct RecordingPurchaseStore::Product(const std::string& id, ProductType type, double price,
                                             const std::string& currency) {
    StoreProduct p;
    p.definition = {id, type};
    p.storeSpecificId = id + ".store";
    p.availableToPurchase = true;
    p.localizedPrice = price;
    p.isoCurrencyCode = currency;
    p.localizedPriceString = std::to_string(price) + " " + currency;
    return p;
}

void RecordingPurchaseStore::SetSubscriptionInfo(const std::string& id, std::optional<SubscriptionInfo> info) {
    if (info) subscriptions_[id] = *info;
    else subscriptions_.erase(id);
}

void RecordingPurchaseStore::FireInitialized() {
    ready_ = true;
    if (listener_.Initialized) listener_.Initialized();
}

void RecordingPurchaseStore::FireInitializeFailed(const std::string& reason) {
    if (listener_.InitializeFailed) listener_.InitializeFailed(reason);
}

StoreProduct RecordingPurchaseStore::ProductOrDefault(const std::string& id) const {
    auto it = products_.find(id);
    if (it != products_.end()) return it->second;
    return Product(id, ProductType::Consumable, 0, "USD");
}

std::string RecordingPurchaseStore::SignedReceipt(const std::string& productId, const std::string& transactionId) const {
    return signer_.MakeReceipt(STORE_NAME, transactionId, productId, 1700000000);
}

void RecordingPurchaseStore::FirePurchased(const std::string& id, const std::string& transactionId,
                                           std::optional<std::string> receipt) {
    StoreProduct p = ProductOrDefault(id);
    p.hasReceipt = true;
    p.receipt = receipt ? *receipt : SignedReceipt(id, transactionId);
    p.transactionId = transactionId;
    if (p.definition.type != ProductType::Consumable) products_[id] = p;
    if (listener_.Purchased) listener_.Purchased(p);
}

void RecordingPurchaseStore::FirePurchaseFailed(const std::string& id, const std::string& reason) {
    if (listener_.PurchaseFailed) listener_.PurchaseFailed(ProductOrDefault(id), reason);
}

void RecordingPurchaseStore::FireDeferred(const std::string& id) {
    if (listener_.Deferred) listener_.Deferred(ProductOrDefault(id));
}

void RecordingPurchaseStore::Initialize(const std::vector<ProductDefinition>& catalogue, PurchaseListener listener) {
    std::vector<std::string> args;
    for (const auto& d : catalogue) args.push_back(RecordedValue::Text(d.id + ":" + ProductTypeName(d.type)));
    Record("initialize", std::move(args));
    catalogue_ = catalogue;
    listener_ = std::move(listener);
}

std::optional<StoreProduct> RecordingPurchaseStore::GetProduct(const std::string& id) const {
    if (!ready_) return std::nullopt;
    auto it = products_.find(id);
    if (it == products_.end()) return std::nullopt;
    return it->second;
}

void RecordingPurchaseStore::SetAccountId(const std::string& accountId) {
    Record("setAccountId", {RecordedValue::Text(accountId)});
}

void RecordingPurchaseStore::InitiatePurchase(const std::string& id) {
    Record("initiatePurchase", {RecordedValue::Text(id)});
}

void RecordingPurchaseStore::ConfirmPendingPurchase(const std::string& transactionId) {
    Record("confirmPendingPurchase", {RecordedValue::Text(transactionId)});
}

std::optional<SubscriptionInfo> RecordingPurchaseStore::GetSubscriptionInfo(const std::string& id) const {
    auto it = subscriptions_.find(id);
    if (it == subscriptions_.end()) return std::nullopt;
    return it->second;
}

}  // namespace Corvel::Sdk
