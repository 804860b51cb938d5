// The game API end to end: the communicator, its request client and the WebSocket transport
// against the fake game server on a loopback port, and the championship prize table from a
// loopback table host. The waits below only bound how long the loopback may take.

#include "backend/api/BrivoApi.h"
#include "backend/session/BrivoCommunicator.h"
#include "tests/EndToEndSupport.h"
#include "tests/peers/FakeGameServer.h"
#include "tests/peers/HttpHost.h"

#include <gtest/gtest.h>

#include <chrono>

namespace Corvel::Brivo {
namespace {

using namespace std::chrono_literals;

constexpr const char* VERSIONS = R"({"tables":[{"name":"ChampTour","version":2}]})";
constexpr const char* PRIZES = R"({"list":[{"id":1,"reward":1000},{"id":2,"reward":500},{"id":3,"reward":250}]})";

class GameApiTest : public Testing::EndToEndTest {
protected:
    GameApiTest() : EndToEndTest(Testing::TableHost::Served), account_(StoreAccount("player")) {}

    enum class Order { CommunicatorFirst, ApiFirst };
    // By default the app shell's order: start the communicator, then the game API. The game API
    // then finds the connection open or not, depending on how fast it opened; started first, it
    // is sure to subscribe to every opened connection. Logged in once the main thread has seen
    // the login answer.
    std::shared_ptr<BrivoCommunicator> StartLoggedIn(Order order = Order::CommunicatorFirst) {
        auto comm = BrivoCommunicator::Instance();
        logins_ = 0;
        comm->MessageReceived.Add(BrivoCommunicator::MessageReceivedEvent::Make(
            this, nullptr, [this](const std::string& type, const std::string& code, const BrivoObjectPtr&, int) {
                if (type == "user.login" && code == "ok") ++logins_;
            }));
        if (order == Order::ApiFirst) BrivoApi::Initialize();
        comm->StartCommunicator(true, Dispatcher::Main());
        if (order == Order::CommunicatorFirst) BrivoApi::Initialize();
        EXPECT_TRUE(WaitFor([&] { return logins_ > 0 && comm->LoggedIn(); }));
        return comm;
    }

    // The server glue's "attr.getAll" after a login; true once its callback ran.
    bool GetAll() {
        bool done = false;
        BrivoApi::UserAttr()->GetAll([&](const std::string&, std::shared_ptr<UserAttributes>) { done = true; });
        return WaitFor([&] { return done; });
    }

    int logins_ = 0;
    Peers::Account account_;
};

TEST_F(GameApiTest, AttributesArriveAreSetAndReadBackAfterAReconnection) {
    server_.SetAttribute(account_.id, "money", Peers::GameValue(25));
    server_.SetAttribute(account_.id, "currentLevel", Peers::GameValue(3));
    auto comm = StartLoggedIn();
    ASSERT_TRUE(GetAll());
    auto attributes = BrivoApi::UserAttr()->UserAttributes();
    EXPECT_TRUE(BrivoApi::UserAttr()->Initialized());
    EXPECT_EQ(attributes->money(), 25);
    EXPECT_EQ(attributes->currentLevel(), 3);

    attributes->currentLevel(7);
    attributes->currentLevel(7);
    ASSERT_TRUE(WaitFor([&] {
        auto level = server_.Attribute(account_.id, "currentLevel");
        return level && level->AsInt() == 7;
    }));
    Settle();
    ASSERT_EQ(server_.ReceivedOfType("attr.set").size(), 1u);
    const auto set = server_.LastOfType("attr.set");
    EXPECT_EQ(set->Data()->StringAt("key"), "currentLevel");
    EXPECT_EQ(set->Data()->Find("val")->AsInt(), 7);

    // A push from the server updates the same object.
    server_.ChangeAttributes(account_.id, {{"money", Peers::GameValue(40)}});
    ASSERT_TRUE(WaitFor([&] { return attributes->money() == 40; }));

    // The connection ends and comes back; the next login's reply overwrites the local copy.
    comm->Disconnect();
    ASSERT_TRUE(WaitFor([&] { return !comm->Connected(); }));
    attributes->SetCurrentLevel(1);  // stored only
    comm->StartCommunicator(true, Dispatcher::Main());
    ASSERT_TRUE(WaitFor([&] { return logins_ > 1 && comm->LoggedIn(); }));
    ASSERT_TRUE(GetAll());
    EXPECT_EQ(BrivoApi::UserAttr()->UserAttributes(), attributes);
    EXPECT_EQ(attributes->currentLevel(), 7);
    EXPECT_EQ(attributes->money(), 40);
}

TEST_F(GameApiTest, ThePrizeTableLoadsFromTheTableHostWhenTheConnectionOpens) {
    tableHost_->SetVersionJson("t", VERSIONS);
    tableHost_->SetTable("t", "ChampTour", 2, PRIZES);
    StartLoggedIn();
    auto tables = BrivoApi::Tables();
    ASSERT_TRUE(WaitFor([&] { return tables->Loaded() && !tables->Loading(); }));
    std::shared_ptr<const BrivoTableChampTourItem> row;
    ASSERT_TRUE(tables->ChampTour->TryGetValue(2, row));
    EXPECT_EQ(row->reward(), 500);
    EXPECT_EQ(tableHost_->RequestCount(Corvel::Test::HttpHost::TablePath("t", "ChampTour", 2)), 1u);
}

TEST_F(GameApiTest, InitializeOnAnOpenConnectionLoadsAtOnceWithoutWaitingForTheNext) {
    tableHost_->SetVersionJson("t", VERSIONS);
    tableHost_->SetTable("t", "ChampTour", 2, PRIZES);
    auto comm = BrivoCommunicator::Instance();
    comm->StartCommunicator(true, Dispatcher::Main());
    ASSERT_TRUE(WaitFor([&] { return comm->Connected(); }));
    const std::size_t handlersBefore = comm->ConnectionSucceeded.Count();
    BrivoApi::Initialize();
    EXPECT_EQ(comm->ConnectionSucceeded.Count(), handlersBefore);
    auto tables = BrivoApi::Tables();
    EXPECT_TRUE(tables->Loading());
    ASSERT_TRUE(WaitFor([&] { return tables->Loaded() && !tables->Loading(); }));
}

TEST_F(GameApiTest, AFailedTableLoadIsTriedAgainAtTheNextConnectionUntilItLoaded) {
    tableHost_->SetVersionJson("t", VERSIONS);  // the table file itself is missing at first
    // Only a game API started on a closed connection tries again at the next one.
    auto comm = StartLoggedIn(Order::ApiFirst);
    auto tables = BrivoApi::Tables();
    // The pauses between downloads pass on the world's clock.
    ASSERT_TRUE(WaitFor([&] {
        if (world_.clock().Sleepers() > 0) world_.clock().Advance(std::chrono::milliseconds(100));
        return !tables->Loading();
    }));
    EXPECT_TRUE(tables->LoadingFailed());

    const std::string path = Corvel::Test::HttpHost::TablePath("t", "ChampTour", 2);
    tableHost_->SetTable("t", "ChampTour", 2, PRIZES);
    comm->Disconnect();
    ASSERT_TRUE(WaitFor([&] { return !comm->Connected(); }));
    comm->StartCommunicator(true, Dispatcher::Main());
    // The load starts as the login goes out and may end before its answer: wait for both.
    ASSERT_TRUE(WaitFor([&] { return tables->Loaded() && !tables->Loading() && logins_ > 1 && comm->LoggedIn(); }));
    EXPECT_EQ(BrivoApi::Tables(), tables);

    const auto downloads = tableHost_->RequestCount(path);
    comm->Disconnect();
    ASSERT_TRUE(WaitFor([&] { return !comm->Connected(); }));
    comm->StartCommunicator(true, Dispatcher::Main());
    ASSERT_TRUE(WaitFor([&] { return logins_ > 2 && comm->LoggedIn(); }));
    EXPECT_FALSE(tables->Loading());
    EXPECT_EQ(tableHost_->RequestCount(path), downloads);
}

TEST_F(GameApiTest, TheLogicManagerIsAttachedOnceTheLogicTableLoadedAndMirrorsTheServersNodes) {
    tableHost_->SetVersionJson("t", R"({"tables":[{"name":"ChampTour","version":2},{"name":"Logic","version":3}]})");
    tableHost_->SetTable("t", "ChampTour", 2, PRIZES);
    tableHost_->SetTable("t", "Logic", 3, R"({"list":[{"id":1,"tags":["main"],"nodes":[{"id":7,
        "checks":[{"type":"timeout","value":90}]}]}]})");
    server_.SetLogicTrees(account_.id, {Peers::GameServerCore::LogicTree(1, 7)});
    StartLoggedIn();
    auto manager = BrivoApi::LogicManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(WaitFor([&] { return manager->GetNodeById(7) != nullptr; }));
    EXPECT_TRUE(manager->Attached());
    EXPECT_TRUE(BrivoApi::Tables()->Logic->Loaded());
    auto node = manager->GetNodeById(7);
    EXPECT_TRUE(node->isTimeout());
    EXPECT_EQ(manager->GetTaggedNode("main"), node);
    EXPECT_EQ(server_.ReceivedOfType("logic.get").size(), 1u);

    ASSERT_NE(BrivoApi::CalendarManager(), nullptr);
    EXPECT_EQ(BrivoApi::CalendarManager()->ServerTimeZone(), CalendarManager::MakeServerTimeZone());

    // The communicator's end disposes both managers with the rest of the game API.
    EndCommunicator();
    EXPECT_EQ(BrivoApi::LogicManager(), nullptr);
    EXPECT_EQ(BrivoApi::CalendarManager(), nullptr);
    EXPECT_FALSE(manager->Attached());
    EXPECT_TRUE(manager->Nodes().empty());
}

TEST_F(GameApiTest, ServerRepliesReachTheModulesCallbacks) {
    server_.SetLeaderboardScore("levelsFinished", account_.id, 12, R"({"name":"player"})");
    StartLoggedIn();

    int place = -1;
    ASSERT_TRUE(BrivoApi::Leaderboard()->Place("levelsFinished", 0, false,
                                               [&](const std::string&, const std::string&, int p, int) { place = p; }));
    int champState = -1;
    std::size_t players = 0;
    ASSERT_TRUE(BrivoApi::Action()->ChampGet(
        [&](const std::string&, int state, int, int, std::vector<ChampPlayer> rows, std::vector<BrivoApiText>) {
            champState = state;
            players = rows.size();
        }));
    bool varsDone = false;
    ASSERT_TRUE(BrivoApi::Vars()->GetAll([&](const std::string&, const std::vector<GameVariable>&) { varsDone = true; }));
    ASSERT_TRUE(WaitFor([&] { return place >= 0 && champState >= 0 && varsDone; }));
    EXPECT_EQ(place, 1);
    EXPECT_EQ(champState, 1);
    EXPECT_GE(players, 1u);
    ASSERT_TRUE(server_.LastOfType("action.run"));
    EXPECT_EQ(server_.LastOfType("action.run")->Data()->StringAt("actionID"), "champ.get");
}

TEST_F(GameApiTest, AnUnreadableReplyIsLoggedAndSkipsOnlyItsCallback) {
    server_.SetTypeHandler("leaderboard.get", [](int, std::int64_t, const Peers::GameValue&) {
        Peers::TypeReply reply;
        reply.data.Set("list", Peers::GameValue::Array({Peers::GameValue("not a row")}));
        return reply;
    });
    StartLoggedIn();
    int calls = 0;
    BrivoApi::Leaderboard()->Get("levelsFinished", 1, 80, true, false, 0, [&](auto&&...) { ++calls; });
    int placeCalls = 0;
    BrivoApi::Leaderboard()->Place("levelsFinished", 0, false, [&](auto&&...) { ++placeCalls; });
    ASSERT_TRUE(WaitFor([&] { return placeCalls == 1; }));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(world_.log().Contains("leaderboard.get Callback invokation error"));
}

}  // namespace
}  // namespace Corvel::Brivo
