#pragma once
// FBTracker: the social network's app events. It starts the network's SDK and reports app
// activation when it is created and at every return from the background (not on leaving), and
// logs the two app events the game has. Before the SDK is initialised the events are not sent.
// One instance, kept across scene changes; a second one destroys its object at creation.
// Main thread only.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <optional>
#include <string>

namespace Corvel {

class FBTracker : public Component {
public:
    static constexpr const char* OBJECT_NAME = "FBTracker";
    static constexpr const char* REGISTRATION_EVENT = "fb_mobile_complete_registration";
    static constexpr const char* TRIAL_EVENT = "StartTrial";

    // The cached instance, else the first of the loaded scenes, else a new kept object.
    static FBTracker* Instance();
    static bool InstanceInitialized() { return static_cast<bool>(mInstance()); }
    static void DestroyInstance();

    void TrackActivateApp();
    void TrackRegistrationComplete();
    void TrackStartSubscriptionTrial(const std::string& id, std::optional<float> price = std::nullopt);

protected:
    void Awake() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    static Ref<FBTracker>& mInstance();
};

}  // namespace Corvel
