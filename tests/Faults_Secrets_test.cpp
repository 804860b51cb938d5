// A whole session of the client library against the local server program, with every log and
// analytics sink captured: the device account registers and logs in, a Facebook login of the
// social stand-in is bound to it, and the player's requests run. No captured line, event, property
// or user id, nor the server program's own log, holds the account's password, the client key,
// the social token, or the values sent as "ckey", "auth" or "authInt".
// And the game program's own session with a purchase from its shop: the store receipt's signature
// goes to the analytics revenue event and into no log line, server message or file of the game's.

#include "backend/record/DebugLogger.h"
#include "backend/session/FacebookAuthProvider.h"
#include "backend/session/FacebookProvider.h"
#include "backend/transport/Analytics.h"
#include "backend/transport/BrivoPrefs.h"
#include "backend/transport/testing/RecordingTracker.h"
#include "platform/sdk/LocalTestStore.h"
#include "platform/sdk/PurchaseReceipt.h"
#include "platform/sdk/RecordingSocialSdk.h"
#include "tests/FaultSession.h"
#include "tests/GameProgramProcess.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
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


// ---- the game program's session with a purchase

class FaultsProgramSecretsTest : public Corvel::Testing::GameProgramFixture {};

TEST_F(FaultsProgramSecretsTest, AReceiptSignatureGoesToTheRevenueEventAndNowhereElse) {
    StartServerOnFreePorts();
    // Ad removal from the shop: its row's buy button (the sixth row) on the 540x960 screen.
    auto game = StartGame(R"(wait-for object Menu
wait-for log Logged in to BrivoServer
press ShopButton
wait-for popup PopupShop
frames 30
tap 407 210
wait-for log ProcessPurchase: PASS. Product: 'quimbala_disableads'
wait-for log attr.set ok {"key":"hasPaid","val":2}
quit
)");
    ASSERT_EQ(game->Wait(), 0) << game->Output();
    server_->Stop();

    // The store keeps the receipt of a bought ad removal in its own file.
    const auto data = gameData_.Path() / "data";
    const auto storeFile = data / Sdk::LocalTestStore::FILE_NAME;
    const auto store = nlohmann::json::parse(Corvel::Testing::ReadFile(storeFile), nullptr, false);
    ASSERT_TRUE(store.is_object() && store["owned"].is_array() && store["owned"].size() == 1u) << store.dump();
    const auto parts = Sdk::ReadReceipt(store["owned"][0].value("receipt", ""));
    ASSERT_TRUE(parts && parts->signature && parts->signature->size() >= 64u);
    const std::string& signature = *parts->signature;

    // The revenue event carries it (the program's analytics stand-in logs its length only).
    const std::string out = game->Output();
    EXPECT_NE(out.find("[ProductAnalytics] logEvent Revenue {productId: \"quimbala_disableads\""), std::string::npos) << out;
    EXPECT_NE(out.find("receiptSignature: \"(" + std::to_string(signature.size()) + " characters)\""), std::string::npos);
    // The game's log (every request it sent and every reply included), every file the game keeps
    // but the store's own, and the server's folder (its log and its store).
    ASSERT_NE(out.find(R"(SendRequest - {"t":"attr.set","data":{"key":"hasPaid","val":2)"), std::string::npos)
        << "the capture heard the messages to the server";
    EXPECT_EQ(out.find(signature), std::string::npos) << "the game's log holds the signature";
    for (const auto& folder : {data, serverData_.Path()})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file() || entry.path() == storeFile) continue;
            EXPECT_EQ(Corvel::Testing::ReadFile(entry.path()).find(signature), std::string::npos) << entry.path();
        }
}

}  // namespace
}  // namespace Corvel::Brivo
