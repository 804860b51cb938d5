/*
 * Routes Shared and SetShared through one lazily built slot whose factory makes a LocalSocialSdk,
 * and turns the HTTP method into its name.
 */
#include "platform/sdk/SocialSdk.h"

#include "platform/runtime/SharedInstance.h"
#include "platform/sdk/LocalSocialSdk.h"

namespace Corvel::Sdk {

namespace {
SharedInstance<SocialSdk>& SharedSlot() {
    static SharedInstance<SocialSdk> slot([]() -> std::shared_ptr<SocialSdk> { return std::make_shared<LocalSocialSdk>(); });
    return slot;
}
}  // namespace

std::shared_ptr<SocialSdk> SocialSdk::Shared() { return SharedSlot().Get(); }

void SocialSdk::SetShared(std::shared_ptr<SocialSdk> sdk) { SharedSlot().Set(std::move(sdk)); }

// Whatever is not Post is named GET.
std::string SocialHttpMethodName(SocialHttpMethod method) { return method == SocialHttpMethod::Post ? "POST" : "GET"; }

}  // namespace Corvel::Sdk
