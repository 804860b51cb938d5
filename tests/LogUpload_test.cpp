// The log upload through the whole stack: the configuration record in the form the remote
// configuration carries ("brivo_config") gives the log address and the client key, the
// communicator logged in to the fake game server gives the user, and the reporter uploads to a
// loopback host that accepts only the client key as its bearer token.

#include "backend/session/BrivoAuthCommunicator.h"
#include "backend/session/BrivoCommunicator.h"
#include "backend/session/LogReporter.h"
#include "backend/transport/BrivoConfig.h"
#include "tests/EndToEndSupport.h"
#include "tests/peers/HttpHost.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <future>

namespace Corvel::Brivo {
namespace {

constexpr const char* LOGS = "/logs";

class LogUploadTest : public Testing::EndToEndTest {
protected:
    LogUploadTest() {
        LogReporter::DestroyInstance();
        LogReporter::InitInstance();
    }
    ~LogUploadTest() override { LogReporter::DestroyInstance(); }

    // The configuration as the remote configuration's text gives it.
    void Configure(const std::string& clientKey) {
        const std::string text = R"({"client_key":")" + clientKey + R"(","server_urls":[")" + server_.Url() +
                                 R"("],"log_reporter":{"url":")" + logHost_.Url(LOGS) +
                                 R"(","enabled":true,"min_size":13312}})";
        BrivoConfig::Init(BrivoObject::FromJSONString(text), Dispatcher::Main());
    }
    // Runs frames until the upload ends; its result.
    bool Upload() {
        std::future<bool> sent = LogReporter::SendAsync();
        EXPECT_TRUE(WaitFor([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return sent.get();
    }

    Corvel::Test::HttpHost logHost_;
};

TEST_F(LogUploadTest, TheConfiguredAddressReceivesTheLogOfTheLoggedInPlayerWithTheClientKey) {
    Configure(Peers::GameServerCore::DEFAULT_CLIENT_KEY);
    auto account = StoreAccount("player");
    Corvel::Test::HttpHost::Reply ok;
    ok.body = "{}";
    logHost_.SetReply(LOGS, ok);
    logHost_.RequireBearer(LOGS, Peers::GameServerCore::DEFAULT_CLIENT_KEY);
    auto comm = BrivoCommunicator::Instance();
    comm->StartCommunicator(true, Dispatcher::Main());
    // The user id is known once the main thread has taken the login's answer.
    ASSERT_TRUE(WaitFor([&] { return comm->LoggedIn() && comm->Auth() && comm->Auth()->UserID() == account.id; }));
    EngineLog::Warning("a line to upload \"quoted\"");

    ASSERT_TRUE(Upload());
    // The login wrote lines of its own: one portion or more.
    const auto requests = logHost_.RequestsTo(LOGS);
    ASSERT_FALSE(requests.empty());
    int found = 0;
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.Header("Authorization"), std::string("Bearer ") + Peers::GameServerCore::DEFAULT_CLIENT_KEY);
        EXPECT_EQ(request.body.find(Peers::GameServerCore::DEFAULT_CLIENT_KEY), std::string::npos);
        const auto body = nlohmann::json::parse(request.body);
        EXPECT_EQ(body["userID"], account.id);
        EXPECT_EQ(body["connectionID"], 0);  // this server's connection ids are no numbers
        for (const auto& record : body["list"]) {
            if (record["msg"] == "a line to upload \"quoted\"" && record["level"] == "Warning") ++found;
        }
    }
    EXPECT_EQ(found, 1);
}

TEST_F(LogUploadTest, AnotherKeyIsRefusedByTheHostAndTheLogIsKept) {
    Configure("not-the-key");
    logHost_.SetReply(LOGS, Corvel::Test::HttpHost::Reply{});
    logHost_.RequireBearer(LOGS, Peers::GameServerCore::DEFAULT_CLIENT_KEY);
    EngineLog::Log("kept for later");
    const std::size_t before = LogReporter::Instance()->Count();

    EXPECT_FALSE(Upload());
    EXPECT_EQ(logHost_.RequestCount(LOGS), 1u);
    EXPECT_GE(LogReporter::Instance()->Count(), before);
}

}  // namespace
}  // namespace Corvel::Brivo
