// The purchase manager: grants in their order, failures, receipts it must not trust, purchases
// delivered again, and what it derives from the store's receipts.

#include "game/meta/IAPManager.h"

#include "game/app/PlayerPrefsHelper.h"
#include "game/level/LevelController.h"
#include "game/meta/MenuPurchaseButtons.h"
#include "game/meta/testing/ShopTestSupport.h"
#include "platform/engine/GameObject.h"
#include "platform/sdk/LocalTestStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupTemplate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace Corvel;
using Corvel::Testing::ShopTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class IAPManagerTest : public ShopTest {};

// Returns the list's size for a call that is not found, so a missing call compares as later than
// all the others.
std::size_t IndexOf(const std::vector<std::string>& calls, const std::string& fragment) {
    for (std::size_t i = 0; i < calls.size(); ++i)
        if (calls[i].find(fragment) != std::string::npos) return i;
    return calls.size();
}

TEST_F(IAPManagerTest, TheStoreStartsWithTheCatalogueInTableOrder) {
    // Passing false leaves the store short of ready, so that Initialized can be checked on both
    // sides of FireInitialized.
    MakeManager(false);
    // The match is exact in content and order, so a product added to or moved in the catalogue has
    // to be changed here too.
    EXPECT_THAT(StoreCalls(), ElementsAre("store.initialize(\"quimbala_disableads:nonConsumable\", "
                                          "\"quimbala_tip10:consumable\", \"quimbala_tip20:consumable\", "
                                          "\"quimbala_tip40:consumable\", \"quimbala_tip150:consumable\", "
                                          "\"quimbala_offer1:consumable\", \"quimbala_offer2:consumable\", "
                                          "\"quimbala_offer3:consumable\", \"quimbala_vip:subscription\")"));
    EXPECT_FALSE(IAPManager::Initialized());
    store_->FireInitialized();
    EXPECT_TRUE(IAPManager::Initialized());
}

TEST_F(IAPManagerTest, ACoinPurchaseIsAnnouncedThenGrantedThenRecordedAndOnlyThenConfirmed) {
    // One offer and one shop product, because the location reported with the coins depends on the
    // product and not on the screen that started the purchase.
    struct Case {
        const char* product;
        const char* location;
        int coins;
        const char* coinLocation;
        const char* usd;
    } cases[] = {
        {"quimbala_offer2", "SHOP", 17, "OfferPopup", "1.99"},
        {"quimbala_tip150", "SHOP", 150, "shop", "9.99"},
    };
    auto& manager = MakeManager();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product);
        // Dropping earlier calls makes the positions below refer to this purchase alone.
        recorder_->Clear();
        // The wallet carries over between the cases: the first goes from 0 to 17, the second from
        // 17 to 167.
        const int before = wallet_->Count();
        Buy(manager, c.product, c.location);
        EXPECT_THAT(StoreCalls(), ElementsAre("store.initiatePurchase(\"" + std::string(c.product) + "\")"));
        // Each product has its own transaction id; a shared one would be taken for a repeat and
        // not granted.
        store_->FirePurchased(c.product, std::string("T-") + c.product);

        EXPECT_EQ(wallet_->Count(), before + c.coins);
        const auto calls = recorder_->Texts();
        // The message comes before the coins: its listener still sees the old count.
        const auto success = IndexOf(calls, "bus.OnPurchaseSuccess(\"" + std::string(c.product) + "\", coins=" +
                                                std::to_string(before) + ")");
        const auto coins = IndexOf(calls, "wallet.add(\"" + std::string(c.coinLocation) + "\", " +
                                              std::to_string(c.coins) + ")");
        const auto purchases = IndexOf(calls, "productAnalytics.addUserProperty(purchases, 1");
        const auto confirm = IndexOf(calls, "store.confirmPendingPurchase(\"T-" + std::string(c.product) + "\")");
        const auto revenue = IndexOf(calls, "logEvent(\"Revenue\"");
        const auto attribution = IndexOf(calls, "attribution.trackEvent(\"purc7w\")");
        // Anchors the whole chain. A missing call has the position calls.size(), so once confirm
        // is known to be present, the comparisons below also prove that each step before it was
        // made.
        ASSERT_LT(confirm, calls.size());
        EXPECT_LT(revenue, attribution);
        EXPECT_LT(attribution, success);
        EXPECT_LT(success, coins);
        EXPECT_LT(coins, purchases);
        EXPECT_LT(purchases, confirm);
        // The expected price is the product table's US-dollar figure.
        EXPECT_THAT(calls[revenue], HasSubstr(std::string("price: ") + c.usd));
        EXPECT_THAT(calls[revenue], HasSubstr("quantity: 1"));
        EXPECT_THAT(calls[revenue], HasSubstr("revenueType: \"purchase\""));
        EXPECT_EQ(world_.prefs().GetInt(PlayerPrefsHelper::HAS_PAYED, 0), 1);
        EXPECT_FALSE(manager.newPurchase);
    }
}

TEST_F(IAPManagerTest, TheVipFlagIsStoredBeforeTheMessageAndGivesNoCoins) {
    auto& manager = MakeManager();
    // Read inside the listener, because after the purchase the flag would be true in either order;
    // only its value during the message proves that it was stored first.
    bool activeOnMessage = false;
    auto& owner = world_.engine().CreateObject("Listener");
    EventController::AddListener(EventMessage::OnPurchaseSuccess, EventListener<std::string>::Make(owner, "vip", [&](std::string) {
                                     activeOnMessage = PlayerPrefsHelper::CheckSubscriptionActive();
                                 }),
                                 false);
    // Taken before the purchase, so the later comparison shows that at least one save happened
    // during it.
    const int saves = world_.prefs().SaveCount();
    Buy(manager, "quimbala_vip", "Shop");
    store_->FirePurchased("quimbala_vip", "T-vip");
    EXPECT_TRUE(activeOnMessage);
    EXPECT_GT(world_.prefs().SaveCount(), saves);
    EXPECT_EQ(wallet_->Count(), 0);
    // Stricter than the count of 0 above: it also rules out a call that adds nothing.
    EXPECT_TRUE(recorder_->Texts("wallet").empty());
}

TEST_F(IAPManagerTest, AdRemovalHidesTheOpenSettingsPopupsFirstButtonAfterSixTenthsOfASecond) {
    auto& manager = MakeManager();
    auto& menu = world_.engine().CreateObject("Menu").AddComponent<MenuPurchaseButtons>();
    // Two buttons, so the test can tell hiding the first one from hiding them all.
    PopupTemplate settingsLook("Settings", [](Popup& p) {
        GameObject::Create("Terms", &p.gameObject()).AddComponent<Button>();
        GameObject::Create("Close", &p.gameObject()).AddComponent<Button>();
    });
    Popup* settings = settingsLook.Instantiate();
    settings->Show(false);
    menu.settingsPopUp = [settings] { return settings; };
    world_.RunFrame();

    Buy(manager, "quimbala_disableads", "Shop");
    store_->FirePurchased("quimbala_disableads", "T-ads");
    EXPECT_EQ(world_.prefs().GetInt(PlayerPrefsHelper::NO_ADS, 0), 1);
    EXPECT_EQ(wallet_->Count(), 0);
    // The two steps bracket the delay: at 0.5 seconds the button must still show, at 0.7 it must
    // be gone.
    world_.Advance(0.5);
    EXPECT_TRUE(settings->GetButton(0)->gameObject().ActiveSelf());
    world_.Advance(0.2);
    EXPECT_FALSE(settings->GetButton(0)->gameObject().ActiveSelf());
    EXPECT_TRUE(settings->GetButton(1)->gameObject().ActiveSelf());
}

TEST_F(IAPManagerTest, APurchaseTheStoreDeliversWithoutThePlayerIsGrantedButNotCountedAsRevenue) {
    MakeManager();
    // There is no Buy beforehand, so newPurchase is still false, as when the store delivers a
    // purchase left from an earlier run.
    store_->FirePurchased("quimbala_tip10", "T-old");
    EXPECT_EQ(wallet_->Count(), 10);
    EXPECT_TRUE(Events("Revenue").empty());
    EXPECT_TRUE(recorder_->Texts("attribution", "trackEvent").empty());
    // The message shows 0 coins although the wallet ends at 10, so the announcement came before
    // the grant here as well.
    EXPECT_EQ(recorder_->Texts("bus").front(), "bus.OnPurchaseSuccess(\"quimbala_tip10\", coins=0)");
    EXPECT_EQ(world_.prefs().GetInt(PlayerPrefsHelper::HAS_PAYED, 0), 1);
    EXPECT_TRUE(world_.log().Contains("СТАРАЯ ПОКУПКА (НЕ ЗАПИСЫВАЕМ)"));
}

TEST_F(IAPManagerTest, APurchaseThatCannotStartFailsOnceWithItsReason) {
    // The two cases take the two failing branches of BuyProduct: a store that is not ready, and a
    // ready store that does not offer the product.
    struct Case {
        const char* name;
        bool ready;
        const char* product;
        const char* reason;
    } cases[] = {
        {"store not ready", false, "quimbala_tip10", "Not initialized"},
        {"unknown product", true, "quimbala_tip999", "Not purchasing product"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a manager with fresh flags, so the old one is destroyed and a frame is
        // run before the next is made.
        if (auto* old = IAPManager::Instance()) world_.engine().Destroy(old->gameObject());
        world_.RunFrame();
        store_ = std::make_shared<Sdk::RecordingPurchaseStore>(recorder_);
        auto& manager = MakeManager(c.ready);
        // Clears mInitializationCalled in the manager. Without this the store would count as still
        // starting, and the purchase would fail without calling Init again.
        if (!c.ready) store_->FireInitializeFailed("NoProductsAvailable");
        // Also removes the first initialize call, so the one expected at the end can only come
        // from the purchase.
        recorder_->Clear();
        Buy(manager, c.product, "SHOP");
        EXPECT_TRUE(recorder_->Texts("store", "initiatePurchase").empty());
        EXPECT_THAT(Bus(), ElementsAre("bus.OnPurchaseFailed(coins=0)"));
        // The count matters as much as the reason: one refused purchase must not be reported
        // twice.
        auto failed = Events("IAP failed");
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_THAT(failed[0], HasSubstr(std::string("reason: \"") + c.reason + "\""));
        EXPECT_THAT(failed[0], HasSubstr("location: \"SHOP\""));
        // A store that failed to start is started again by the purchase.
        EXPECT_EQ(recorder_->Texts("store", "initialize").size(), c.ready ? 0u : 1u);
    }
}

TEST_F(IAPManagerTest, AFailureTheStoreReportsIsAnnouncedAndReported) {
    auto& manager = MakeManager();
    Buy(manager, "quimbala_tip20", "SHOP");
    // Cleared after Buy, so what is checked below comes from the store's failure callback alone.
    recorder_->Clear();
    store_->FirePurchaseFailed("quimbala_tip20", "UserCancelled");
    EXPECT_THAT(Bus(), ElementsAre("bus.OnPurchaseFailed(coins=0)"));
    ASSERT_EQ(Events("IAP failed").size(), 1u);
    EXPECT_THAT(Events("IAP failed")[0], HasSubstr("reason: \"UserCancelled\""));
    EXPECT_FALSE(manager.newPurchase);
    // The log carries the store's own product id, here with ".store" at the end, and not the id
    // passed to Buy.
    EXPECT_TRUE(world_.log().Contains("OnPurchaseFailed: FAIL. Product: 'quimbala_tip20.store', PurchaseFailureReason: UserCancelled"));
}

TEST_F(IAPManagerTest, AReceiptTheStoreDidNotSignIsCompletedWithoutAGrant) {
    auto& manager = MakeManager();
    // A well-formed receipt for the right product and transaction, signed with a newly generated
    // key, so only the signer is wrong.
    const std::string otherStore = Sdk::ReceiptSigner::Generate().MakeReceipt("X", "T9", "quimbala_tip150", 1);
    // Each receipt fails for its own reason. Three cases are for a coin product and one for VIP,
    // so that both the wallet check and the VIP check below have something to catch.
    const struct {
        const char* name;
        std::string product, receipt;
    } cases[] = {
        {"no signature", "quimbala_tip150", R"({"TransactionID":"T9","Payload":"{\"json\":\"{}\"}"})"},
        {"signed by another key", "quimbala_tip150", otherStore},
        {"signed for another product", "quimbala_tip150", store_->SignedReceipt("quimbala_tip10", "T9")},
        {"not a receipt", "quimbala_vip", "garbage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder_->Clear();
        Buy(manager, c.product, "SHOP");
        // T9 can be used in each case because a refused receipt is never recorded as granted. If
        // it were, the next case would be confirmed silently and no failure message would appear.
        store_->FirePurchased(c.product, "T9", c.receipt);
        EXPECT_EQ(wallet_->Count(), 0);
        EXPECT_FALSE(PlayerPrefsHelper::CheckSubscriptionActive());
        EXPECT_THAT(Bus(), ElementsAre("bus.OnPurchaseFailed(coins=0)"));
        // Refused purchases are confirmed too; otherwise the store would go on delivering them.
        EXPECT_THAT(recorder_->Texts("store", "confirmPendingPurchase"), ElementsAre("store.confirmPendingPurchase(\"T9\")"));
        EXPECT_TRUE(world_.log().Contains("completed without a grant"));
    }
    // Checked once after the loop: none of the refused purchases may have marked the player as a
    // payer.
    EXPECT_EQ(world_.prefs().GetInt(PlayerPrefsHelper::HAS_PAYED, 0), 0);
}

TEST_F(IAPManagerTest, ATransactionDeliveredAgainIsConfirmedButGrantedOnce) {
    MakeManager();
    // The second T-1 adds nothing and T-2 is a new order of the same product, so the total is 40 +
    // 0 + 40 = 80. All three deliveries are confirmed, but only the two grants are announced.
    store_->FirePurchased("quimbala_tip40", "T-1");
    store_->FirePurchased("quimbala_tip40", "T-1");
    store_->FirePurchased("quimbala_tip40", "T-2");
    EXPECT_EQ(wallet_->Count(), 80);
    EXPECT_EQ(recorder_->Texts("store", "confirmPendingPurchase").size(), 3u);
    EXPECT_EQ(recorder_->Texts("bus", "OnPurchaseSuccess").size(), 2u);
}

TEST_F(IAPManagerTest, APurchaseInterruptedBeforeItWasProcessedIsGrantedOnceAtTheNextStart) {
    // Both the first store and the later ones are opened on this folder, which is how the pending
    // purchase outlives the first store object.
    auto folder = std::make_shared<DataFolder>(world_.dataRoot().Path());
    {
        // The first run dies after the store delivered the purchase, before the game processed it.
        Sdk::LocalTestStore store(folder);
        // The empty listener stands for the game that died: nobody processes the purchase, so it
        // stays pending.
        store.Initialize(ProductTable::Catalogue(), {});
        store.InitiatePurchase("quimbala_tip20");
        ASSERT_EQ(store.PendingCount(), 1u);
    }
    // Run 0 receives the pending purchase, grants 20 coins and confirms it. Run 1 opens the same
    // folder again and must find nothing left, so the wallet stays at 20.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        if (auto* old = IAPManager::Instance()) world_.engine().Destroy(old->gameObject());
        world_.RunFrame();
        auto store = std::make_shared<Sdk::LocalTestStore>(folder);
        // The manager is given the reopened store's key, under which the receipt made in the first
        // run has to verify.
        ShopWiring::CreateManager(*store->PublicKey(), store);
        world_.RunFrame();
        EXPECT_EQ(wallet_->Count(), 20);
        EXPECT_EQ(store->PendingCount(), 0u);
    }
}

TEST_F(IAPManagerTest, WhenTheStoreIsReadyAdRemovalAndVipFollowItsValidReceipts) {
    // The rows cover valid receipts, forged ones, a valid receipt for a subscription that has
    // ended, and no receipts at all. In the last three VIP is stored beforehand, so they show that
    // the flag is taken away.
    struct Case {
        const char* name;
        bool adsReceipt, adsValid, vipReceipt, vipValid, vipSubscribed, vipBefore;
        int noAds;
        bool vipAfter;
    } cases[] = {
        {"both bought", true, true, true, true, true, false, 1, true},
        {"forged receipts", true, false, true, false, true, true, 0, false},
        {"subscription ended", false, false, true, true, false, true, 0, false},
        {"nothing bought, vip stored", false, false, false, false, false, true, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (auto* old = IAPManager::Instance()) world_.engine().Destroy(old->gameObject());
        world_.RunFrame();
        // Needed between cases because the manager never clears this flag itself: the 1 from "both
        // bought" would otherwise remain and fail the rows that expect 0.
        world_.prefs().SetInt(PlayerPrefsHelper::NO_ADS, 0);
        world_.prefs().SetInt(PlayerPrefsHelper::SUBSCRIPTION_ACTIVE, c.vipBefore ? 1 : 0);
        store_ = std::make_shared<Sdk::RecordingPurchaseStore>(recorder_);
        StockTheStore();
        // Gives the store a product with a receipt. The forged kind names the right product but is
        // signed with a new key; without a receipt the product is left as it was stocked.
        auto own = [this](const char* id, bool receipt, bool valid) {
            if (!receipt) return;
            auto product = Sdk::RecordingPurchaseStore::Product(id, Sdk::ProductType::NonConsumable, 4.99, "USD");
            product.hasReceipt = true;
            product.receipt = valid ? store_->SignedReceipt(id, "T") : Sdk::ReceiptSigner::Generate().MakeReceipt("X", "T", id, 1);
            store_->SetProduct(product);
        };
        own("quimbala_disableads", c.adsReceipt, c.adsValid);
        own("quimbala_vip", c.vipReceipt, c.vipValid);
        store_->SetSubscriptionInfo("quimbala_vip", Sdk::SubscriptionInfo{false, false, c.vipSubscribed});
        auto& manager = ShopWiring::CreateManager(store_->PublicKey(), store_);
        world_.RunFrame();
        // Makes sure the static checks and the test speak of the same manager, and not one left
        // from the case before.
        ASSERT_EQ(IAPManager::Instance(), &manager);
        // Receipts are read when the store reports ready, so products and subscription info had to
        // be in place before this call.
        store_->FireInitialized();
        EXPECT_EQ(world_.prefs().GetInt(PlayerPrefsHelper::NO_ADS, 0), c.noAds);
        EXPECT_EQ(PlayerPrefsHelper::CheckSubscriptionActive(), c.vipAfter);
    }
}

TEST_F(IAPManagerTest, AnyCompletedPurchaseTrimsTheOpenTimeOutPopupAndClosesTheRemoveAdsOffer) {
    auto& manager = MakeManager();
    auto& levelObject = world_.engine().CreateObject("Level");
    levelObject.SetActive(false);  // only its popups matter here
    auto& level = levelObject.AddComponent<LevelController>();
    // Four buttons in child order, each with its badge as second child.
    PopupTemplate timeoutLook("Timeout", [](Popup& p) {
        // The order is part of the test, since the manager picks these buttons by index: 0 and 1
        // lose their badge, 3 is hidden whole.
        for (const char* name : {"Time", "Skip", "Close", "RemoveAds"}) {
            auto& button = GameObject::Create(name, &p.gameObject());
            button.AddComponent<Button>();
            GameObject::Create("Caption", &button);
            GameObject::Create("Badge", &button);
        }
    });
    level.timeoutPopUp = timeoutLook.Instantiate();
    level.timeoutPopUp->Show(false);
    level.purchasePopup = PopupTemplate("RemoveAdsOffer", [](Popup&) {}).Instantiate();
    level.purchasePopup->Show(false);
    // The level is created after the manager, so the reference that Start looks up is set by hand.
    manager.levelController = &level;

    // A coin product on purpose: the cleanup must follow any purchase, not only ad removal.
    Buy(manager, "quimbala_tip10", "WindowTimeIsUp");
    store_->FirePurchased("quimbala_tip10", "T1");
    auto buttons = level.timeoutPopUp->Buttons();
    ASSERT_EQ(buttons.size(), 4u);
    EXPECT_FALSE(buttons[3]->gameObject().ActiveSelf());
    for (int i : {0, 1}) {
        EXPECT_FALSE(buttons[i]->gameObject().Children()[1]->ActiveSelf()) << i;
        // Only the second child goes; the caption in first place has to stay.
        EXPECT_TRUE(buttons[i]->gameObject().Children()[0]->ActiveSelf()) << i;
    }
    // The third button is outside the trimmed range and keeps its badge.
    EXPECT_TRUE(buttons[2]->gameObject().Children()[1]->ActiveSelf());
    // The popup has only begun to close, as no frame has been run since the purchase.
    EXPECT_EQ(level.purchasePopup->State(), PopupState::Hiding);
}

TEST_F(IAPManagerTest, AGrantThatCouldNotBeSavedIsNotConfirmedSoTheStoreDeliversItAgain) {
    auto& manager = MakeManager();
    // Makes the save after the grant report failure, the one thing on which the final confirmation
    // depends.
    world_.prefs().SetFailWrites(true);
    Buy(manager, "quimbala_tip10", "SHOP");
    store_->FirePurchased("quimbala_tip10", "T1");
    // Leaving out the confirmation is what keeps the purchase pending, so the store can deliver it
    // at a later start.
    EXPECT_TRUE(recorder_->Texts("store", "confirmPendingPurchase").empty());
    EXPECT_TRUE(world_.log().Contains("kept pending"));
}

TEST_F(IAPManagerTest, ADeferredPurchaseUnlocksTheBuyingScreens) {
    auto& manager = MakeManager();
    Buy(manager, "quimbala_tip10", "SHOP");
    store_->FireDeferred("quimbala_tip10");
    // Screens get the same message as for a failure, since they have no separate one for waiting.
    EXPECT_THAT(Bus(), ElementsAre("bus.OnPurchaseFailed(coins=0)"));
    // Nothing has failed yet, so no failure may reach analytics.
    EXPECT_TRUE(Events("IAP failed").empty());
    EXPECT_TRUE(world_.log().Contains("Purchase deferred: quimbala_tip10"));
}

}  // namespace
