// Receipts of our stores and their check, and the local test store: purchases with signed
// receipts, delivery again of what was never confirmed, and a store file it cannot read.

#include "platform/engine/DataFolder.h"
#include "platform/engine/TempFolder.h"
#include "platform/runtime/EngineLog.h"
#include "platform/sdk/LocalTestStore.h"
#include "platform/sdk/PurchaseReceipt.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace Corvel::Sdk {
namespace {

TEST(PurchaseReceipt, OnlyAnUntouchedReceiptOfTheProductSignedByTheStoreKeyIsVerified) {
    const auto store = ReceiptSigner::Generate();
    const auto other = ReceiptSigner::Generate();
    const std::string good = store.MakeReceipt("S", "T1", "coins10", 1700000000);
    auto parts = ReadReceipt(good);
    ASSERT_TRUE(parts && parts->purchaseData && parts->signature);
    // Swaps the product id for one of equal length and keeps the old signature, so the JSON stays
    // well formed. The rebuilt receipt has no "Store", which ReadReceipt does not look at.
    std::string forged = *parts->purchaseData;
    forged.replace(forged.find("coins10"), 7, "coins99");
    nlohmann::json payload{{"json", forged}, {"signature", *parts->signature}};
    const std::string changed = nlohmann::json{{"TransactionID", "T1"}, {"Payload", payload.dump()}}.dump();

    // Each refused case is meant to fail for one reason. "changed purchase data" asks for coins99,
    // the product the forged data names, so only the signature can give it away. "empty signature"
    // has a readable payload with no signature key, which reads as "" and fails on its length.
    struct Case {
        const char* name;
        std::string receipt, product, key;
        bool verified;
    } cases[] = {
        {"good", good, "coins10", store.PublicKey(), true},
        {"another product", good, "coins99", store.PublicKey(), false},
        {"another key", good, "coins10", other.PublicKey(), false},
        {"signed by another store", other.MakeReceipt("S", "T1", "coins10", 1), "coins10", store.PublicKey(), false},
        {"changed purchase data", changed, "coins99", store.PublicKey(), false},
        {"not json", "{{{", "coins10", store.PublicKey(), false},
        {"payload not json", R"({"Payload":"x"})", "coins10", store.PublicKey(), false},
        {"empty signature", R"({"Payload":"{\"json\":\"{}\"}"})", "coins10", store.PublicKey(), false},
        {"key not base64", good, "coins10", "%%%", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        auto verified = VerifyReceipt(c.receipt, c.product, c.key, &why);
        EXPECT_EQ(verified.has_value(), c.verified) << why;
        // A refusal must also give its reason, so a failing path that forgets to fill `why` is
        // caught here.
        if (verified) EXPECT_EQ(verified->orderId, "T1");
        else EXPECT_FALSE(why.empty());
    }
    // "AAAA" is valid Base64 for only 3 bytes, so this tests the length rule and not the decoding.
    EXPECT_FALSE(ReceiptSigner::FromPrivateKey("AAAA"));
    EXPECT_EQ(ReceiptSigner::FromPrivateKey(store.PrivateKey())->PublicKey(), store.PublicKey());
}

class LocalTestStoreTest : public ::testing::Test {
protected:
    void SetUp() override { EngineLog::SetEcho(false); }

    // A fresh store over the same folder, as after a restart; `confirm` answers every purchase.
    std::unique_ptr<LocalTestStore> Start(bool confirm) {
        // No private key is given, so the store has to make one and keep it in the folder; the
        // restart tests depend on that.
        auto store = std::make_unique<LocalTestStore>(folder, std::map<std::string, LocalTestStore::Price>{
                                                                  {"coins10", {1.99, "USD"}}, {"vip", {4.5, "EUR"}}});
        // The callbacks can run inside Initialize, before Start has returned, so they need the
        // store's address now. Moving the unique_ptr out on return does not move the store, so the
        // address stays right.
        auto* raw = store.get();
        PurchaseListener listener;
        listener.Initialized = [this] { ++ready; };
        listener.InitializeFailed = [this](const std::string& reason) { failures.push_back(reason); };
        // Records the purchase first, then confirms it from inside the callback, so the store must
        // cope with a confirmation while it is still delivering.
        listener.Purchased = [this, raw, confirm](const StoreProduct& p) {
            purchased.push_back(p);
            if (confirm) raw->ConfirmPendingPurchase(p.transactionId);
        };
        listener.PurchaseFailed = [this](const StoreProduct&, const std::string& reason) { failures.push_back(reason); };
        store->Initialize({{"coins10", ProductType::Consumable}, {"vip", ProductType::Subscription}}, listener);
        return store;
    }

    // Declared before `folder`, which is built from its path; on the way out the folder object is
    // destroyed first.
    TempFolder root;
    std::shared_ptr<DataFolder> folder = std::make_shared<DataFolder>(root.Path());
    // These collect from every store a test starts, so a test clears `purchased` before a restart
    // it wants to look at alone. `failures` takes the reasons of both failed starts and failed
    // purchases.
    int ready = 0;
    std::vector<StoreProduct> purchased;
    std::vector<std::string> failures;
};

TEST_F(LocalTestStoreTest, APurchaseSucceedsWithAReceiptTheStoresPublicKeyVerifies) {
    auto store = Start(true);
    ASSERT_EQ(ready, 1);
    auto product = store->GetProduct("coins10");
    ASSERT_TRUE(product);
    EXPECT_DOUBLE_EQ(product->localizedPrice, 1.99);
    // Dollars are shown with the sign in front, while euros take the currency code after the
    // amount, padded to two decimals: 4.5 becomes "4.50 EUR".
    EXPECT_EQ(product->localizedPriceString, "$1.99");
    EXPECT_EQ(store->GetProduct("vip")->localizedPriceString, "4.50 EUR");
    EXPECT_FALSE(store->GetProduct("unknown"));

    store->InitiatePurchase("coins10");
    // An id outside the catalogue must answer through PurchaseFailed and leave the count of
    // purchases at one.
    store->InitiatePurchase("unknown");
    ASSERT_EQ(purchased.size(), 1u);
    EXPECT_TRUE(VerifyReceipt(purchased[0].receipt, "coins10", *store->PublicKey()));
    // MakeReceipt writes the transaction id as the signed order id, so the two must agree.
    EXPECT_EQ(VerifyReceipt(purchased[0].receipt, "coins10", *store->PublicKey())->orderId, purchased[0].transactionId);
    EXPECT_EQ(failures, std::vector<std::string>{PurchaseFailure::PRODUCT_UNAVAILABLE});
    EXPECT_EQ(store->PendingCount(), 0u);
}

TEST_F(LocalTestStoreTest, AnUnconfirmedPurchaseComesAgainAtEachStartUntilItIsConfirmed) {
    std::string transaction, key;
    {
        // The inner block destroys this store before the next one starts, so whatever the second
        // knows must come from the folder.
        auto store = Start(false);
        store->InitiatePurchase("coins10");
        transaction = purchased.at(0).transactionId;
        key = *store->PublicKey();
    }
    purchased.clear();
    {
        auto store = Start(true);  // the restart: delivered again, and now confirmed
        // Delivery happens within Initialize, so the purchase is already recorded when Start
        // returns.
        ASSERT_EQ(purchased.size(), 1u);
        EXPECT_EQ(purchased[0].transactionId, transaction);
        // Checks against the key saved from the first run, so a store that made a new key and
        // signed again would fail.
        EXPECT_TRUE(VerifyReceipt(purchased[0].receipt, "coins10", key));
        EXPECT_EQ(*store->PublicKey(), key);  // the key is kept with the store
    }
    purchased.clear();
    // A third start shows that the confirmation reached the file and was not only held in memory.
    auto store = Start(true);
    EXPECT_TRUE(purchased.empty());
}

TEST_F(LocalTestStoreTest, ABoughtSubscriptionIsOwnedAfterARestart) {
    // The temporary store is gone at the end of this statement. The purchase was confirmed during
    // it, so the ownership seen below cannot come from a pending purchase delivered again.
    Start(true)->InitiatePurchase("vip");
    auto store = Start(true);
    auto vip = store->GetProduct("vip");
    ASSERT_TRUE(vip && vip->hasReceipt);
    EXPECT_TRUE(VerifyReceipt(vip->receipt, "vip", *store->PublicKey()));
    ASSERT_TRUE(store->GetSubscriptionInfo("vip"));
    EXPECT_TRUE(store->GetSubscriptionInfo("vip")->isSubscribed);
    EXPECT_FALSE(store->GetProduct("coins10")->hasReceipt);
}

TEST_F(LocalTestStoreTest, AStoreFileItCannotReadIsLeftAsItIsAndTheStoreDoesNotStart) {
    root.Put(LocalTestStore::FILE_NAME, "not a store file");
    // Set up before the start so that it catches the line logged while the store loads.
    LogCapture log;
    auto store = Start(true);
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(failures, std::vector<std::string>{InitializationFailure::PURCHASING_UNAVAILABLE});
    EXPECT_FALSE(store->PublicKey());
    // Read after both the start and the PublicKey() call, as either could have written a new key
    // over the file.
    EXPECT_EQ(folder->Read(LocalTestStore::FILE_NAME).Text(), "not a store file");
    EXPECT_TRUE(log.Contains("is not a store file"));
}

}  // namespace
}  // namespace Corvel::Sdk
