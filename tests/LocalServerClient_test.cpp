// The client library end to end against the local server program, started as a real process on
// free ports with a data folder of the test's own: registration, login, attributes, a leaderboard
// round and a championship round, over the WebSocket and over UDP; then the program is killed
// with SIGKILL and started again on the same folder, and the same device logs in to the same
// player with everything it had. The waits only bound how long the loopback may take.

#include "backend/api/BrivoApi.h"
#include "backend/api/ChampPlayer.h"
#include "backend/session/BrivoAuthCommunicator.h"
#include "backend/session/BrivoCommunicator.h"
#include "backend/session/SharedPrefs.h"
#include "backend/transport/BrivoClient.h"
#include "backend/transport/BrivoConfig.h"
#include "backend/transport/BrivoPrefs.h"
#include "backend/transport/ClientTransport.h"
#include "backend/transport/KcpTransport.h"
#include "platform/engine/SecretKeyStore.h"
#include "platform/engine/TempFolder.h"
#include "platform/engine/World.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Dispatcher.h"
#include "platform/runtime/EngineLog.h"
#include "tests/LocalServerClient.h"
#include "tests/LocalServerProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace Corvel::Brivo {
namespace {

using namespace std::chrono_literals;
using Testing::LocalServerProcess;
using Testing::PointClientAt;

enum class Link { WebSocket, Udp };

class LocalServerClientTest : public ::testing::TestWithParam<Link> {
protected:
    LocalServerClientTest() {
        EngineLog::SetEcho(false);
        SecretKeyStore::SetCurrent(keys_);
        // The generated content is shared: each test's folder links to it.
        std::filesystem::create_directory_symlink(CORVEL_LOCAL_SERVER_CONTENT, data_.Path() / "content");
    }
    ~LocalServerClientTest() override {
        BrivoCommunicator::DestroyInstance();
        server_.reset();
        SharedPrefs::SetStore(nullptr);
        SecretKeyStore::SetCurrent(nullptr);
    }

    // Starts the program on the test's folder and points the client at it.
    void StartServer() {
        // Without rivals the player is alone on the boards, so the places below are exact.
        server_.emplace(LocalServerProcess::FreePorts(data_.Path(), {"--rivals", "0"}));
        ASSERT_TRUE(server_->WaitStarted()) << server_->Output();
        const auto& ports = server_->Ports();
        PointClientAt(ports.ws, GetParam() == Link::Udp ? std::optional<std::string>("127.0.0.1:" + std::to_string(ports.udp))
                                                        : std::nullopt);
    }

    // The app shell's order: communicator, game API, login; then "attr.getAll".
    void LogIn() {
        auto comm = BrivoCommunicator::Instance();
        comm->StartCommunicator(true, Dispatcher::Main());
        BrivoApi::Initialize();
        ASSERT_TRUE(WaitFor([&] { return comm->LoggedIn(); }));
        ASSERT_EQ(comm->Client()->UdpClientConnected(), GetParam() == Link::Udp);
        bool done = false;
        BrivoApi::UserAttr()->GetAll([&](const std::string& code, std::shared_ptr<UserAttributes>) {
            EXPECT_EQ(code, "ok");
            done = true;
        });
        ASSERT_TRUE(WaitFor([&] { return done; }));
    }

    bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds limit = 20s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            world_.RunFrame(Seconds(0));
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    int Place() {
        int place = -1;
        EXPECT_TRUE(BrivoApi::Leaderboard()->Place("levelsFinished", 0, false,
                                                   [&](const std::string& code, const std::string&, int p, int) {
                                                       EXPECT_EQ(code, "ok");
                                                       place = p;
                                                   }));
        EXPECT_TRUE(WaitFor([&] { return place >= 0; }));
        return place;
    }
    struct Champ {
        int state = -1;
        int place = -1;
        std::size_t players = 0;
    };
    Champ ChampGet() {
        Champ champ;
        bool done = false;
        EXPECT_TRUE(BrivoApi::Action()->ChampGet([&](const std::string& code, int state, int place, int,
                                                     std::vector<ChampPlayer> players, std::vector<BrivoApiText>) {
            EXPECT_EQ(code, "ok");
            champ = {state, place, players.size()};
            done = true;
        }));
        EXPECT_TRUE(WaitFor([&] { return done; }));
        return champ;
    }
    std::string Done(const std::function<bool(std::function<void(const std::string&)>)>& send) {
        std::string result;
        bool done = false;
        EXPECT_TRUE(send([&](const std::string& code) {
            result = code;
            done = true;
        }));
        EXPECT_TRUE(WaitFor([&] { return done; }));
        return result;
    }

    World world_;
    std::shared_ptr<MemorySecretKeyStore> keys_ = std::make_shared<MemorySecretKeyStore>();
    TempFolder data_;
    std::optional<LocalServerProcess> server_;
};

TEST_P(LocalServerClientTest, APlayerKeepsEverythingAcrossAKilledServer) {
    StartServer();
    LogIn();
    auto comm = BrivoCommunicator::Instance();
    const int userId = comm->Auth()->UserID();
    ASSERT_GT(userId, 0);
    const std::string uid = SharedPrefs::GetString(BrivoPrefs::AUTH_UID());
    ASSERT_FALSE(uid.empty());

    // Attributes, set through the typed copy and read back from the server.
    auto attributes = BrivoApi::UserAttr()->UserAttributes();
    attributes->money(42);
    attributes->currentLevel(5);
    EXPECT_EQ(Done([](auto cb) {
                  return BrivoApi::UserAttr()->Set("trueLevel", BrivoValue(9),
                                                   [cb](const std::string& code, auto&&...) { cb(code); });
              }),
              "ok");

    // A leaderboard round: two finished levels put the player on the board.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Done([](auto cb) {
                      return BrivoApi::Action()->LevelFinished([cb](const std::string& code, auto&&...) { cb(code); });
                  }),
                  "ok");
    }
    EXPECT_EQ(Place(), 1);

    // A championship round: points, the table, the prize, and the round shown as taken.
    EXPECT_EQ(Done([](auto cb) {
                  return BrivoApi::Action()->GameFinish(50, [cb](const std::string& code, auto&&...) { cb(code); });
              }),
              "ok");
    const Champ running = ChampGet();
    EXPECT_EQ(running.state, 1);
    EXPECT_EQ(running.place, 1);
    EXPECT_EQ(running.players, 5u);  // the player and four bots
    int reward = -1;
    ASSERT_TRUE(BrivoApi::Action()->ChampFinish([&](const std::string& code, int r, int place) {
        EXPECT_EQ(code, "ok");
        EXPECT_EQ(place, 1);
        reward = r;
    }));
    ASSERT_TRUE(WaitFor([&] { return reward >= 0; }));
    EXPECT_EQ(reward, 1000);
    EXPECT_EQ(ChampGet().state, 3);

    // Read back before the kill: the attribute writes have been answered.
    bool readBack = false;
    BrivoApi::UserAttr()->GetAll([&](const std::string&, std::shared_ptr<UserAttributes> got) {
        EXPECT_EQ(got->money(), 42);
        EXPECT_EQ(got->currentLevel(), 5);
        readBack = true;
    });
    ASSERT_TRUE(WaitFor([&] { return readBack; }));

    // Killed without a chance to tidy up, then started again on the same folder.
    server_->Kill();
    ASSERT_TRUE(WaitFor([&] { return !comm->Connected(); }));
    BrivoCommunicator::DestroyInstance();
    StartServer();
    LogIn();
    comm = BrivoCommunicator::Instance();
    EXPECT_EQ(comm->Auth()->UserID(), userId);
    EXPECT_EQ(SharedPrefs::GetString(BrivoPrefs::AUTH_UID()), uid);
    attributes = BrivoApi::UserAttr()->UserAttributes();
    EXPECT_EQ(attributes->money(), 42);
    EXPECT_EQ(attributes->currentLevel(), 5);
    EXPECT_EQ(attributes->trueLevel(), 9);
    EXPECT_GT(attributes->regTS(), 0);
    EXPECT_EQ(Place(), 1);
    EXPECT_EQ(ChampGet().state, 3);
    EXPECT_EQ(Done([](auto cb) {
                  return BrivoApi::Action()->ChampFinish([cb](const std::string& code, auto&&...) { cb(code); });
              }),
              "alreadyFinished");
    EXPECT_EQ(server_->Stop(SIGTERM), 0);
}

INSTANTIATE_TEST_SUITE_P(Links, LocalServerClientTest, ::testing::Values(Link::WebSocket, Link::Udp),
                         [](const auto& info) { return info.param == Link::Udp ? "Udp" : "WebSocket"; });

}  // namespace
}  // namespace Corvel::Brivo
