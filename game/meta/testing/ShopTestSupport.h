/*
 * Runs shop and purchase code against recording fakes that write to one Recorder, so a test can
 * compare the order of store calls, wallet additions and bus messages. The constructor installs
 * the fakes first, then creates the analytics component and the bus listeners. A test adds what it
 * needs: remote values through StartTestLogic, a stocked store and manager through MakeManager,
 * and popups through RegisterPopups, which has to come before OpenPopup. Bus, StoreCalls and
 * Events read the recording back as text.
 */
#pragma once
// The set-up the purchase and shop tests share: the advertisement test world (remote values, ad
// and attribution fakes) with the recording fakes of the purchase store and the primary
// product-analytics service on the same Recorder, a started AnalyticCore, TestLogic, and a
// purchase manager whose receipt key is the fake store's. The bus's purchase and shop messages
// are recorded as "bus.<message>(...)", each with the wallet count as it was at that moment.

#include "game/app/Currency.h"
#include "game/app/EventController.h"
#include "game/app/TestLogic.h"
#include "game/meta/IAPManager.h"
#include "game/meta/OfferPopup.h"
#include "game/meta/PopupMarket.h"
#include "game/meta/PopupTip.h"
#include "game/meta/ShopButton.h"
#include "game/meta/VipPopup.h"
#include "game/meta/ProductTable.h"
#include "game/meta/ShopWiring.h"
#include "game/services/AnalyticCore.h"
#include "game/services/testing/AdTestSupport.h"
#include "platform/sdk/ProductAnalytics.h"
#include "platform/sdk/PurchaseStore.h"
#include "platform/sdk/RecordingProductAnalytics.h"
#include "platform/sdk/RecordingPurchaseStore.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/ParticleSystem.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupManager.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <map>
#include <string>

namespace Corvel::Testing {

class ShopTest : public AdTest {
protected:
    ShopTest() {
        // Both fakes go into their shared slots before the AnalyticCore object is created, so the
        // component finds them and not another service.
        Sdk::PurchaseStore::SetShared(store_);
        Sdk::ProductAnalytics::SetShared(primary_);
        // Written before the component exists, so the setting is in place when it starts.
        world_.prefs().SetInt(AnalyticCore::USE_AMPLITUDE_KEY, 1);
        world_.engine().CreateObject("AnalyticCore").AddComponent<AnalyticCore>();
        wallet_ = Currency::Instance();
        // Records the addition with its location and amount. The lambda captures this fixture,
        // which is why the destructor clears the targets.
        Currency::Targets().CastCurrencyIncreased = [this](const std::string& location, int value) {
            recorder_->Record("wallet", "add", {Sdk::RecordedValue::Text(location), Sdk::RecordedValue::Int(value)});
        };
        // Gives AnalyticCore a frame to start before the bus listeners are added and the test body
        // begins.
        world_.RunFrame();
        RecordBusMessages();
    }
    ~ShopTest() override {
        Currency::Targets() = {};
        // The shared slots outlive the fixture, so they are emptied to keep these fakes out of the
        // next test.
        Sdk::PurchaseStore::SetShared(nullptr);
        Sdk::ProductAnalytics::SetShared(nullptr);
    }

    // TestLogic with the remote values a test gives, fetched in time.
    void StartTestLogic(Sdk::RemoteConfigValues::Values values = {}) {
        // The answer must be scripted before TestLogic is created, since its start may already ask
        // for it.
        remote_->ScriptFetch(Fetch::Success, std::move(values), std::chrono::milliseconds(100));
        world_.engine().CreateObject("TestLogic").AddComponent<TestLogic>();
        // Counted from the current time, so the helper also works later in a test. Three seconds
        // leave ample room for the fetch that answers after 0.1 s.
        AdvanceTo(world_.engine().RealtimeSinceStartup() + 3.0);
        ASSERT_TRUE(FirebaseHelper::Fetched());
    }

    // Every product of the table, priced in US dollars as the table prices it.
    void StockTheStore() {
        // The price is dereferenced without a check, so a product added to the catalogue also
        // needs a US dollar price in the table.
        for (const auto& d : ProductTable::Catalogue())
            store_->SetProduct(Sdk::RecordingPurchaseStore::Product(d.id, d.type, *ProductTable::UsdPrice(d.id), "USD"));
    }

    // A manager that has started its store; `ready`: the store answered ready.
    IAPManager& MakeManager(bool ready = true) {
        // The products are in the fake store before the manager is created, so they are there when
        // the store reports ready.
        StockTheStore();
        auto& manager = ShopWiring::CreateManager(store_->PublicKey(), store_);
        world_.RunFrame();
        // With ready false the store stays unanswered, and a test can fire the answer itself at a
        // later moment.
        if (ready) store_->FireInitialized();
        return manager;
    }

    // What a buying screen does.
    void Buy(IAPManager& manager, const std::string& id, const std::string& location) {
        // The flag and the location are set before BuyProduct, so they already hold when the
        // purchase is handled.
        manager.newPurchase = true;
        manager.PurchaseLocation = location;
        manager.BuyProduct(id);
    }

    void RecordBusMessages() {
        auto& owner = world_.engine().CreateObject("BusMessages");
        // The listeners are tied to this object, so it has to survive a scene change for the
        // recording to go on.
        owner.KeepAcrossScenes();
        auto note = [this](const char* name, std::vector<std::string> args = {}) {
            // The balance is read when the message arrives, which shows whether coins were added
            // before or after it: with 10 coins in the wallet the entry ends in "coins=10".
            // Without a wallet it says 0.
            args.push_back("coins=" + std::to_string(wallet_ ? wallet_->Count() : 0));
            recorder_->Record("bus", name, std::move(args));
        };
        // This message carries the product id and needs its own listener type; the four in the
        // loop below carry nothing and share one form.
        EventController::AddListener(EventMessage::OnPurchaseSuccess,
                                     EventListener<std::string>::Make(owner, "success",
                                                                      [note](std::string id) {
                                                                          note("OnPurchaseSuccess", {Sdk::RecordedValue::Text(id)});
                                                                      }),
                                     false);
        for (auto [message, name] : {std::pair{EventMessage::OnPurchaseFailed, "OnPurchaseFailed"},
                                     std::pair{EventMessage::OnMarketOpened, "OnMarketOpened"},
                                     std::pair{EventMessage::OnMarketClosed, "OnMarketClosed"},
                                     std::pair{EventMessage::OnMarketCurrencyGet, "OnMarketCurrencyGet"}}) {
            // Before C++20 a lambda cannot capture a structured binding, so the name is copied to
            // a plain pointer. It points to a string literal and stays valid as long as the
            // listener.
            const char* n = name;
            EventController::AddListener(message, EventListener<>::Make(owner, n, [note, n] { note(n); }), false);
        }
    }

    // ---- plain popups of the shop's parts, without a look
    static Text& AddText(const char* name, GameObject& parent) {
        return GameObject::Create(name, &parent).AddComponent<Text>();
    }
    // Builds an item with the parts ShopButton refers to. The ShopButton and its Button sit on the
    // same object, while the texts and particles are children. The sku stays empty unless given.
    static ShopButton& AddItem(const char* name, GameObject& parent, std::string sku = "") {
        auto& object = GameObject::Create(name, &parent);
        auto& item = object.AddComponent<ShopButton>();
        item.sku = std::move(sku);
        item.button = &object.AddComponent<Button>();
        item.coinCount = &AddText("Coins", object);
        item.priceText = &AddText("Price", object);
        item.coinPs = &GameObject::Create("Particles", &object).AddComponent<ParticleSystem>();
        return item;
    }
    static void RegisterPopups() {
        auto& popups = PopupManager::Current();
        popups.Register(PopupMarket::POPUP_NAME, [](Popup& p) {
            auto& root = p.gameObject();
            auto& market = root.AddComponent<PopupMarket>();
            auto& container = GameObject::Create("Container", &root);
            market.container = &container.AddComponent<RectTransform>();
            market.coinText = &AddText("Count", container);
            // The sku also serves as the object's name, and the order of this list becomes the
            // order of coinButtons.
            for (const char* sku : {"quimbala_tip10", "quimbala_tip20", "quimbala_tip40", "quimbala_tip150"})
                market.coinButtons.push_back(&AddItem(sku, container, sku));
            market.adButton = &AddItem("Ad", container);
            market.removeAdButton = &AddItem("RemoveAds", container);
            market.vipButton = &AddItem("Vip", container);
            market.big20Button = &AddItem("Big20", container);
            market.small20Button = &AddItem("Small20", container);
            market.vipCoinsButton = &AddItem("VipCoins", container);
            market.exitBt = &GameObject::Create("Close", &root).AddComponent<Button>();
        });
        popups.Register(OfferPopup::POPUP_NAME, [](Popup& p) {
            auto& offer = p.gameObject().AddComponent<OfferPopup>();
            offer.NormalCoinsText = &AddText("Normal", p.gameObject());
            offer.BonusCoinsText = &AddText("Bonus", p.gameObject());
            offer.ProfitText = &AddText("Profit", p.gameObject());
            offer.PriceText = &AddText("Price", p.gameObject());
            for (const char* name : {"Icon0", "Icon1", "Icon2"})
                offer.Icons.push_back(&GameObject::Create(name, &p.gameObject()));
            offer.BuyButton = &GameObject::Create("Buy", &p.gameObject()).AddComponent<Button>();
            // The listener keeps a plain pointer to the offer. The button is a child of the same
            // popup object, so the two belong to one popup.
            OfferPopup* self = &offer;
            offer.BuyButton->onClick.AddListener([self] { self->OnBuyButtonPressed(); });
        });
        popups.Register(PopupTip::POPUP_NAME, [](Popup& p) {
            auto& tip = p.gameObject().AddComponent<PopupTip>();
            tip.adButton = &GameObject::Create("Ad", &p.gameObject()).AddComponent<Button>();
            tip.marketBt = &GameObject::Create("Shop", &p.gameObject()).AddComponent<Button>();
        });
        popups.Register(PopupVIP::POPUP_NAME, [](Popup& p) {
            auto& vip = p.gameObject().AddComponent<PopupVIP>();
            vip.priceText1 = &AddText("Price1", p.gameObject());
            vip.priceText2 = &AddText("Price2", p.gameObject());
            vip.termsText = &AddText("Terms", p.gameObject());
            vip.preloader = &GameObject::Create("Preloader", &p.gameObject());
        });
    }
    // Opens a registered popup at once and lets its components start.
    template <class T>
    T& OpenPopup(const char* name) {
        // The name must be registered and its popup must hold a T, because both pointers are
        // dereferenced below. EXPECT is used since ASSERT works only in functions that return
        // void.
        Popup* popup = PopupManager::Current().Open(name, false);
        EXPECT_NE(popup, nullptr);
        world_.RunFrame();
        return *popup->GetComponent<T>();
    }

    std::vector<std::string> Bus() const { return recorder_->Texts("bus"); }
    std::vector<std::string> StoreCalls() const { return recorder_->Texts("store"); }
    // The texts of the primary service's events of one name.
    std::vector<std::string> Events(const std::string& name) const {
        std::vector<std::string> out;
        // The opening bracket and both quotes make this an exact match on the first argument:
        // searching for "buy" finds ("buy" but not ("buy_failed".
        for (const auto& text : recorder_->Texts("productAnalytics", "logEvent"))
            if (text.find("(\"" + name + "\"") != std::string::npos) out.push_back(text);
        return out;
    }

    // Both fakes are built from the base fixture's recorder_, which exists by then because the
    // base is constructed first. They are also ready before the constructor body installs them.
    std::shared_ptr<Sdk::RecordingPurchaseStore> store_ = std::make_shared<Sdk::RecordingPurchaseStore>(recorder_);
    std::shared_ptr<Sdk::RecordingProductAnalytics> primary_ =
        std::make_shared<Sdk::RecordingProductAnalytics>(recorder_);
    Currency* wallet_ = nullptr;
};

}  // namespace Corvel::Testing
