#pragma once
// The set-up the analytics tests share: the remote-configuration test world with the recording
// fakes of both product-analytics services on the same Recorder, and an AnalyticCore on a fresh
// object. The product-analytics switch ("use_amplitude") is off unless a test turns it on.

#include "backend/transport/Analytics.h"
#include "game/app/testing/RemoteConfigTestSupport.h"
#include "game/services/AnalyticCore.h"
#include "platform/engine/GameObject.h"
#include "platform/sdk/BufferedAnalytics.h"
#include "platform/sdk/ProductAnalytics.h"
#include "platform/sdk/RecordingBufferedAnalytics.h"
#include "platform/sdk/RecordingProductAnalytics.h"

#include <memory>
#include <string>
#include <vector>

namespace Corvel::Testing {

class AnalyticsTest : public RemoteConfigTest {
protected:
    AnalyticsTest() {
        Sdk::ProductAnalytics::SetShared(primary_);
        Sdk::BufferedAnalytics::SetShared(secondary_);
    }
    ~AnalyticsTest() override {
        Brivo::Analytics::SetTracker(nullptr);
        Sdk::ProductAnalytics::SetShared(nullptr);
        Sdk::BufferedAnalytics::SetShared(nullptr);
    }

    // An AnalyticCore that has run its start (with the switch as the preferences hold it).
    AnalyticCore& MakeCore() {
        auto& core = world_.engine().CreateObject("AnalyticCore").AddComponent<AnalyticCore>();
        world_.RunFrame();
        return core;
    }
    AnalyticCore& MakeStartedCore() {
        world_.prefs().SetInt(AnalyticCore::USE_AMPLITUDE_KEY, 1);
        return MakeCore();
    }

    // Ends the remote configuration's initialisation with a fetch in time.
    void FetchRemoteConfig(Sdk::RemoteConfigValues::Values values = {}) {
        remote_->ScriptFetch(Fetch::Success, std::move(values), std::chrono::milliseconds(100));
        FirebaseHelper::Init(*BrivoObject::Create(), nullptr);
        AdvanceTo(world_.engine().RealtimeSinceStartup() + 3.0);
        ASSERT_TRUE(FirebaseHelper::Fetched());
    }

    std::vector<std::string> PrimaryEvents() const { return recorder_->Texts("productAnalytics", "logEvent"); }
    std::vector<std::string> SecondaryCalls() const { return recorder_->Texts("bufferedAnalytics"); }

    std::shared_ptr<Sdk::RecordingProductAnalytics> primary_ =
        std::make_shared<Sdk::RecordingProductAnalytics>(recorder_);
    std::shared_ptr<Sdk::RecordingBufferedAnalytics> secondary_ =
        std::make_shared<Sdk::RecordingBufferedAnalytics>(recorder_);
};

}  // namespace Corvel::Testing
