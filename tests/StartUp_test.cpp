// The game's start-up walked step by step through its two scenes, against the fake game server on
// a loopback port: the loader and the remote configuration, the main scene's activation, consent,
// the backend connection from the configured address, the login, the attributes and the progress
// decision, pushes of progress and coins, and the reconnection after a lost connection. Waits run
// on the world's manual clock; the loopback and the configuration fake's workers in real time.

#include "apps/game/GameScenes.h"
#include "backend/session/BrivoAuthCommunicator.h"
#include "game/app/Currency.h"
#include "game/app/EventController.h"
#include "game/app/FirebaseHelper.h"
#include "game/app/Network.h"
#include "game/app/Server.h"
#include "game/app/TestLogic.h"
#include "game/app/testing/ServerTestSupport.h"
#include "game/level/LevelLoader.h"
#include "game/services/ATTInit.h"
#include "platform/sdk/RecordingRemoteConfig.h"
#include "tests/EndToEndSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace Corvel::Brivo {
namespace {

using Sdk::RecordingRemoteConfig;

class StartUpTest : public Testing::EndToEndTest {
protected:
    StartUpTest() {
        EventController::ResetForTesting();
        Sdk::RemoteConfig::SetShared(remote_);
        // The configuration the game is given: this server's address and client key.
        const auto config = BrivoObject::Create({{"client_key", Peers::GameServerCore::DEFAULT_CLIENT_KEY},
                                                 {"service_websocket", server_.Url()}});
        remote_->ScriptFetch(RecordingRemoteConfig::FetchOutcome::Success,
                             {{"brivo_config", config->ToJSONString()}, {"is_live", "true"}},
                             std::chrono::milliseconds(500));
        // A returning player on level 4: the menu stays on screen.
        world_.prefs().SetInt("currentLevel", 3);
        world_.prefs().SetInt("trueCurrentLevel", 3);
    }
    ~StartUpTest() override {
        EndCommunicator();
        Dispatcher::Main().Shutdown();
        remote_->Stop();
        Sdk::RemoteConfig::SetShared(nullptr);
    }

    // Frames of the world's step up to `seconds` of real time since the start; the fake's answers
    // that the clock allowed are let in after each.
    void AdvanceTo(double seconds) {
        while (world_.engine().RealtimeSinceStartup() < seconds - 1e-9) {
            world_.RunFrame(Seconds(std::min(world_.FrameStep().count(), seconds - world_.engine().RealtimeSinceStartup())));
            ASSERT_TRUE(WaitFor([this] { return remote_->AnswersDue() == 0; }));
        }
    }
    // The loader scene's analytics core takes the shell's reports when it wakes; this test catches
    // them in its place from then on.
    void BuildScenesCatchingReports() {
        GameScenes::Build(world_.engine());
        reports_.emplace();
    }
    double Now() { return world_.engine().RealtimeSinceStartup(); }
    bool InMainScene() { return world_.engine().ActiveScene().Name() == GameScenes::MAIN_SCENE; }
    std::string Status() {
        auto stats = FirebaseHelper::FetchStats();
        return stats ? stats->SafeGetString("status", "") : "";
    }
    std::vector<std::size_t> Subscriptions() {
        auto c = BrivoCommunicator::Instance();
        return {c->MessageReceived.Count(), c->ConnectionSucceeded.Count(), c->ConnectionFailed.Count(),
                c->LoginSucceeded.Count()};
    }
    // The typed attribute writes the server got for `key`.
    std::vector<int> Sets(const std::string& key) {
        std::vector<int> out;
        for (const auto& m : server_.ReceivedOfType("attr.set"))
            if (const auto* data = m.Data(); data && data->StringAt("key") == key)
                out.push_back(static_cast<int>(data->IntAt("val")));
        return out;
    }

    std::shared_ptr<Sdk::Recorder> recorder_ = std::make_shared<Sdk::Recorder>();
    std::shared_ptr<RecordingRemoteConfig> remote_ = std::make_shared<RecordingRemoteConfig>(recorder_, Clock::Default());
    std::optional<Corvel::Testing::CaughtReports> reports_;
};

TEST_F(StartUpTest, TheGameStartsStepByStepAndKeepsItsConnection) {
    BuildScenesCatchingReports();

    // 1. The loader: the start is counted, the configuration starts, the main scene loads held.
    AdvanceTo(0.1);
    EXPECT_EQ(world_.prefs().GetInt(TestLogic::STARTS_COUNT_KEY, 0), 1);
    EXPECT_TRUE(ATTInit::Ready) << "the consent gate is open from its creation";
    EXPECT_FALSE(InMainScene());
    EXPECT_FALSE(FirebaseHelper::Initialized());
    EXPECT_TRUE(world_.log().Contains("[GameLoaderController] scene is loaded but not activated yet"));
    EXPECT_FALSE(::Server::Instance()->ConnectionID) << "no connection before the configuration";

    // 2. The fetch answers in time: the configuration ends, and only then the main scene starts.
    AdvanceTo(0.45);
    EXPECT_FALSE(InMainScene());
    AdvanceTo(0.6);
    EXPECT_EQ(Status(), FirebaseHelper::STATUS_FETCHED_IN_TIME);
    EXPECT_TRUE(InMainScene());
    EXPECT_EQ(world_.engine().Find("GameLoader"), nullptr);
    EXPECT_NE(world_.engine().Find("Menu"), nullptr);

    // 3. Network waits for consent and configuration, then connects to the configured server:
    //    a new device account is registered and logged in, the attributes and variables asked for.
    ASSERT_TRUE(WaitFor([&] { return ::Server::Instance()->AttrebutesRecieved; }));
    EXPECT_EQ(server_.ReceivedOfType("auth.register").size(), 1u);
    const int userId = BrivoCommunicator::Instance()->Auth()->UserID();
    ASSERT_GT(userId, 0);
    EXPECT_EQ(world_.prefs().GetString("id", ""), std::to_string(userId));
    EXPECT_EQ(server_.ReceivedOfType("attr.getAll").size(), 1u);
    ASSERT_TRUE(WaitFor([&] { return server_.ReceivedOfType("vars.getAll").size() == 1; }));

    // 4. Without a Facebook login the progress decision pushes nothing.
    Settle();
    EXPECT_TRUE(Sets("currentLevel").empty());
    EXPECT_EQ(world_.prefs().GetInt("dataResolve", 0), 0);

    // 5. The play-time counter steps once per second of real time.
    const int played = TestLogic::InGameTime;
    AdvanceTo(Now() + 2.05);
    EXPECT_EQ(TestLogic::InGameTime, played + 2);

    // 6. Progress and coins reach the server through the game's one push.
    LevelLoader::Services().PushData("currentLevel", 5);
    Currency::Instance()->Add(40, "level");
    ASSERT_TRUE(WaitFor([&] { return server_.Attribute(userId, "money").has_value() && !Sets("currentLevel").empty(); }));
    EXPECT_EQ(server_.Attribute(userId, "money")->AsInt(), Currency::Instance()->Count());
    EXPECT_EQ(Sets("currentLevel"), std::vector<int>{5});

    // 7. A lost connection: the game starts again 3 s of game time later, with one set of
    //    subscriptions, into the same account.
    Settle();
    const auto subscribed = Subscriptions();
    const std::size_t logins = server_.ReceivedOfType("user.login").size();
    server_.DropConnection();
    ASSERT_TRUE(WaitFor([&] { return reports_->Count("Server disconnect") >= 1; }));
    const double lost = Now();
    AdvanceTo(lost + 2.9);
    Settle();
    EXPECT_EQ(server_.ReceivedOfType("user.login").size(), logins) << "no attempt before 3 s";
    AdvanceTo(lost + 3.1);
    ASSERT_TRUE(WaitFor([&] {
        return server_.ReceivedOfType("user.login").size() > logins && BrivoCommunicator::Instance()->LoggedIn() &&
               server_.ReceivedOfType("attr.getAll").size() >= 2;
    }));
    EXPECT_EQ(server_.LoggedInUser(), userId);
    EXPECT_EQ(server_.ReceivedOfType("auth.register").size(), 1u);
    // Once the requests of the new login are answered, the subscriptions are those of one start.
    Settle();
    EXPECT_TRUE(WaitFor([&] { return Subscriptions() == subscribed; }, std::chrono::seconds(5)))
        << "before: " << ::testing::PrintToString(subscribed) << " now: " << ::testing::PrintToString(Subscriptions());
}

TEST_F(StartUpTest, AConfigurationThatNeverAnswersStillStartsTheGameWithTheBuiltInAddress) {
    // The service never says it is ready: the configuration ends at 2 s as not started, the main
    // scene starts then, and the built-in configuration's address is used (nobody listens there
    // in this test's world: the game keeps trying, without a screen of its own).
    remote_->Stop();
    auto silent = std::make_shared<RecordingRemoteConfig>(recorder_, Clock::Default());
    silent->ScriptCheck(Sdk::DependencyStatus::Available, RecordingRemoteConfig::NEVER);
    Sdk::RemoteConfig::SetShared(silent);
    remote_ = silent;
    GameScenes::Build(world_.engine());
    AdvanceTo(1.9);
    EXPECT_FALSE(InMainScene());
    AdvanceTo(2.2);
    EXPECT_EQ(Status(), FirebaseHelper::STATUS_NOT_STARTED);
    EXPECT_TRUE(InMainScene());
    EXPECT_TRUE(server_.ReceivedOfType("user.login").empty());
}

}  // namespace
}  // namespace Corvel::Brivo
