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
#include "game/meta/ProductTable.h"
#include "game/meta/ShopWiring.h"
#include "game/services/AnalyticCore.h"
#include "game/services/testing/AdTestSupport.h"
#include "platform/sdk/ProductAnalytics.h"
#include "platform/sdk/PurchaseStore.h"
#include "platform/sdk/RecordingProductAnalytics.h"
#include "platform/sdk/RecordingPurchaseStore.h"
#include "platform/ui/PopupManager.h"

#include <map>
#include <string>

namespace Corvel::Testing {

class ShopTest : public AdTest {
protected:
    ShopTest() {
        Sdk::PurchaseStore::SetShared(store_);
        Sdk::ProductAnalytics::SetShared(primary_);
        world_.prefs().SetInt(AnalyticCore::USE_AMPLITUDE_KEY, 1);
        world_.engine().CreateObject("AnalyticCore").AddComponent<AnalyticCore>();
        world_.engine().CreateObject("TestLogic").AddComponent<TestLogic>();
        wallet_ = Currency::Instance();
        Currency::Targets().CastCurrencyIncreased = [this](const std::string& location, int value) {
            recorder_->Record("wallet", "add", {Sdk::RecordedValue::Text(location), Sdk::RecordedValue::Int(value)});
        };
        world_.RunFrame();
        RecordBusMessages();
    }
    ~ShopTest() override {
        Currency::Targets() = {};
        Sdk::PurchaseStore::SetShared(nullptr);
        Sdk::ProductAnalytics::SetShared(nullptr);
    }

    // Every product of the table, priced in US dollars as the table prices it.
    void StockTheStore() {
        for (const auto& d : ProductTable::Catalogue())
            store_->SetProduct(Sdk::RecordingPurchaseStore::Product(d.id, d.type, *ProductTable::UsdPrice(d.id), "USD"));
    }

    // A manager that has started its store; `ready`: the store answered ready.
    IAPManager& MakeManager(bool ready = true) {
        StockTheStore();
        auto& manager = ShopWiring::CreateManager(store_->PublicKey(), store_);
        world_.RunFrame();
        if (ready) store_->FireInitialized();
        return manager;
    }

    // What a buying screen does.
    void Buy(IAPManager& manager, const std::string& id, const std::string& location) {
        manager.newPurchase = true;
        manager.PurchaseLocation = location;
        manager.BuyProduct(id);
    }

    void RecordBusMessages() {
        auto& owner = world_.engine().CreateObject("BusMessages");
        owner.KeepAcrossScenes();
        auto note = [this](const char* name, std::vector<std::string> args = {}) {
            args.push_back("coins=" + std::to_string(wallet_ ? wallet_->Count() : 0));
            recorder_->Record("bus", name, std::move(args));
        };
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
            const char* n = name;
            EventController::AddListener(message, EventListener<>::Make(owner, n, [note, n] { note(n); }), false);
        }
    }

    std::vector<std::string> Bus() const { return recorder_->Texts("bus"); }
    std::vector<std::string> StoreCalls() const { return recorder_->Texts("store"); }
    // The texts of the primary service's events of one name.
    std::vector<std::string> Events(const std::string& name) const {
        std::vector<std::string> out;
        for (const auto& text : recorder_->Texts("productAnalytics", "logEvent"))
            if (text.find("(\"" + name + "\"") != std::string::npos) out.push_back(text);
        return out;
    }

    std::shared_ptr<Sdk::RecordingPurchaseStore> store_ = std::make_shared<Sdk::RecordingPurchaseStore>(recorder_);
    std::shared_ptr<Sdk::RecordingProductAnalytics> primary_ =
        std::make_shared<Sdk::RecordingProductAnalytics>(recorder_);
    Currency* wallet_ = nullptr;
};

}  // namespace Corvel::Testing
