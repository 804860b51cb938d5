/*
 * Simulates a purchase store whose state lives in one JSON file: the signing key, the purchases
 * awaiting confirmation and the products owned. Initialize loads that file, reports readiness and
 * delivers unconfirmed purchases again. A purchase is signed, saved as pending and only then
 * handed to the listener, and it stays pending until ConfirmPendingPurchase removes it. Each
 * change to pending_ or owned_ is followed by Save, and is undone in memory when the save fails,
 * so that memory and file keep telling the same story.
 */
#include "platform/sdk/LocalTestStore.h"

#include "platform/engine/Crypto.h"
#include "platform/engine/DataFolder.h"
#include "platform/runtime/EngineLog.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>

namespace Corvel::Sdk {

namespace {

void Log(const std::string& text) { EngineLog::Log("[PurchaseStore] " + text); }
void LogError(const std::string& text) { EngineLog::Error("[PurchaseStore] " + text); }

// Two digits per byte, high half first: 0x4f gives "4f" and 0x05 gives "05".
std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (auto b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// 4.99 becomes "$4.99" for USD and "4.99 EUR" for EUR; snprintf cuts a text that would overrun the
// buffer.
std::string PriceText(double amount, const std::string& currency) {
    char buffer[64];
    if (currency == "USD") std::snprintf(buffer, sizeof buffer, "$%.2f", amount);
    else std::snprintf(buffer, sizeof buffer, "%.2f %s", amount, currency.c_str());
    return buffer;
}

}  // namespace

LocalTestStore::LocalTestStore(std::shared_ptr<DataFolder> folder, std::map<std::string, Price> prices,
                               std::optional<std::string> privateKey)
    : folder_(std::move(folder)), prices_(std::move(prices)), givenKey_(std::move(privateKey)) {}

DataFolder& LocalTestStore::Folder() const {
    // The folder is looked up at first use and then kept. The cast is needed because const methods
    // such as Save come through here too.
    if (!folder_) const_cast<LocalTestStore*>(this)->folder_ = DataFolder::Current();
    return *folder_;
}

// Reads the file once and remembers the result either way. After a failure later calls return
// false without another try, so a file that could not be understood is not replaced by a new one.
bool LocalTestStore::Load() {
    if (loaded_) return true;
    if (loadFailed_) return false;
    auto fail = [this](const std::string& why) {
        LogError(std::string("the store's file ") + FILE_NAME + " " + why + "; it is left as it is");
        loadFailed_ = true;
        return false;
    };
    auto file = Folder().Read(FILE_NAME);
    std::optional<std::string> storedKey;
    if (file.Ok()) {
        auto json = nlohmann::json::parse(file.Text(), nullptr, false);
        if (json.is_discarded() || !json.is_object()) return fail("is not a store file");
        try {
            // A missing privateKey throws and fails the load, while a missing "pending" or "owned"
            // list just counts as empty.
            storedKey = json.at("privateKey").get<std::string>();
            for (const auto& p : json.value("pending", nlohmann::json::array()))
                pending_.push_back({p.at("productId").get<std::string>(), p.at("transactionId").get<std::string>(),
                                    p.at("receipt").get<std::string>()});
            for (const auto& p : json.value("owned", nlohmann::json::array()))
                owned_[p.at("productId").get<std::string>()] = {p.at("productId").get<std::string>(),
                                                                p.at("transactionId").get<std::string>(),
                                                                p.at("receipt").get<std::string>()};
        } catch (const std::exception& e) {
            // An entry may throw after others were added, so both lists are emptied rather than
            // left half filled.
            pending_.clear();
            owned_.clear();
            return fail(std::string("cannot be read: ") + e.what());
        }
    } else if (file.status != FileStatus::NotFound) {
        return fail("cannot be read: " + file.error);
    }
    // The key given as a setting wins over the stored one; else the stored one; else a new one.
    const std::optional<std::string> key = givenKey_ ? givenKey_ : storedKey;
    if (key) {
        signer_ = ReceiptSigner::FromPrivateKey(*key);
        if (!signer_) return fail("holds no usable key");
    } else {
        signer_ = ReceiptSigner::Generate();
    }
    loaded_ = true;
    // Writes the file when there was none, or when the key in use differs from the stored one, as
    // when a given key replaced it.
    if (!file.Ok() || storedKey != signer_->PrivateKey()) {
        if (!Save()) {
            // A new key that was not saved would be gone at the next start, and receipts signed
            // with it would no longer match the store's public key, so the whole load counts as
            // failed.
            loaded_ = false;
            signer_.reset();
            loadFailed_ = true;
            return false;
        }
    }
    return true;
}

// Rewrites the whole file from memory. signer_ must be set before the call.
bool LocalTestStore::Save() const {
    nlohmann::ordered_json json;
    json["privateKey"] = signer_->PrivateKey();
    auto list = [](auto begin, auto end) {
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        for (auto it = begin; it != end; ++it) {
            const Delivered& d = *it;
            array.push_back({{"productId", d.productId}, {"transactionId", d.transactionId}, {"receipt", d.receipt}});
        }
        return array;
    };
    json["pending"] = list(pending_.begin(), pending_.end());
    std::vector<Delivered> owned;
    // The map's key is not written separately, because each record carries its own productId, from
    // which Load rebuilds the key.
    for (const auto& [id, d] : owned_) owned.push_back(d);
    json["owned"] = list(owned.begin(), owned.end());
    // The file contains the private key, hence the owner-only access.
    if (Folder().WriteText(FILE_NAME, json.dump(), DataFolder::Access::OwnerOnly) != FileStatus::Ok) {
        LogError(std::string("the store's file ") + FILE_NAME + " could not be written");
        return false;
    }
    return true;
}

// Loads on demand, so the key can be asked for before Initialize; on a first run this creates the
// key and the store file.
std::optional<std::string> LocalTestStore::PublicKey() {
    if (!Load()) return std::nullopt;
    return signer_->PublicKey();
}

std::optional<ProductDefinition> LocalTestStore::Definition(const std::string& id) const {
    for (const auto& d : catalogue_)
        if (d.id == id) return d;
    return std::nullopt;
}

StoreProduct LocalTestStore::Describe(const ProductDefinition& definition) const {
    StoreProduct p;
    p.definition = definition;
    p.storeSpecificId = definition.id;
    p.availableToPurchase = true;
    auto price = prices_.find(definition.id);
    // A product without a listed price gets the default Price and stays purchasable.
    const Price chosen = price != prices_.end() ? price->second : Price{};
    p.localizedPrice = chosen.amount;
    p.isoCurrencyCode = chosen.currency;
    p.localizedPriceString = PriceText(chosen.amount, chosen.currency);
    auto owned = owned_.find(definition.id);
    if (owned != owned_.end()) {
        p.hasReceipt = true;
        p.receipt = owned->second.receipt;
        p.transactionId = owned->second.transactionId;
    }
    return p;
}

// Describe finds a receipt only for owned products, and a consumable is never put there, so the
// receipt and transaction id are set from the purchase itself. A product that has left the
// catalogue since it was bought is described as a consumable, so that its pending purchase can
// still be delivered.
StoreProduct LocalTestStore::WithPurchase(const Delivered& purchase) const {
    auto definition = Definition(purchase.productId);
    StoreProduct p = Describe(definition ? *definition : ProductDefinition{purchase.productId, ProductType::Consumable});
    p.hasReceipt = true;
    p.receipt = purchase.receipt;
    p.transactionId = purchase.transactionId;
    return p;
}

void LocalTestStore::Initialize(const std::vector<ProductDefinition>& catalogue, PurchaseListener listener) {
    Log("initialize with " + std::to_string(catalogue.size()) + " products");
    // The catalogue and listener are stored before loading, because a failed load is reported
    // through this listener.
    catalogue_ = catalogue;
    listener_ = std::move(listener);
    if (!Load()) {
        if (listener_.InitializeFailed) listener_.InitializeFailed(InitializationFailure::PURCHASING_UNAVAILABLE);
        return;
    }
    // Set before the callback, so that the listener can already query products or buy from inside
    // it.
    ready_ = true;
    if (listener_.Initialized) listener_.Initialized();
    // Purchases delivered earlier and never confirmed come again, oldest first.
    const auto again = pending_;
    // The loop walks a copy: a listener may confirm at once, which erases from pending_ and would
    // invalidate iterators into it.
    for (const auto& purchase : again) {
        Log("deliver again " + purchase.productId + " " + purchase.transactionId);
        if (listener_.Purchased) listener_.Purchased(WithPurchase(purchase));
    }
}

std::optional<StoreProduct> LocalTestStore::GetProduct(const std::string& id) const {
    if (!ready_) return std::nullopt;
    auto definition = Definition(id);
    if (!definition) return std::nullopt;
    return Describe(*definition);
}

void LocalTestStore::SetAccountId(const std::string& accountId) {
    Log("setAccountId " + accountId);
    accountId_ = accountId;
}

void LocalTestStore::InitiatePurchase(const std::string& id) {
    Log("initiatePurchase " + id);
    auto definition = Definition(id);
    // Not being ready outranks an unknown product: before a successful start the reason is
    // PURCHASING_UNAVAILABLE even for an id missing from the catalogue.
    if (!ready_ || !definition) {
        StoreProduct unknown;
        unknown.definition = {id, ProductType::Consumable};
        if (listener_.PurchaseFailed)
            listener_.PurchaseFailed(definition ? Describe(*definition) : unknown,
                                     ready_ ? PurchaseFailure::PRODUCT_UNAVAILABLE
                                            : PurchaseFailure::PURCHASING_UNAVAILABLE);
        return;
    }
    const auto now = std::chrono::system_clock::now();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    // Eight random bytes make 16 hex digits, so an id has 20 characters with its prefix. The
    // receipt is filled in afterwards because it is signed over this id.
    Delivered purchase{id, "LTS." + Hex(RandomBytes(8)), ""};
    purchase.receipt = signer_->MakeReceipt(STORE_NAME, purchase.transactionId, id, seconds);
    pending_.push_back(purchase);
    // The earlier record is copied before it may be overwritten, since buying an owned product
    // again replaces its entry and a failed save must bring the old one back.
    auto previous = owned_.find(id);
    std::optional<Delivered> previousOwned;
    if (previous != owned_.end()) previousOwned = previous->second;
    if (definition->type != ProductType::Consumable) owned_[id] = purchase;
    if (!Save()) {
        pending_.pop_back();
        if (previousOwned) owned_[id] = *previousOwned;
        else owned_.erase(id);
        if (listener_.PurchaseFailed) listener_.PurchaseFailed(Describe(*definition), PurchaseFailure::PURCHASING_UNAVAILABLE);
        return;
    }
    // Called only once the purchase is on disk: if the program ends before the confirmation, the
    // next Initialize delivers it again.
    if (listener_.Purchased) listener_.Purchased(WithPurchase(purchase));
}

// Confirming only ends the redelivery; an owned product stays in owned_.
void LocalTestStore::ConfirmPendingPurchase(const std::string& transactionId) {
    Log("confirmPendingPurchase " + transactionId);
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->transactionId != transactionId) continue;
        // Copied first, because erase invalidates the iterator and the record is needed again if
        // the save fails.
        const Delivered removed = *it;
        pending_.erase(it);
        // Unsaved, the purchase would come again at the next start; the buyer's grant record
        // keeps that from granting twice.
        if (!Save()) pending_.insert(pending_.begin(), removed);
        return;
    }
    // Reached for an unknown id and for a second confirmation of the same purchase; nothing
    // changes then.
    LogError("no pending purchase " + transactionId);
}

std::optional<SubscriptionInfo> LocalTestStore::GetSubscriptionInfo(const std::string& id) const {
    auto definition = Definition(id);
    // Only an owned product that the catalogue lists as a subscription gets an answer, and that
    // answer is the same for each of them.
    if (!definition || definition->type != ProductType::Subscription || !owned_.contains(id)) return std::nullopt;
    return SubscriptionInfo{false, false, true};
}

}  // namespace Corvel::Sdk
