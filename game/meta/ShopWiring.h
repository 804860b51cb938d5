#pragma once
// ShopWiring: puts the purchase manager and the shop into the program.
//   Connect()        the level session's purchase hook and the offer popup's sources.
//   UseLocalTestStore() installs the program's stand-in store (priced from the product table)
//                    and configures its receipt key for the managers (IAPManager::
//                    ConfiguredReceiptKey); gives back the key, nothing when the store cannot start.
//   CreateManager()  the scene's purchase manager, with the receipt key as its setting.
// Main thread only.

#include "platform/sdk/PurchaseStore.h"

#include <memory>
#include <optional>
#include <string>

namespace Corvel {
class GameObject;
}
class IAPManager;

namespace ShopWiring {

void Connect();

std::optional<std::string> UseLocalTestStore();

// A new object "IAPManager" with its manager; `store` null: the shared store.
IAPManager& CreateManager(std::string receiptPublicKey, std::shared_ptr<Corvel::Sdk::PurchaseStore> store = nullptr);

}  // namespace ShopWiring
