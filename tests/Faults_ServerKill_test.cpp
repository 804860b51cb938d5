// The local server program killed with SIGKILL in the middle of a level and started again on the
// same data folder and ports: the communicator restores the connection by itself, the requests
// the player made while the server was gone are sent once it is back, and the server then holds
// every coin and finished level the game had, none counted twice.

#include "backend/api/BrivoApi.h"
#include "backend/api/UserAttributes.h"
#include "backend/session/BrivoCommunicator.h"
#include "tests/FaultSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <string>

namespace Corvel::Brivo {
namespace {

using namespace std::chrono_literals;
using Corvel::Testing::FaultSession;

enum class Link { WebSocket, Udp };

class FaultsServerKillTest : public ::testing::TestWithParam<Link> {
protected:
    // Sends a request; its code lands in `code` when answered.
    static bool LevelFinished(std::optional<std::string>& code) {
        return BrivoApi::Action()->LevelFinished([&code](const std::string& c, auto&&...) { code = c; });
    }
    static bool SetMoney(int coins, std::optional<std::string>& code) {
        return BrivoApi::UserAttr()->Set("money", BrivoValue(coins), [&code](const std::string& c, auto&&...) { code = c; });
    }
    // The session's own clock moves while waiting: the reconnection back-off runs on it.
    bool WaitFor(const std::function<bool()>& pred) { return session_.WaitFor(pred, FaultSession::WAIT_LIMIT, 20ms); }

    FaultSession session_;
};

TEST_P(FaultsServerKillTest, TheGameReconnectsAndNothingEarnedIsLost) {
    ASSERT_TRUE(session_.StartServer()) << session_.Server().Output();
    session_.Configure(GetParam() == Link::Udp ? std::optional<std::uint16_t>(0) : std::nullopt);
    ASSERT_TRUE(session_.LogIn());
    auto comm = BrivoCommunicator::Instance();

    // Mid-level: one level finished and its coins stored, acknowledged.
    std::optional<std::string> finished, coins;
    ASSERT_TRUE(LevelFinished(finished));
    ASSERT_TRUE(SetMoney(40, coins));
    ASSERT_TRUE(session_.WaitFor([&] { return finished && coins; }));
    ASSERT_EQ(*finished, "ok");
    ASSERT_EQ(*coins, "ok");
    const int userId = comm->Auth()->UserID();
    ASSERT_GT(userId, 0);

    session_.Server().Kill();
    ASSERT_TRUE(session_.WaitFor([&] { return !comm->Connected(); }));

    // The player plays on while the server is gone: the level ends and its coins are earned.
    std::optional<std::string> finishedOffline, coinsOffline;
    LevelFinished(finishedOffline);
    SetMoney(65, coinsOffline);

    ASSERT_TRUE(session_.RestartServerOnSamePorts()) << session_.Server().Output();
    ASSERT_TRUE(WaitFor([&] { return comm->LoggedIn() && finishedOffline && coinsOffline; }))
        << "the game did not come back to the server by itself";
    EXPECT_EQ(comm->Auth()->UserID(), userId);
    EXPECT_EQ(*finishedOffline, "ok");
    EXPECT_EQ(*coinsOffline, "ok");

    // What the server holds now.
    std::optional<int> money;
    BrivoApi::UserAttr()->GetAll([&](const std::string& code, std::shared_ptr<UserAttributes> got) {
        EXPECT_EQ(code, "ok");
        money = got ? got->money() : -1;
    });
    std::optional<float> levels;
    ASSERT_TRUE(BrivoApi::Leaderboard()->Get("levelsFinished", 1, 10, true, false, 0,
                                             [&](const std::string& code, auto&&, auto&&, auto&& self, auto&&...) {
                                                 EXPECT_EQ(code, "ok");
                                                 levels = self.score;
                                             }));
    ASSERT_TRUE(session_.WaitFor([&] { return money && levels; }));
    EXPECT_EQ(*money, 65);
    EXPECT_EQ(*levels, 2.0f);
    BrivoCommunicator::DestroyInstance();
    EXPECT_EQ(session_.Server().Stop(SIGTERM), 0);
}

INSTANTIATE_TEST_SUITE_P(Links, FaultsServerKillTest, ::testing::Values(Link::WebSocket, Link::Udp),
                         [](const auto& info) { return info.param == Link::Udp ? "Udp" : "WebSocket"; });

}  // namespace
}  // namespace Corvel::Brivo
