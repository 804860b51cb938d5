// The shop's popups drawn through the whole front end and checked by what their pixels mean:
// the coin shop, an offer, the VIP popup (waiting for the store and then priced), the VIP bonus,
// the tip popup and the purchase wait.
#include "apps/game/ShopView.h"

#include "apps/frontend/TestScene.h"
#include "apps/game/ViewParts.h"
#include "game/meta/MenuPurchaseButtons.h"
#include "platform/ui/Canvas.h"
#include "game/app/LocaleManager.h"
#include "game/app/PlayerPrefsHelper.h"
#include "game/app/StringsLoader.h"
#include "game/meta/testing/ShopTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace Corvel;
using namespace Corvel::TestScene;

// 540 x 960: the popups' 1080 x 1920 canvas at half scale.
constexpr int kWidth = 540, kHeight = 960;
const Rgba kShopBack{31, 43, 77}, kRow{242, 235, 214}, kGreen{51, 178, 89}, kOrange{242, 140, 38},
    kPurple{115, 64, 166}, kVipPanel{61, 38, 97}, kGold{250, 199, 51}, kPanel{237, 227, 199}, kBadge{224, 56, 64},
    kBlueBox{64, 128, 230}, kClose{217, 77, 77};

// `front` runs on the engine of the base fixture's `world_`. As a member of the derived class it
// is destroyed before the base's members, so the front end goes while its engine still exists.
class ShopViewTest : public Testing::ShopTest {
protected:
    // The English table is loaded first because the tests look for English texts; an unreadable
    // table counts as an empty one. The templates must be registered before Open can find them by
    // name. A failed ASSERT_NE leaves SetUp at once, and gtest then skips the test body.
    void SetUp() override {
        Utils::LocaleManager::SetLocaleData(StringsLoader::ReadTable("en").value_or(""));
        std::string error;
        front = OpenHeadless(world_.engine(), kWidth, kHeight, error);
        ASSERT_NE(front, nullptr) << error;
        ShopView::Register(PopupManager::Current());
    }
    Popup& Open(const char* name) {
        Popup* popup = PopupManager::Current().Open(name, false);
        EXPECT_NE(popup, nullptr);
        return *popup;
    }
    // Steps the front end at 60 frames a second before capturing, so the default of 3 frames is
    // 0.05 s of game time. Drawn and DrawnContaining look at what was drawn last, so a test takes
    // a Shot after a change before it asks for texts.
    RgbaImage Shot(const std::string& name, int frames = 3) {
        for (int i = 0; i < frames; ++i) front->Step(1.0 / 60);
        auto image = front->Capture();
        KeepForViewing(image, "Shop-" + name);
        return image;
    }
    bool Drawn(const std::string& text) const { return Drew(*front, text); }
    bool DrawnContaining(const std::string& fragment) const {
        const auto all = front->LastDrawList().All<TextCommand>();
        return std::any_of(all.begin(), all.end(),
                           [&](const TextCommand* t) { return t->text.find(fragment) != std::string::npos; });
    }
    // Row i of the shop's list: its centre is 500 + 200 i units from the top.
    static int RowY(int i) { return 250 + 100 * i; }

    std::unique_ptr<FrontEnd> front;
};

// One pack's product is replaced with a price in euros while the others keep their dollar prices.
// Finding "EUR 2.49" beside "USD 1.99" shows that the price comes from the store's product and not
// from a fixed text in the popup.
TEST_F(ShopViewTest, TheShopListsTheAdCoinThePacksWithStorePricesAndTheRemoveAdsItem) {
    auto& manager = MakeManager();
    store_->SetProduct(Sdk::RecordingPurchaseStore::Product("quimbala_tip20", Sdk::ProductType::Consumable, 2.49, "EUR"));
    (void)manager;
    wallet_->Set(25);
    Open("PopupShop");
    auto image = Shot("shop");
    EXPECT_GT(ShareNear(image, 0, 0, kWidth, 40, kShopBack, 12), 0.95);
    EXPECT_GT(ShareNear(image, 200, 120, 30, 30, kGold, 40), 0.6);  // the counter's coin
    EXPECT_TRUE(Drawn("25"));
    // Rows 0 to 4 are the advertisement coin and the four packs, with green buttons; row 5,
    // centred at 250 + 500 = 750 pixels, is the remove-ads item with an orange one.
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        EXPECT_GT(ShareNear(image, 33, RowY(row) - 20, 12, 40, kRow, 12), 0.9);         // the row's left end
        const Rgba button = row == 5 ? kOrange : kGreen;
        EXPECT_GT(ShareNear(image, 335, RowY(row) - 25, 20, 50, button, 20), 0.9);    // the price button
    }
    EXPECT_LT(ShareNear(image, 330, RowY(5) - 25, 150, 50, kPurple, 20), 0.02);       // no VIP entry
    EXPECT_GT(ShareNear(image, 60, RowY(1) - 30, 50, 60, kGold, 60), 0.1);          // a pack's coins
    for (const char* text : {"+1", "Watch", "+10", "USD 1.99", "EUR 2.49", "+150", "USD 9.99", "No ads", "USD 4.99"})
        EXPECT_TRUE(Drawn(text)) << text;
    // Past the last row: the shop's ground again.
    EXPECT_GT(ShareNear(image, 40, 830, 460, 60, kShopBack, 12), 0.95);
}

// The flag is set before the manager is made and the shop opened. Row 5 is then checked with the
// colours exchanged: purple must fill the button's left end and orange must be absent.
TEST_F(ShopViewTest, WithTheVipOfferOnTheShopShowsTheVipEntryInstead) {
    StartTestLogic({{"vip_subscription", "true"}});
    MakeManager();
    Open("PopupShop");
    auto image = Shot("shop-vip");
    EXPECT_GT(ShareNear(image, 335, RowY(5) - 25, 20, 50, kPurple, 20), 0.9);
    EXPECT_LT(ShareNear(image, 330, RowY(5) - 25, 150, 50, kOrange, 20), 0.02);
    EXPECT_GT(ShareNear(image, 60, RowY(5) - 25, 50, 30, kGold, 60), 0.2);  // the crown
    EXPECT_TRUE(Drawn("VIP"));
    auto* shop = PopupManager::Current().Find("PopupShop")->GetComponent<PopupMarket>();
    shop->vipButton->button->Press();
    auto* vip = PopupManager::Current().Find("VIPPopup");
    ASSERT_NE(vip, nullptr);  // opened over the shop at once, not queued
    EXPECT_TRUE(shop->popup->IsVisible());
}

// The three numbers belong together: 5 coins before, 8 after, and a gain of (8 - 5) / 5 = 60%.
TEST_F(ShopViewTest, TheOfferShowsItsGiftTheCoinsBeforeAndAfterTheGainAndThePrice) {
    MakeManager();
    Open("OfferPopup");
    auto image = Shot("offer");
    EXPECT_GT(ShareNear(image, 60, 205, 340, 20, kPanel, 12), 0.9);             // the panel's top
    EXPECT_GT(ShareNear(image, 228, 385, 25, 25, kBlueBox, 30), 0.85);          // the first offer's box
    EXPECT_GT(ShareNear(image, 347, 378, 10, 34, kBadge, 30), 0.9);            // the gain badge
    EXPECT_GT(ShareNear(image, 150, 595, 30, 30, kGreen, 20), 0.9);            // the buy button
    for (const char* text : {"Special offer", "5", "8", "+60%", "USD 0.99"}) EXPECT_TRUE(Drawn(text)) << text;
    EXPECT_GT(ShareNear(image, 450, 200, 40, 40, kClose, 30), 0.3);            // its close button
    // Outside the panel the exact colour does not matter, only that it is dark: red, green and
    // blue together must stay under 200 of a possible 765.
    auto corner = PixelAt(image, 10, 10);
    EXPECT_LT(corner.r + corner.g + corner.b, 200);
}

// The manager is created directly here and FireInitialized is held back until the first picture is
// taken, so the popup is seen both without and with a price.
TEST_F(ShopViewTest, TheVipPopupWaitsForTheStoreWithItsSpinnerThenShowsThePrice) {
    auto vip = Sdk::RecordingPurchaseStore::Product("quimbala_vip", Sdk::ProductType::Subscription, 4.99, "EUR");
    StockTheStore();
    store_->SetProduct(vip);
    ShopWiring::CreateManager(store_->PublicKey(), store_);
    Open("VIPPopup");
    auto waiting = Shot("vip-waiting");
    EXPECT_GT(ShareNear(waiting, 60, 150, 420, 30, kVipPanel, 12), 0.8);      // the panel
    EXPECT_GT(ShareNear(waiting, 230, 215, 80, 30, kGold, 40), 0.3);          // the crown
    EXPECT_GT(ShareNear(waiting, 235, 460, 70, 70, kGold, 40), 0.1);          // the spinner
    EXPECT_FALSE(Drawn("4.99 EUR a week"));

    store_->FireInitialized();
    auto priced = Shot("vip");
    // This rectangle is the earlier one drawn in by 10 pixels on each side, so it looks only at
    // the middle of where the spinner was.
    EXPECT_LT(ShareNear(priced, 245, 470, 50, 50, kGold, 40), 0.02);          // the spinner has gone
    EXPECT_GT(ShareNear(priced, 150, 575, 40, 30, kGold, 20), 0.9);           // the buy button
    EXPECT_TRUE(Drawn("4.99 EUR a week"));
    EXPECT_TRUE(Drawn("Subscribe"));
    // The drawn text is searched for a fragment only, since wrapping changes how the sentence is
    // laid out; the whole sentence is compared in the component.
    EXPECT_TRUE(DrawnContaining("costs 4.99 EUR a week"));  // the terms, wrapped
    EXPECT_EQ(PopupManager::Current().Find("VIPPopup")->GetComponent<PopupVIP>()->termsText->GetText(),
              "The subscription costs 4.99 EUR a week and renews until you cancel it in the store.");
}

// A `buttonY` of 0 marks the popup whose button is not checked, the purchase wait. Its panel and
// button colours are then unused, and its spinner is looked for instead.
TEST_F(ShopViewTest, TheSmallPopupsShowTheirPanelAndTheirButtons) {
    struct Case {
        const char* name;
        Rgba panel;
        int buttonY;
        Rgba button;
        const char* text;
    } cases[] = {
        {"PopupVIPBonus", kVipPanel, 620, kGold, "+30"},
        {"TipPopup", kPanel, 540, kGreen, "Not enough coins"},
        {"PopupIapPreloader", {0, 0, 0}, 0, {0, 0, 0}, "Please wait..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& popup = Open(c.name);
        auto image = Shot(c.name);
        EXPECT_TRUE(Drawn(c.text));
        if (c.buttonY) {
            EXPECT_GT(ShareNear(image, 100, 480, 30, 20, c.panel, 12), 0.9);
            EXPECT_GT(ShareNear(image, 160, c.buttonY - 15, 30, 30, c.button, 20), 0.9);
        } else {
            EXPECT_GT(ShareNear(image, 222, 430, 10, 40, kGold, 60), 0.8);  // the spinner's ring, left side
        }
        // The popup is hidden and one more frame is run before the next case opens, so that the
        // next picture is not taken over this popup.
        popup.Hide(false);
        Shot(std::string(c.name) + "-gone", 1);
    }
}

}  // namespace

namespace {

TEST_F(ShopViewTest, ThePopupsButtonsAreBoundToTheirGameActions) {
    auto& manager = MakeManager();
    auto& shop = *Open("PopupShop").GetComponent<PopupMarket>();
    Shot("shop-bound", 1);
    shop.coinButtons[0]->button->Press();
    EXPECT_EQ(manager.PurchaseLocation, "SHOP");
    EXPECT_EQ(recorder_->Texts("store", "initiatePurchase").size(), 1u);
    store_->FirePurchased("quimbala_tip10", "T1");
    // The counter is read only after 80 frames, about 1.33 s, because its text need not hold the
    // final value in the first frame after the purchase.
    Shot("shop-bought", 80);
    EXPECT_EQ(shop.coinText->GetText(), "10");
    EXPECT_TRUE(Drawn("10"));

    auto& offer = *Open("OfferPopup").GetComponent<OfferPopup>();
    Shot("offer-bound", 1);
    offer.BuyButton->Press();
    EXPECT_EQ(recorder_->Texts("store", "initiatePurchase").back(), "store.initiatePurchase(\"quimbala_offer1\")");

    auto& vip = Open("VIPPopup");
    Shot("vip-bound", 1);
    vip.Buttons()[0]->Press();  // Subscribe, the first of its buttons
    EXPECT_EQ(recorder_->Texts("store", "initiatePurchase").back(), "store.initiatePurchase(\"quimbala_vip\")");
    // The VIP purchase is expected with the location "Shop" and the coin shop's with "SHOP"; the
    // comparison is exact, so the letter case counts.
    EXPECT_EQ(manager.PurchaseLocation, "Shop");
}

}  // namespace

namespace {

TEST_F(ShopViewTest, TheMenusVipButtonShowsWhileTheOfferIsOnAndOpensTheVipPopup) {
    StartTestLogic({{"vip_subscription", "true"}});
    MakeManager();
    auto& canvasObject = world_.engine().CreateObject("Menu");
    canvasObject.AddComponent<RectTransform>();
    canvasObject.AddComponent<Canvas>();
    auto& container = ViewParts::Element("MetaButtons", canvasObject, {0.5f, 0.5f}, {0, 0}, {600, 400});
    auto& buttons = ShopView::BuildMenuButtons(container);
    auto image = Shot("menu-vip");
    // The button, 220 units square around the centre: 110 pixels from (215, 425).
    EXPECT_GT(ShareNear(image, 220, 505, 100, 10, kPurple, 20), 0.6);
    EXPECT_GT(ShareNear(image, 245, 440, 50, 25, kGold, 60), 0.3);  // the crown
    EXPECT_TRUE(Drawn("VIP"));
    buttons.vipBt->GetComponent<Button>()->Press();
    ASSERT_NE(PopupManager::Current().Find("VIPPopup"), nullptr);
    PopupManager::Current().Find("VIPPopup")->Hide(false);

    world_.prefs().SetInt(PlayerPrefsHelper::SUBSCRIPTION_ACTIVE, 1);
    // The test does not rely on the preference alone: it calls the refresh itself, which must both
    // hide the button and open the bonus popup.
    buttons.RefreshVipButton();
    auto hidden = Shot("menu-vip-hidden");
    EXPECT_FALSE(buttons.vipBt->ActiveSelf());
    EXPECT_NE(PopupManager::Current().Find("PopupVIPBonus"), nullptr);  // the first bonus
}

}  // namespace
