// The offer popup's rotation and purchase, and the tip popup that closes once coins arrive.

#include "game/meta/OfferPopup.h"

#include "game/meta/PopupTip.h"
#include "game/meta/testing/ShopTestSupport.h"
#include "game/services/RewardedAd.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace Corvel;
using Corvel::Testing::ShopTest;
using ::testing::ElementsAre;

class OfferPopupTest : public ShopTest {
protected:
    OfferPopupTest() { RegisterPopups(); }
    // The inputs are static and outlive the test. Without this reset the wheel hook, which
    // captures a local variable by reference, would dangle into the next test.
    ~OfferPopupTest() override { OfferPopup::Inputs() = {}; }
};

// Each case seeds the stored position, opens a popup, compares what it shows and what it stored,
// then removes it. The two cases with 5 stored restart for different orders: 6 is past the level's
// three entries and just past the wheel's six.
TEST_F(OfferPopupTest, EachOpeningShowsTheNextOfferOfTheLevelsOrTheWheelsRotation) {
    struct Case {
        int stored;  // -1: never shown
        bool wheel;
        const char* product;
        const char* normal;
        const char* bonus;
        const char* profit;
        int storedAfter;
    } cases[] = {
        {-1, false, "quimbala_offer1", "5", "8", "+60%", 0},
        {0, false, "quimbala_offer2", "10", "17", "+70%", 1},
        {2, false, "quimbala_offer1", "5", "8", "+60%", 0},   // 3 is past the level's order
        {2, true, "quimbala_offer3", "20", "35", "+75%", 3},  // the wheel's order goes on
        {5, false, "quimbala_offer1", "5", "8", "+60%", 0},
        {5, true, "quimbala_offer1", "5", "8", "+60%", 0},
    };
    bool wheel = false;
    // Captures the flag by reference, so the hook is set once and each case only assigns wheel.
    OfferPopup::Inputs().WheelIsActive = [&wheel] { return wheel; };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "stored " << c.stored << (c.wheel ? " from the wheel" : " from the level"));
        // The first case removes the key instead of storing -1, so it exercises the default that
        // Start passes to GetInt.
        if (c.stored < 0) world_.prefs().DeleteKey(OfferPopup::PREFS_OFFER_INDEX_COMMON);
        else world_.prefs().SetInt(OfferPopup::PREFS_OFFER_INDEX_COMMON, c.stored);
        wheel = c.wheel;
        auto& offer = OpenPopup<OfferPopup>(OfferPopup::POPUP_NAME);
        EXPECT_EQ(offer.mProductId, c.product);
        EXPECT_EQ(offer.NormalCoinsText->GetText(), c.normal);
        EXPECT_EQ(offer.BonusCoinsText->GetText(), c.bonus);
        EXPECT_EQ(offer.ProfitText->GetText(), c.profit);
        // The default -9 matches no expected position, so a value that was never written fails
        // here.
        EXPECT_EQ(world_.prefs().GetInt(OfferPopup::PREFS_OFFER_INDEX_COMMON, -9), c.storedAfter);
        // "quimbala_offer" has 14 characters, so index 14 is the digit: '3' - '1' gives icon 2.
        const int shown = c.product[14] - '1';
        for (int i = 0; i < 3; ++i) EXPECT_EQ(offer.Icons[i]->ActiveSelf(), i == shown) << "icon " << i;
        // Removed before the next case opens a popup of the same name, so each case checks a newly
        // started one.
        world_.engine().Destroy(offer.gameObject());
        world_.RunFrame();
    }
}

// Follows one popup through a failed purchase and then a success. The failure has to come first,
// since the success closes the popup.
TEST_F(OfferPopupTest, TheBuyButtonWaitsForTheOutcomeAndAnySuccessClosesTheOffer) {
    MakeManager(false);
    auto& offer = OpenPopup<OfferPopup>(OfferPopup::POPUP_NAME);
    // The price is read before the store reports ready in the next line; swapping the two would no
    // longer test the table price.
    EXPECT_EQ(offer.PriceText->GetText(), "USD 0.99");  // the store not ready: the table price
    store_->FireInitialized();
    auto* manager = IAPManager::Instance();
    offer.BuyButton->Press();
    EXPECT_FALSE(offer.BuyButton->interactable);
    EXPECT_EQ(manager->PurchaseLocation, "SHOP");
    EXPECT_THAT(recorder_->Texts("store", "initiatePurchase"), ElementsAre("store.initiatePurchase(\"quimbala_offer1\")"));
    store_->FirePurchaseFailed("quimbala_offer1", "UserCancelled");
    EXPECT_TRUE(offer.BuyButton->interactable);

    auto* popup = offer.GetComponent<Popup>();
    // Works because OnPurchaseSuccess ignores the product id it is given.
    store_->FirePurchased("quimbala_tip10", "T-other");  // another product's success closes it too
    // Gives the hiding time to finish before visibility is read.
    world_.Advance(0.5);
    EXPECT_FALSE(popup->IsVisible());
}

// Unlike the offer tests, each test here starts with a RewardedAd object and a purchase manager
// already in place.
class PopupTipTest : public ShopTest {
protected:
    PopupTipTest() {
        RegisterPopups();
        world_.engine().CreateObject("Ads").AddComponent<RewardedAd>();
        MakeManager();
    }
};

// Two rounds. With the shop opened from the tip, the coin event leaves the tip visible and the
// shop's closing then takes it away. With a new tip and no shop, the same event closes it
// directly.
TEST_F(PopupTipTest, ARewardedCoinClosesTheTipUnlessTheShopIsOpenWhoseClosingWithCoinsDoes) {
    auto& tip = OpenPopup<PopupTip>(PopupTip::POPUP_NAME);
    auto* popup = tip.GetComponent<Popup>();
    tip.marketBt->Press();
    world_.RunFrame();
    auto* shop = PopupManager::Current().Find(PopupMarket::POPUP_NAME);
    // ASSERT, not EXPECT, because shop is dereferenced further down and a null must end the test
    // here.
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(tip.inMarket);
    // The coin is added before the event and before the shop closes, so the shop is closed with
    // coins in the wallet.
    wallet_->Add(1, "EMPTY");
    EventController::Invoke(EventMessage::OnAdCurrencySuccess);
    world_.Advance(0.5);
    EXPECT_TRUE(popup->IsVisible());
    shop->Hide(false);
    world_.Advance(0.5);
    EXPECT_FALSE(tip.inMarket);
    EXPECT_FALSE(popup->IsVisible());

    auto& again = OpenPopup<PopupTip>(PopupTip::POPUP_NAME);
    EventController::Invoke(EventMessage::OnAdCurrencySuccess);
    world_.Advance(0.5);
    EXPECT_FALSE(again.GetComponent<Popup>()->IsVisible());
}

TEST_F(PopupTipTest, TheAdButtonIsPressableOnlyWhileARewardedAdIsReady) {
    // Set before the tip opens, so the first state of its button is the one without an ad.
    ads_->SetReady(Sdk::AdFormat::Rewarded, false);
    auto& tip = OpenPopup<PopupTip>(PopupTip::POPUP_NAME);
    EXPECT_FALSE(tip.adButton->interactable);
    EXPECT_FALSE(recorder_->Texts("ads", "load").empty());  // asked to load
    ads_->SetReady(Sdk::AdFormat::Rewarded, true);
    // The test sends no event of its own after the ad becomes ready; 0.6 s of world time must be
    // enough for the button to follow.
    world_.Advance(0.6);
    EXPECT_TRUE(tip.adButton->interactable);
}

}  // namespace
