// The VIP popup's price text and purchase, the VIP daily bonus on a manual clock, and the menu's
// VIP button.

#include "game/meta/VipPopup.h"

#include "game/app/LocaleManager.h"
#include "game/app/PlayerPrefsHelper.h"
#include "game/app/StringsLoader.h"
#include "game/meta/MenuPurchaseButtons.h"
#include "game/meta/VipBonus.h"
#include "game/meta/testing/ShopTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace Corvel;
using namespace std::chrono_literals;
using Corvel::Testing::ShopTest;
using ::testing::ElementsAre;

TEST(PopupVipPrice, HasTwoDecimalsHalfToEvenWithoutTrailingZeroCentsThenTheCurrency) {
    struct Case {
        double price;
        const char* currency;
        const char* text;
    } cases[] = {
        {4.99, "EUR", "4.99 EUR"}, {299.0, "RUB", "299 RUB"}, {5.0, "USD", "5 USD"},   {4.5, "USD", "4.50 USD"},
        {4.985, "USD", "4.98 USD"}, {4.995, "USD", "5 USD"},  {0.125, "GBP", "0.12 GBP"},
    };
    for (const auto& c : cases) EXPECT_EQ(PopupVIP::PriceText(c.price, c.currency), c.text) << c.price;
}

// Shop fixture with the popups registered, plus helpers that set the subscription's price, the
// bonus stamp and the clock.
class VipTest : public ShopTest {
protected:
    VipTest() {
        // The tests compare whole English sentences, so the "en" table has to be loaded before a
        // popup asks for its texts.
        Utils::LocaleManager::SetLocaleData(StringsLoader::ReadTable("en").value_or(""));
        RegisterPopups();
        // A null `look` is allowed: the template skips the drawing and still adds the component
        // that pays the coins.
        PopupManager::Current().Register(VipBonus::Template(nullptr));
    }
    // The pending list is static and outlives a test. A grant left in it would be paid by the
    // bonus popup of a later test.
    ~VipTest() override { VipBonusPopup::Pending().clear(); }

    void SetVipPrice(double price, const char* currency, bool receipt) {
        auto vip = Sdk::RecordingPurchaseStore::Product("quimbala_vip", Sdk::ProductType::Subscription, price, currency);
        vip.hasReceipt = receipt;
        // The receipt is signed by the current `store_`, so a test that replaces the store must do
        // so before it calls this.
        if (receipt) vip.receipt = store_->SignedReceipt("quimbala_vip", "T-old");
        store_->SetProduct(vip);
    }
    // The stamp of the last bonus, `ago` before now (negative: in the future).
    void StampAgo(std::chrono::seconds ago) {
        // An `ago` of -5h gives a stamp five hours ahead of the clock.
        const auto at = world_.engine().UtcNow() - ago;
        world_.prefs().SetString(PlayerPrefsHelper::SUBSCRIPTION_REWARD_TS, std::to_string(PlayerPrefsHelper::GetTimestamp(at)));
    }
    // Moves only the clock; no frame runs here.
    void Later(std::chrono::seconds by) { world_.clock().SetUtc(world_.engine().UtcNow() + by); }
    // Counts openings, not popups on screen: a bonus popup that has already hidden still counts.
    int BonusPopupsOpened() const {
        const auto& names = PopupManager::Current().OpenedNames();
        return static_cast<int>(std::count(names.begin(), names.end(), VipBonus::POPUP_NAME));
    }
};

// Both passes follow the same path and differ only in the receipt, which decides the line that
// carries the price.
TEST_F(VipTest, ThePopupWaitsForTheStoreThenShowsTheLineForANewOrAnExistingSubscriber) {
    for (bool receipt : {false, true}) {
        SCOPED_TRACE(receipt ? "the store holds a receipt" : "first purchase");
        // Each pass must begin with a store that has not reported ready, so the previous manager
        // goes and a new store and manager take its place.
        if (auto* old = IAPManager::Instance()) world_.engine().Destroy(old->gameObject());
        world_.RunFrame();
        store_ = std::make_shared<Sdk::RecordingPurchaseStore>(recorder_);
        auto& manager = ShopWiring::CreateManager(store_->PublicKey(), store_);
        SetVipPrice(4.99, "EUR", receipt);
        world_.RunFrame();
        auto& vip = OpenPopup<PopupVIP>(PopupVIP::POPUP_NAME);
        // The store is still silent after these frames, so the opening routine must be waiting
        // with empty texts and the preloader on.
        world_.RunFrames(3);
        EXPECT_EQ(vip.priceText1->GetText(), "");
        EXPECT_EQ(vip.termsText->GetText(), "");
        EXPECT_TRUE(vip.preloader->ActiveSelf());
        store_->FireInitialized();
        ASSERT_TRUE(&manager == IAPManager::Instance());
        // The routine looks at the store once a frame, so it needs frames to notice the change and
        // fill in the texts.
        world_.RunFrames(2);
        EXPECT_FALSE(vip.preloader->ActiveSelf());
        EXPECT_EQ(vip.priceText1->GetText(), receipt ? "" : "4.99 EUR a week");
        EXPECT_EQ(vip.priceText2->GetText(), receipt ? "Active: 4.99 EUR a week" : "");
        EXPECT_EQ(vip.termsText->GetText(),
                  "The subscription costs 4.99 EUR a week and renews until you cancel it in the store.");
        // The second pass opens the same popup name again and needs a fresh one.
        world_.engine().Destroy(vip.gameObject());
        world_.RunFrame();
    }
}

TEST_F(VipTest, BuyingFromThePopupHidesItOnEitherOutcomeAndItsLinksOpenTheSitesPages) {
    auto& manager = MakeManager();
    for (bool success : {true, false}) {
        SCOPED_TRACE(success);
        auto& vip = OpenPopup<PopupVIP>(PopupVIP::POPUP_NAME);
        vip.OnBuyVipButtonPressed();
        EXPECT_EQ(manager.PurchaseLocation, "Shop");
        EXPECT_TRUE(manager.newPurchase);
        if (success) store_->FirePurchased("quimbala_vip", "T-vip");
        else store_->FirePurchaseFailed("quimbala_vip", "UserCancelled");
        // Gives the hide time to finish before visibility is checked.
        world_.Advance(0.5);
        EXPECT_FALSE(vip.popup->IsVisible());
        vip.OnPolicyButtonPressed();
        vip.OnTermsButtonPressed();
    }
    // These records add up over both passes: two purchases started, and the pair of pages opened
    // twice.
    EXPECT_EQ(recorder_->Texts("store", "initiatePurchase").size(), 2u);
    EXPECT_THAT(world_.device().OpenedUrls(),
                ElementsAre("http://127.0.0.1:47782/privacy.html", "http://127.0.0.1:47782/tac.html",
                            "http://127.0.0.1:47782/privacy.html", "http://127.0.0.1:47782/tac.html"));
}

// The limit is inclusive: a stamp exactly 24 hours old is ready, one of 23 hours is not. The
// future stamp must stay the last case, because the checks after the loop go on from the stamp it
// leaves behind.
TEST_F(VipTest, TheBonusIsReadyOnceEveryTwentyFourHoursAndAStampInTheFutureCountsAsNow) {
    struct Case {
        const char* name;
        bool subscribed;
        std::optional<std::chrono::seconds> stampAgo;
        bool ready;
    } cases[] = {
        {"no stamp yet", true, std::nullopt, true},
        {"23 hours ago", true, 23h, false},
        {"24 hours ago", true, 24h, true},
        {"not subscribed", false, std::nullopt, false},
        {"5 hours in the future", true, -5h, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world_.prefs().SetInt(PlayerPrefsHelper::SUBSCRIPTION_ACTIVE, c.subscribed ? 1 : 0);
        // Removes the stamp of the case before, so that "no stamp yet" and "not subscribed" really
        // start without one.
        world_.prefs().DeleteKey(PlayerPrefsHelper::SUBSCRIPTION_REWARD_TS);
        if (c.stampAgo) StampAgo(*c.stampAgo);
        EXPECT_EQ(VipBonus::Ready(), c.ready);
    }
    // The future stamp was set to now: ready again 24 hours from now, not when the clock reaches
    // the stamp as it was.
    Later(23h);
    // 23 hours after the rewrite is too early and 24 is enough. Had the stamp stayed five hours
    // ahead, the bonus would have come only after 29 hours.
    EXPECT_FALSE(VipBonus::Ready());
    Later(1h);
    EXPECT_TRUE(VipBonus::Ready());
}

TEST_F(VipTest, BuyingTheVipInTheMenuHidesItsButtonAndTheFirstBonusGivesThirtyCoinsWhenClosed) {
    StartTestLogic({{"vip_subscription", "true"}});
    auto& manager = MakeManager();
    auto& menuObject = world_.engine().CreateObject("Menu");
    auto& menu = menuObject.AddComponent<MenuPurchaseButtons>();
    auto& vipButton = world_.engine().CreateObject("VipButton");
    auto& prize = world_.engine().CreateObject("VipPrize");
    // Starts hidden, so finding it active at the end proves that the popup's hide showed it.
    prize.SetActive(false);
    menu.vipBt = &vipButton;
    menu.vipPrizeAnimation = &prize;
    world_.RunFrame();
    // Nobody is subscribed yet: the menu offers the subscription and opens no bonus.
    EXPECT_TRUE(vipButton.ActiveSelf());
    EXPECT_EQ(BonusPopupsOpened(), 0);

    Buy(manager, "quimbala_vip", "Shop");
    store_->FirePurchased("quimbala_vip", "T-vip");
    // No frame runs after the purchase, so the button and the popup must both react within the
    // purchase event itself.
    EXPECT_FALSE(vipButton.ActiveSelf());
    ASSERT_EQ(BonusPopupsOpened(), 1);
    EXPECT_EQ(wallet_->Count(), 0);  // the coins wait for the popup's end
    world_.Advance(0.5);
    PopupManager::Current().Find(VipBonus::POPUP_NAME)->Hide(false);
    // No time passes after Hide(false), so the coins must arrive within that call.
    EXPECT_EQ(wallet_->Count(), 30);
    EXPECT_THAT(recorder_->Texts("wallet"), ElementsAre("wallet.add(\"PopupVIPBonus\", 30)"));
    EXPECT_TRUE(prize.ActiveSelf());

    // Stamped when it opened: the next purchase's refresh opens no second bonus.
    store_->FirePurchased("quimbala_tip10", "T-coins");
    world_.Advance(0.5);
    EXPECT_EQ(BonusPopupsOpened(), 1);
}

// Takes the path where the grant has to wait in the pending list, since the bonus popup can't open
// at once. The bonus depends on the subscription, not on whether the offer is switched on.
TEST_F(VipTest, AQueuedBonusPopupStillGivesItsCoinsAndTheOfferSwitchedOffHidesOnlyTheButton) {
    StartTestLogic({{"vip_subscription", "false"}});
    world_.prefs().SetInt(PlayerPrefsHelper::SUBSCRIPTION_ACTIVE, 1);
    PopupManager::Current().Open(PopupVIP::POPUP_NAME, false);  // something already on screen
    auto& menu = world_.engine().CreateObject("Menu").AddComponent<MenuPurchaseButtons>();
    auto& vipButton = world_.engine().CreateObject("VipButton");
    menu.vipBt = &vipButton;
    world_.RunFrame();
    EXPECT_FALSE(vipButton.ActiveSelf());
    // The bonus is only queued here; its popup comes once the one on screen has gone.
    EXPECT_THAT(PopupManager::Current().Queued(), ElementsAre(VipBonus::POPUP_NAME));
    PopupManager::Current().Find(PopupVIP::POPUP_NAME)->Hide(false);
    // Time for the first popup to leave and the queued one to open and pick up its grant.
    world_.Advance(0.5);
    auto* bonus = PopupManager::Current().Find(VipBonus::POPUP_NAME);
    ASSERT_NE(bonus, nullptr);
    bonus->Hide(false);
    EXPECT_EQ(wallet_->Count(), 30);
}

}  // namespace
