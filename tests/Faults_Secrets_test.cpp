// A whole session of the client library against the local server program, with every log and
// analytics sink captured: the device account registers and logs in, a Facebook login of the
// social stand-in is bound to it, and the player's requests run. No captured line, event, property
// or user id, nor the server program's own log, holds the account's password, the client key,
// the social token, or the values sent as "ckey", "auth" or "authInt".

#include "backend/record/DebugLogger.h"
#include "backend/session/FacebookAuthProvider.h"
#include "backend/session/FacebookProvider.h"
#include "backend/transport/Analytics.h"
#include "backend/transport/BrivoPrefs.h"
#include "backend/transport/testing/RecordingTracker.h"
#include "platform/sdk/RecordingSocialSdk.h"
#include "tests/FaultSession.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Corvel::Brivo {
namespace {

using Corvel::Testing::FaultSession;

constexpr const char* CLIENT_KEY = "test-client-key";
constexpr const char* SOCIAL_LOGIN = "fb-3117";
constexpr const char* SOCIAL_TOKEN = "social-token-f00dcafe";

enum class Link { WebSocket, Udp };

class FaultsSecretsTest : public ::testing::TestWithParam<Link> {
protected:
    FaultsSecretsTest() {
        DebugLogger::IsEnabled = true;  // the request and reply log lines are the riskiest
        Analytics::SetTracker(tracker_, Dispatcher::Main());
        Sdk::SocialSdk::SetShared(sdk_);
    }
    ~FaultsSecretsTest() override {
        BrivoCommunicator::DestroyInstance();
        Sdk::SocialSdk::SetShared(nullptr);
        Analytics::SetTracker(nullptr, Dispatcher::Main());
    }

    // Everything the session told its sinks, as one text.
    std::string Captured() const {
        std::string all = log_.All();
        for (const auto& event : tracker_->Events()) {
            all += "\n" + event.name;
            if (event.snapshot) all += " " + event.snapshot->ToJSONString();
        }
        for (const auto& error : tracker_->Errors()) {
            all += "\n" + error.name;
            if (error.properties) all += " " + error.properties->ToJSONString();
        }
        for (const auto& call : tracker_->Calls()) all += "\n" + call.what + " " + call.first + " " + call.second;
        return all;
    }

    LogCapture log_;  // before the session, so that it hears all of it
    FaultSession session_;
    std::shared_ptr<Brivo::Testing::RecordingTracker> tracker_ = std::make_shared<Brivo::Testing::RecordingTracker>();
    std::shared_ptr<Sdk::RecordingSocialSdk> sdk_ = std::make_shared<Sdk::RecordingSocialSdk>(nullptr);
};

TEST_P(FaultsSecretsTest, NoSecretReachesALogOrAnalytics) {
    const auto serverLog = session_.DataDir() / "server.log";
    ASSERT_TRUE(session_.StartServer({}, serverLog)) << session_.Server().Output();
    session_.Configure(GetParam() == Link::Udp ? std::optional<std::uint16_t>(0) : std::nullopt);
    auto provider = BrivoAuthCommunicator::AddAuthProvider<FacebookAuthProvider>();
    ASSERT_TRUE(session_.LogIn());
    const std::string password = SharedPrefs::GetString(BrivoPrefs::AUTH_KEY());
    ASSERT_GE(password.size(), 8u);

    // The Facebook login of the stand-in, bound to the device account.
    sdk_->SetInitialized(true);
    sdk_->SetLoggedIn(Sdk::SocialAccessToken{SOCIAL_LOGIN, SOCIAL_TOKEN});
    sdk_->ScriptApi("me", Sdk::SocialApiResult{"", std::string(R"({"id":")") + SOCIAL_LOGIN + R"(","first_name":"Ann"})"});
    Social::FacebookProvider::Instance()->Init(nullptr, nullptr);
    ASSERT_TRUE(session_.WaitFor([&] { return provider->IsBindDone(); }));
    EXPECT_EQ(provider->AccountExists, true);

    // The player's own requests, so that replies and analytics of the game are in the capture.
    bool done = false;
    ASSERT_TRUE(BrivoApi::Action()->LevelFinished([&](const std::string& code, auto&&...) {
        EXPECT_EQ(code, "ok");
        done = true;
    }));
    ASSERT_TRUE(session_.WaitFor([&] { return done; }));
    BrivoCommunicator::DestroyInstance();
    EXPECT_EQ(session_.Server().Stop(SIGTERM), 0);

    const std::string captured = Captured();
    ASSERT_NE(captured.find("user.login"), std::string::npos) << "the capture heard the session";
    ASSERT_NE(captured.find("[FacebookAuthProvider] send user.bind"), std::string::npos);
    std::ifstream in(serverLog);
    const std::string server{std::istreambuf_iterator<char>(in), {}};
    for (const std::string& secret : {password, std::string(CLIENT_KEY), std::string(SOCIAL_TOKEN)}) {
        EXPECT_EQ(captured.find(secret), std::string::npos) << "the client's capture holds " << secret;
        EXPECT_EQ(server.find(secret), std::string::npos) << "the server's log holds " << secret;
    }
}

// The Facebook glue is one per process and initialises once, so each link runs in a process of its
// own (as the test command runs every test).
INSTANTIATE_TEST_SUITE_P(Links, FaultsSecretsTest, ::testing::Values(Link::WebSocket, Link::Udp),
                         [](const auto& info) { return info.param == Link::Udp ? "Udp" : "WebSocket"; });

}  // namespace
}  // namespace Corvel::Brivo
