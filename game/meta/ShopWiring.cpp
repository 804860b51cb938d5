/*
 * Connects the level session and the offer popup to the purchase manager and the user data, and
 * prepares the store and receipt key that the managers use. The hooks look their instances up when
 * called, so they hold no pointer to them.
 */
#include "game/meta/ShopWiring.h"

#include "backend/api/UserData.h"
#include "game/level/LevelController.h"
#include "game/meta/IAPManager.h"
#include "game/meta/OfferPopup.h"
#include "game/meta/ProductTable.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/sdk/LocalTestStore.h"

using namespace Corvel;

namespace ShopWiring {

void Connect() {
    LevelController::Services().BuyProduct = [](const std::string& productId, const std::string& location) {
        auto* manager = IAPManager::Instance();
        // The flag and the location are set before BuyProduct, so they are already in place while
        // the purchase starts.
        manager->newPurchase = true;
        manager->PurchaseLocation = location;
        manager->BuyProduct(productId);
    };
    OfferPopup::Inputs().RefreshUserData = [] {
        if (auto* data = UserData::Instance()) data->Refresh();
    };
}

std::optional<std::string> UseLocalTestStore() {
    std::map<std::string, Sdk::LocalTestStore::Price> prices;
    // A product without a USD price gets no entry in the store's price map.
    for (const auto& definition : ProductTable::Catalogue())
        if (auto usd = ProductTable::UsdPrice(definition.id)) prices[definition.id] = {*usd, "USD"};
    auto store = std::make_shared<Sdk::LocalTestStore>(nullptr, std::move(prices));
    auto key = store->PublicKey();
    Sdk::PurchaseStore::SetShared(store);
    // Written also when the store gave no key, so that a key configured earlier does not remain;
    // the caller sees the failure in the empty optional.
    IAPManager::ConfiguredReceiptKey() = key.value_or("");
    return key;
}

IAPManager& CreateManager(std::string receiptPublicKey, std::shared_ptr<Sdk::PurchaseStore> store) {
    auto& object = Engine::Current().CreateObject(IAPManager::OBJECT_NAME);
    // The object stays inactive until the key and the store are set, because activating it is what
    // lets the manager's start-up run.
    object.SetActive(false);
    auto& manager = object.AddComponent<IAPManager>();
    manager.receiptPublicKey = std::move(receiptPublicKey);
    manager.store = std::move(store);
    object.SetActive(true);
    return manager;
}

}  // namespace ShopWiring
