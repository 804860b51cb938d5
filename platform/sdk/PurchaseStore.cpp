/*
 * Names the product types and holds the process-wide purchase store in one shared slot, whose
 * factory makes a LocalTestStore.
 */
#include "platform/sdk/PurchaseStore.h"

#include "platform/runtime/SharedInstance.h"
#include "platform/sdk/LocalTestStore.h"

namespace Corvel::Sdk {

namespace {
SharedInstance<PurchaseStore>& SharedSlot() {
    static SharedInstance<PurchaseStore> slot(
        []() -> std::shared_ptr<PurchaseStore> { return std::make_shared<LocalTestStore>(); });
    return slot;
}
}  // namespace

const char* ProductTypeName(ProductType type) {
    switch (type) {
        case ProductType::Consumable: return "consumable";
        case ProductType::NonConsumable: return "nonConsumable";
        case ProductType::Subscription: return "subscription";
    }
    // Reached only by a value outside the three enumerators; without a default label, compilers
    // can warn about an unhandled one.
    return "unknown";
}

std::shared_ptr<PurchaseStore> PurchaseStore::Shared() { return SharedSlot().Get(); }
void PurchaseStore::SetShared(std::shared_ptr<PurchaseStore> store) { SharedSlot().Set(std::move(store)); }

}  // namespace Corvel::Sdk
