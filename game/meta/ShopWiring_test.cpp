// The level session's purchase hook reaches the purchase manager with the screen's location.

#include "game/meta/ShopWiring.h"

#include "game/level/LevelController.h"
#include "game/meta/testing/ShopTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using Corvel::Testing::ShopTest;
using ::testing::ElementsAre;

// The hooks and the configured receipt key are static and outlive a test, so the destructor resets
// both; otherwise the next test would start with this one's wiring.
class ShopWiringTest : public ShopTest {
protected:
    ~ShopWiringTest() override {
        LevelController::Services() = {};
        IAPManager::ConfiguredReceiptKey().clear();
    }
};

// Calls the hook as a level screen would and checks both halves of its work: the fields set on the
// manager and the single request that reaches the store.
TEST_F(ShopWiringTest, TheLevelsBuyHookStartsANewPurchaseFromItsLocation) {
    auto& manager = MakeManager();
    ShopWiring::Connect();
    ASSERT_TRUE(LevelController::Services().BuyProduct);
    LevelController::Services().BuyProduct("quimbala_disableads", "WindowTimeIsUp");
    EXPECT_TRUE(manager.newPurchase);
    EXPECT_EQ(manager.PurchaseLocation, "WindowTimeIsUp");
    EXPECT_THAT(recorder_->Texts("store", "initiatePurchase"), ElementsAre("store.initiatePurchase(\"quimbala_disableads\")"));
}

TEST_F(ShopWiringTest, TheProgramsStoreIsTheLocalTestStorePricedFromTheTableAndItsKeyChecksItsReceipts) {
    // The store has to be installed before the first Instance() call, since the manager created
    // there takes the key that is configured at that moment.
    auto key = ShopWiring::UseLocalTestStore();
    ASSERT_TRUE(key);
    auto& manager = *IAPManager::Instance();  // made on first use, with the configured key
    // The manager is checked as initialized only after one frame has run.
    world_.RunFrame();
    EXPECT_EQ(manager.receiptPublicKey, *key);
    ASSERT_TRUE(IAPManager::Initialized());
    EXPECT_EQ(manager.GetProduct("quimbala_tip150")->localizedPriceString, "$9.99");
    Buy(manager, "quimbala_tip150", "SHOP");
    EXPECT_EQ(wallet_->Count(), 150);
}

}  // namespace
