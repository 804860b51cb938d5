/*
 * Keeps one tracker alive and passes app activations and two app events to the shared social SDK.
 * Awake registers the instance and reports the first activation, which also initialises the SDK if
 * needed; each later return from the background takes the same path.
 */
#include "game/services/FBTracker.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/sdk/SocialSdk.h"

namespace Corvel {

Ref<FBTracker>& FBTracker::mInstance() {
    static Ref<FBTracker> instance;
    return instance;
}

FBTracker* FBTracker::Instance() {
    auto& instance = mInstance();
    if (!instance) instance = Engine::Current().FindFirstOfType<FBTracker>();
    if (!instance) Engine::Current().CreateObject(OBJECT_NAME).AddComponent<FBTracker>();  // holds itself
    return instance.Get();
}

void FBTracker::DestroyInstance() {
    if (auto* tracker = mInstance().Get()) GameObject::Destroy(&tracker->gameObject());
    mInstance() = nullptr;
}

void FBTracker::Awake() {
    auto& instance = mInstance();
    // The duplicate leaves before reporting, so one start is not counted as two activations.
    if (instance && instance.Get() != this) {
        GameObject::Destroy(&gameObject());
        return;
    }
    instance = this;
    gameObject().KeepAcrossScenes();
    TrackActivateApp();
}

void FBTracker::OnDestroy() {
    // A duplicate's end must leave the registered instance alone.
    if (mInstance().Get() == this) mInstance() = nullptr;
}

void FBTracker::OnApplicationPause(bool paused) {
    if (!paused) TrackActivateApp();
}

void FBTracker::TrackActivateApp() {
    auto sdk = Sdk::SocialSdk::Shared();
    // An uninitialised SDK is started first, and activation follows in its callback.
    if (sdk->IsInitialized()) sdk->ActivateApp();
    else sdk->Init([] { Sdk::SocialSdk::Shared()->ActivateApp(); });
}

void FBTracker::TrackRegistrationComplete() {
    auto sdk = Sdk::SocialSdk::Shared();
    if (sdk->IsInitialized()) sdk->LogAppEvent(REGISTRATION_EVENT, std::nullopt, {});
}

void FBTracker::TrackStartSubscriptionTrial(const std::string& id, std::optional<float> price) {
    auto sdk = Sdk::SocialSdk::Shared();
    if (!sdk->IsInitialized()) return;
    std::optional<double> value;
    // A missing price stays missing and is not sent as zero.
    if (price) value = *price;
    sdk->LogAppEvent(TRIAL_EVENT, value, {{"fb_subscription_id", id}, {"fb_currency", "USD"}});
}

}  // namespace Corvel
