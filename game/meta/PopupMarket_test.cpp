// The coin shop: which items it shows, its price labels, the lock while a purchase runs, its
// messages, its counter, banner layout and advertisement item; and the purchase-wait popup.

#include "game/meta/PopupMarket.h"

#include "game/app/PlayerPrefsHelper.h"
#include "game/meta/PopupIapPreloader.h"
#include "game/meta/testing/ShopTestSupport.h"
#include "game/services/RewardedAd.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace Corvel;
using Corvel::Testing::ShopTest;
using ::testing::ElementsAre;

// Adds a rewarded-ad component and the registered popups to the shop fixture, with a frame run so
// that they are in place before a test opens anything.
class PopupMarketTest : public ShopTest {
protected:
    PopupMarketTest() {
        RegisterPopups();
        rewarded_ = &world_.engine().CreateObject("Ads").AddComponent<RewardedAd>();
        world_.RunFrame();
    }
    static bool Shown(const Ref<ShopButton>& item) { return item->gameObject().ActiveSelf(); }
    static bool Pressable(const Ref<ShopButton>& item) { return item->button->interactable; }
    // Hides without animation and runs a frame, so the closing messages have been sent by the time
    // it returns.
    void CloseShop(PopupMarket& shop) {
        shop.popup->Hide(false);
        world_.RunFrame();
    }

    RewardedAd* rewarded_ = nullptr;
};

// One row per opening: the switches, then which items show.
struct Visibility {
    bool vipOffer, subscription, noAds;
    bool removeAds, vip, big20, small20, vipCoins, packs;
};
// The expected columns come from the switches in the same row. In the third row the offer is off
// and a subscription is active, so ad removal and the VIP entry are hidden, big20 shows in place
// of small20, and the VIP coins and the hidden pack appear.
const Visibility kVisibility[] = {
    {false, false, false, /**/ true, false, true, false, false, false},
    {true, false, false, /**/ false, true, false, true, false, false},
    {false, true, false, /**/ false, false, true, false, true, true},
    {true, true, false, /**/ false, false, false, true, true, true},
    {false, false, true, /**/ false, false, true, false, false, false},
};

class PopupMarketVisibilityTest : public PopupMarketTest, public ::testing::WithParamInterface<Visibility> {};

TEST_P(PopupMarketVisibilityTest, TheItemsShownFollowTheVipOfferTheSubscriptionAndAdRemoval) {
    const auto& c = GetParam();
    // The switches must be set before the shop opens, because its Start reads them once and
    // doesn't watch them afterwards.
    StartTestLogic({{"vip_subscription", c.vipOffer ? "true" : "false"}});
    MakeManager();
    world_.prefs().SetInt(PlayerPrefsHelper::SUBSCRIPTION_ACTIVE, c.subscription ? 1 : 0);
    world_.prefs().SetInt(PlayerPrefsHelper::NO_ADS, c.noAds ? 1 : 0);
    // Opened directly, with the frame left for later, so that the pack below can be hidden before
    // the shop's Start decides what to show.
    Popup* popup = PopupManager::Current().Open(PopupMarket::POPUP_NAME, false);
    auto& shop = *popup->GetComponent<PopupMarket>();
    shop.coinButtons[3]->gameObject().SetActive(false);  // a pack the scene keeps hidden
    world_.RunFrame();
    EXPECT_EQ(Shown(shop.removeAdButton), c.removeAds);
    EXPECT_EQ(Shown(shop.vipButton), c.vip);
    EXPECT_EQ(Shown(shop.big20Button), c.big20);
    EXPECT_EQ(Shown(shop.small20Button), c.small20);
    EXPECT_EQ(Shown(shop.vipCoinsButton), c.vipCoins);
    // This pack was hidden above, so it is visible only if Start switched it on for a subscriber;
    // without a subscription it must stay hidden.
    EXPECT_EQ(Shown(shop.coinButtons[3]), c.packs);
    EXPECT_EQ(shop.coinButtons[0]->coinCount->GetText(), "+10");
    EXPECT_EQ(shop.coinButtons[3]->coinCount->GetText(), "+150");
    EXPECT_EQ(shop.adButton->coinCount->GetText(), "+1");
    EXPECT_TRUE(world_.log().Contains(std::string("[PopupMarket] vipMode = ") + (c.vipOffer ? "True" : "False")));
}

// Each row gets a readable, unique test name; the second row becomes OfferOnNotSubscribedAds.
INSTANTIATE_TEST_SUITE_P(Switches, PopupMarketVisibilityTest, ::testing::ValuesIn(kVisibility),
                         [](const ::testing::TestParamInfo<Visibility>& info) {
                             const auto& v = info.param;
                             return std::string(v.vipOffer ? "OfferOn" : "OfferOff") +
                                    (v.subscription ? "Subscribed" : "NotSubscribed") + (v.noAds ? "NoAds" : "Ads");
                         });

TEST_F(PopupMarketTest, APriceLabelShowsTheStoresCurrencyAndPriceElseTheTablePriceElseADash) {
    // Each case pairs a store price with the label it must give. 4.985 and 0.125 check halves at
    // the cent, 149.5 and 148.5 check halves at whole numbers, and 10.0 sits on the limit, where
    // no whole-number rounding applies.
    struct Case {
        const char* product;
        double price;
        const char* currency;
        const char* label;
    } stocked[] = {
        {"quimbala_tip10", 4.99, "EUR", "EUR 4.99"},
        {"quimbala_tip20", 149.5, "RUB", "RUB 150"},   // whole above 10, half to even
        {"quimbala_tip40", 148.5, "RUB", "RUB 148"},
        {"quimbala_tip150", 299, "RUB", "RUB 299"},
        {"quimbala_offer1", 4.985, "USD", "USD 4.98"},  // cents, half to even
        {"quimbala_offer2", 0.125, "USD", "USD 0.12"},
        {"quimbala_offer3", 10.0, "GBP", "GBP 10"},
    };
    // Before the store is ready: the table's US-dollar price, or a dash.
    EXPECT_EQ(PopupMarket::IapPriceText("quimbala_tip10"), "USD 1.99");
    EXPECT_EQ(PopupMarket::IapPriceText("quimbala_tip150"), "USD 9.99");
    EXPECT_EQ(PopupMarket::IapPriceText("quimbala_nothing"), "-");
    // The VIP product has no entry in the dollar table, so it gets a dash just as an unknown id
    // does.
    EXPECT_EQ(PopupMarket::IapPriceText("quimbala_vip"), "-");
    // The products are stocked before the store reports that it is initialized; after that the
    // same lookup for tip10 changes from "USD 1.99" to "EUR 4.99".
    for (const auto& c : stocked)
        store_->SetProduct(Sdk::RecordingPurchaseStore::Product(c.product, Sdk::ProductType::Consumable, c.price, c.currency));
    world_.RunFrame();
    store_->FireInitialized();
    for (const auto& c : stocked) EXPECT_EQ(PopupMarket::IapPriceText(c.product), c.label) << c.product;
    EXPECT_EQ(PopupMarket::IapPriceText("quimbala_nothing"), "-");
    PopupMarket::SetIapPrice(nullptr, "quimbala_tip10");  // an absent label is skipped
    auto& shop = OpenPopup<PopupMarket>(PopupMarket::POPUP_NAME);
    // Checks the opened shop rather than the static function: Start must have put the price of
    // this pack's own sku on its label.
    EXPECT_EQ(shop.coinButtons[1]->priceText->GetText(), "RUB 150");
}

TEST_F(PopupMarketTest, APackPurchaseLocksEveryControlUntilItsOutcome) {
    auto& manager = MakeManager();
    auto& shop = OpenPopup<PopupMarket>(PopupMarket::POPUP_NAME);
    auto& pack = *shop.coinButtons[1];
    pack.button->Press();
    EXPECT_THAT(recorder_->Texts("store", "initiatePurchase"), ElementsAre("store.initiatePurchase(\"quimbala_tip20\")"));
    // Packs report the wallet's shop location, which differs in case from the "Shop" that ad
    // removal reports.
    EXPECT_EQ(manager.PurchaseLocation, "SHOP");
    EXPECT_FALSE(shop.input_active);
    EXPECT_FALSE(shop.exitBt->interactable);
    for (const auto& p : shop.coinButtons) EXPECT_FALSE(Pressable(p));
    EXPECT_FALSE(Pressable(shop.removeAdButton));
    EXPECT_FALSE(Pressable(shop.vipButton));

    // The store's failure must travel through the bus back to the shop before the controls open
    // again.
    store_->FirePurchaseFailed("quimbala_tip20", "UserCancelled");
    EXPECT_TRUE(shop.exitBt->interactable);
    EXPECT_TRUE(Pressable(shop.coinButtons[0]));
    EXPECT_EQ(shop.clickedShopButton.Get(), &pack);  // kept after a failure

    // A second purchase of the same pack shows that the failure really released the lock and that
    // the retry ends normally.
    pack.button->Press();
    store_->FirePurchased("quimbala_tip20", "T1");
    EXPECT_TRUE(shop.exitBt->interactable);
    EXPECT_TRUE(pack.coinPs->IsPlaying());
    // Only the pack that was pressed celebrates; its neighbour stays still.
    EXPECT_FALSE(shop.coinButtons[0]->coinPs->IsPlaying());
    EXPECT_EQ(shop.clickedShopButton.Get(), nullptr);
    // A coin purchase leaves the shop open, unlike the VIP subscription.
    EXPECT_TRUE(shop.popup->IsVisible());
}

TEST_F(PopupMarketTest, WithTheStoreNotReadyPacksDoNothingButAdRemovalFailsAndUnlocks) {
    MakeManager(false);
    auto& shop = OpenPopup<PopupMarket>(PopupMarket::POPUP_NAME);
    // Drops what opening the shop recorded, so the checks below see only what the presses cause.
    recorder_->Clear();
    shop.coinButtons[0]->button->Press();
    // The pack press returns before locking or asking the store, so no message appears and the
    // shop stays unlocked.
    EXPECT_TRUE(Bus().empty());
    EXPECT_TRUE(shop.input_active);
    shop.removeAdButton->button->Press();
    // Ad removal does reach the manager, which announces the failure during the press itself. The
    // shop is therefore unlocked again as soon as Press returns.
    EXPECT_THAT(Bus(), ElementsAre("bus.OnPurchaseFailed(coins=0)"));
    EXPECT_TRUE(shop.input_active);
    EXPECT_TRUE(recorder_->Texts("store", "initiatePurchase").empty());
}

TEST_F(PopupMarketTest, BuyingTheVipWhileTheShopIsOpenClosesIt) {
    MakeManager();
    auto& shop = OpenPopup<PopupMarket>(PopupMarket::POPUP_NAME);
    // The purchase is completed without any press in the shop, so clickedShopButton is empty and
    // the product id alone decides that the shop closes.
    store_->FirePurchased("quimbala_vip", "T-vip");
    // The hide is animated, so time must pass before the popup counts as invisible.
    world_.Advance(0.5);
    EXPECT_FALSE(shop.popup->IsVisible());
}

TEST_F(PopupMarketTest, ClosingTheShopTellsWhetherTheWalletHoldsCoins) {
    MakeManager();
    for (int coins : {0, 1}) {
        SCOPED_TRACE(coins);
        wallet_->Set(coins);
        // Cleared after the wallet is set, so that any message from setting it doesn't mix with
        // those of opening and closing.
        recorder_->Clear();
        auto& shop = OpenPopup<PopupMarket>(PopupMarket::POPUP_NAME);
        CloseShop(shop);
        const std::string count = "coins=" + std::to_string(coins);
        // The lists check order as well as content: the closed message comes first, and the coin
        // message follows at the end of the hide, only with more than 0 coins.
        if (coins == 0)
            EXPECT_THAT(Bus(), ElementsAre("bus.OnMarketOpened(" + count + ")", "bus.OnMarketClosed(" + count + ")"));
        else
            EXPECT_THAT(Bus(), ElementsAre("bus.OnMarketOpened(" + count + ")", "bus.OnMarketClosed(" + count + ")",
                                           "bus.OnMarketCurrencyGet(" + count + ")"));
    }
}

TEST_F(PopupMarketTest, TheCounterCountsToTheNewWalletValueAndTheBannerMovesTheContent) {
    MakeManager();
    wallet_->Set(10);
    auto& shop = OpenPopup<PopupMarket>(PopupMarket::POPUP_NAME);
    EXPECT_EQ(shop.coinText->GetText(), "10");
    wallet_->Add(30, "shop");
    world_.Advance(0.5);
    // Half of the one-second count has passed, so the label must lie strictly between 10 and 40.
    // The bounds are loose because easing and the 0.1 s label step affect the exact number.
    const int halfway = std::stoi(shop.coinText->GetText());
    EXPECT_GT(halfway, 10);
    EXPECT_LT(halfway, 40);
    // Brings the total to 1.2 s, past COUNT_SECONDS, so the completion callback has written the
    // exact value and cleared updating.
    world_.Advance(0.7);
    EXPECT_EQ(shop.coinText->GetText(), "40");
    EXPECT_FALSE(shop.updating);

    // The messages are sent straight to the bus, so the layout is tested without a real banner.
    EventController::Invoke(EventMessage::OnBannerShown);
    EXPECT_EQ(shop.container->bottom, 130);
    EXPECT_EQ(shop.container->top, 390);
    EventController::Invoke(EventMessage::OnBannerHidden);
    EXPECT_EQ(shop.container->bottom, 0);
}

TEST_F(PopupMarketTest, TheAdItemIsPressableOnlyWhileARewardedAdIsReady) {
    MakeManager();
    // Set before opening, so Start finds no ad and has to begin waiting.
    ads_->SetReady(Sdk::AdFormat::Rewarded, false);
    auto& shop = OpenPopup<PopupMarket>(PopupMarket::POPUP_NAME);
    EXPECT_FALSE(Pressable(shop.adButton));
    ads_->SetReady(Sdk::AdFormat::Rewarded, true);
    // Longer than the 0.5 s wait between ad checks and several 0.1 s refreshes, so both routines
    // have had a turn.
    world_.Advance(0.6);
    EXPECT_TRUE(Pressable(shop.adButton));
    EventController::Invoke(EventMessage::OnAdCurrencySuccess);
    EXPECT_TRUE(shop.adButton->coinPs->IsPlaying());
}

TEST_F(PopupMarketTest, ThePurchaseWaitPopupHidesOnTheFirstOutcome) {
    PopupManager::Current().Register(PopupIapPreloader::POPUP_NAME,
                                     [](Popup& p) { p.gameObject().AddComponent<PopupIapPreloader>(); });
    // Each outcome gets its own opening, since the popup hides after the first message it
    // receives.
    for (bool success : {true, false}) {
        SCOPED_TRACE(success);
        auto& wait = OpenPopup<PopupIapPreloader>(PopupIapPreloader::POPUP_NAME);
        // Still being visible after half a second shows that the popup waits for an outcome and
        // doesn't close by itself in that time.
        world_.Advance(0.5);
        ASSERT_TRUE(wait._popup->IsVisible());
        if (success) EventController::Invoke(EventMessage::OnPurchaseSuccess, std::string("quimbala_tip10"));
        else EventController::Invoke(EventMessage::OnPurchaseFailed);
        world_.Advance(0.5);
        EXPECT_FALSE(wait._popup->IsVisible());
    }
}

}  // namespace
