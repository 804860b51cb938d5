// The services around the program's scenes: where each is created and when it starts, seen
// through the recording fakes of their outside services, as the two scenes come up.
#include "apps/game/GameServices.h"

#include "apps/game/GameScenes.h"
#include "game/app/EventController.h"
#include "game/services/ATTInit.h"
#include "game/services/AnalyticCore.h"
#include "game/services/BannerAd.h"
#include "game/services/InterstitialAd.h"
#include "game/services/RewardedAd.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/runtime/Dispatcher.h"
#include "platform/runtime/testing/WaitUntil.h"
#include "platform/sdk/Attribution.h"
#include "platform/sdk/LocalNotifications.h"
#include "platform/sdk/RecordingAdMediation.h"
#include "platform/sdk/RecordingRemoteConfig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Corvel;
using Sdk::Recorder;

class GameServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineLog::SetEcho(false);
        EventController::ResetForTesting();
        Sdk::RemoteConfig::SetShared(remote);
        Sdk::AdMediation::SetShared(ads);
        Sdk::Attribution::SetShared(std::make_shared<Sdk::RecordingAttribution>(recorder));
        Sdk::LocalNotifications::SetShared(std::make_shared<Sdk::RecordingLocalNotifications>(recorder));
        remote->ScriptFetch(Sdk::RecordingRemoteConfig::FetchOutcome::Success, {{"brivo_config", ""}, {"is_live", "true"}},
                            std::chrono::milliseconds(100));
        world.prefs().SetInt("currentLevel", 3);
        world.prefs().SetInt("trueCurrentLevel", 3);
    }
    void TearDown() override {
        Dispatcher::Main().Shutdown();
        remote->Stop();
        Sdk::RemoteConfig::SetShared(nullptr);
        Sdk::AdMediation::SetShared(nullptr);
        Sdk::Attribution::SetShared(nullptr);
        Sdk::LocalNotifications::SetShared(nullptr);
        ATTInit::Ready = false;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            world.RunFrame(Seconds(1.0 / 60));
            ASSERT_TRUE(Corvel::Testing::WaitUntil([this] { return remote->AnswersDue() == 0; }, std::chrono::seconds(20),
                                                   [this] { world.RunFrame(Seconds(0)); }));
        }
    }
    bool InMainScene() { return world.engine().ActiveScene().Name() == GameScenes::MAIN_SCENE; }
    // The method names of one service's recorded calls, from the `from`-th on.
    std::vector<std::string> Methods(const char* service, std::size_t from = 0) {
        std::vector<std::string> out;
        const auto calls = recorder->Calls(service);
        for (std::size_t i = from; i < calls.size(); ++i) out.push_back(calls[i].method);
        return out;
    }

    World world;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<Sdk::RecordingAdMediation> ads = std::make_shared<Sdk::RecordingAdMediation>(recorder);
    std::shared_ptr<Sdk::RecordingRemoteConfig> remote = std::make_shared<Sdk::RecordingRemoteConfig>(recorder, Clock::Default());
};

TEST_F(GameServicesTest, EachServiceIsMadeInItsSceneAndStartsOnceConsentIsSettled) {
    GameScenes::Build(world.engine());
    Frames(2);
    ASSERT_FALSE(InMainScene());
    // The loader: analytics at once; attribution once the consent gate is open (at its creation).
    AnalyticCore* analytics = AnalyticCore::Instance();
    ASSERT_NE(analytics, nullptr);
    EXPECT_EQ(Methods(Sdk::RecordingAttribution::DEFAULT_SERVICE), std::vector<std::string>{"start"});
    EXPECT_TRUE(Methods(Sdk::RecordingAdMediation::DEFAULT_SERVICE).empty()) << "the ads belong to the main scene";
    EXPECT_TRUE(Methods(Sdk::RecordingLocalNotifications::DEFAULT_SERVICE).empty());

    for (int i = 0; i < 600 && !InMainScene(); ++i) Frames(1);
    ASSERT_TRUE(InMainScene());
    Frames(3);
    // Analytics and attribution came along with their objects, and attribution did not start again.
    EXPECT_EQ(AnalyticCore::Instance(), analytics);
    EXPECT_NE(world.engine().Find("AdjustManager"), nullptr);
    EXPECT_EQ(Methods(Sdk::RecordingAttribution::DEFAULT_SERVICE).size(), 1u);

    // The ad service is started with its key; once it reports it is up: consent, then the
    // interstitial, rewarded and banner formats, in that order.
    const auto started = Methods(Sdk::RecordingAdMediation::DEFAULT_SERVICE);
    EXPECT_EQ(started, (std::vector<std::string>{"setSdkKey", "initializeSdk"}));
    ads->FireSdkInitialized();
    EXPECT_EQ(Methods(Sdk::RecordingAdMediation::DEFAULT_SERVICE, started.size()),
              (std::vector<std::string>{"setHasUserConsent", "load", "load", "createBanner", "setBannerBackgroundColor",
                                        "hideBanner"}));
    const auto loads = recorder->Texts(Sdk::RecordingAdMediation::DEFAULT_SERVICE, "load");
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_NE(loads[0].find("interstitial"), std::string::npos);
    EXPECT_NE(loads[1].find("rewarded"), std::string::npos);
    EXPECT_NE(InterstitialAd::Instance(), nullptr);
    EXPECT_TRUE(RewardedAd::Instance() && RewardedAd::Instance()->isInitialized);
    EXPECT_NE(BannerAd::Instance(), nullptr);

    // The reminders are rebuilt at start: the ten of the default table.
    const auto reminders = Methods(Sdk::RecordingLocalNotifications::DEFAULT_SERVICE);
    ASSERT_FALSE(reminders.empty());
    EXPECT_EQ(reminders.front(), "initialize");
    EXPECT_EQ(recorder->Calls(Sdk::RecordingLocalNotifications::DEFAULT_SERVICE, "schedule").size(), 10u);
}

}  // namespace
