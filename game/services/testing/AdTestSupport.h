/*
 * Puts an ad test into a known state and undoes the shared part of it afterwards. The constructor
 * resets the event controller and the in-ad flag, installs the three fakes as the shared SDK
 * instances and starts the remote configuration with no values. A test that needs values calls
 * UseRemoteValues again; one that checks bus messages calls RecordAdMessages before it triggers
 * them. SDK calls and bus messages then reach the same recorder, where a test can look at them
 * together.
 */
#pragma once
// The set-up the advertisement tests share: the remote-configuration world with the recording
// fakes of the ad-mediation, attribution and social SDKs, all recording into one Recorder, and the
// remote values a test gives (they apply at once, as the built-in defaults; the fetch never ends).

#include "backend/record/BrivoObject.h"
#include "game/app/EventController.h"
#include "game/app/MenuLogic.h"
#include "game/app/testing/RemoteConfigTestSupport.h"
#include "platform/engine/GameObject.h"
#include "platform/sdk/AdMediation.h"
#include "platform/sdk/Attribution.h"
#include "platform/sdk/RecordingAdMediation.h"
#include "platform/sdk/RecordingSocialSdk.h"
#include "platform/sdk/SocialSdk.h"

#include <map>
#include <string>

namespace Corvel::Testing {

class AdTest : public RemoteConfigTest {
protected:
    // The fakes are already built when this body runs, and they are installed before the
    // configuration starts in the last step.
    AdTest() {
        EventController::ResetForTesting();
        MenuLogic::InAd = false;
        Sdk::AdMediation::SetShared(ads_);
        Sdk::Attribution::SetShared(attribution_);
        Sdk::SocialSdk::SetShared(social_);
        UseRemoteValues({});
    }
    // Runs before the members and the base are destroyed, so the shared slots let go of the fakes,
    // and of this test's recorder, while both still exist.
    ~AdTest() override {
        Sdk::AdMediation::SetShared(nullptr);
        Sdk::Attribution::SetShared(nullptr);
        Sdk::SocialSdk::SetShared(nullptr);
    }

    // Scripts the fetch before Init starts, then waits until each value reads back as given. With
    // {"a": "1"} the wait ends once "a" reads "1"; with an empty map availability alone ends it.
    void UseRemoteValues(const std::map<std::string, std::string>& values) {
        remote_->ScriptFetch(Fetch::Success, {}, Sdk::RecordingRemoteConfig::NEVER);
        BrivoMap map;
        for (const auto& [key, value] : values) map.Set(key, BrivoValue(value));
        FirebaseHelper::Init(map, nullptr);
        // The defaults apply once the service's dependency check, on its worker, has answered.
        EXPECT_TRUE(Settle([&] {
            if (!FirebaseHelper::Available()) return false;
            for (const auto& [key, value] : values)
                if (FirebaseHelper::GetConfigValue<std::string>(key, "") != value) return false;
            return true;
        }));
    }

    // A listener object that records the ad messages of the bus into the Recorder.
    void RecordAdMessages() {
        // The callbacks below capture the fixture's this, so they must not run once the fixture is
        // gone.
        auto& owner = world_.engine().CreateObject("AdMessages");
        EventController::AddListener(EventMessage::OnAdCurrencySuccess,
                                     EventListener<>::Make(owner, "currency", [this] {
                                         recorder_->Record("bus", "OnAdCurrencySuccess");
                                     }),
                                     false);
        // The tag is recorded first and the reward flag second; comparisons of the arguments
        // depend on that order.
        EventController::AddListener(EventMessage::RewardedAdResult,
                                     EventListener<std::string, bool>::Make(owner, "result",
                                                                            [this](std::string tag, bool rewarded) {
                                                                                recorder_->Record(
                                                                                    "bus", "RewardedAdResult",
                                                                                    {Sdk::RecordedValue::Text(tag),
                                                                                     Sdk::RecordedValue::Bool(rewarded)});
                                                                            }),
                                     false);
        EventController::AddListener(EventMessage::RewardedAdRewardReceived,
                                     EventListener<std::string>::Make(owner, "received", [this](std::string tag) {
                                         recorder_->Record("bus", "RewardedAdRewardReceived",
                                                           {Sdk::RecordedValue::Text(tag)});
                                     }),
                                     false);
    }

    // The base class is initialised first, so recorder_ exists when the fakes take it.
    std::shared_ptr<Sdk::RecordingAdMediation> ads_ = std::make_shared<Sdk::RecordingAdMediation>(recorder_);
    std::shared_ptr<Sdk::RecordingAttribution> attribution_ = std::make_shared<Sdk::RecordingAttribution>(recorder_);
    std::shared_ptr<Sdk::RecordingSocialSdk> social_ = std::make_shared<Sdk::RecordingSocialSdk>(recorder_);
};

}  // namespace Corvel::Testing
