// The player data end to end: UserData and its saved values over the communicator, the request
// client and the WebSocket transport against the fake game server on a loopback port. The waits
// below only bound how long the loopback may take.

#include "backend/api/BrivoApi.h"
#include "backend/api/UserData.h"
#include "backend/session/BrivoAuthCommunicator.h"
#include "backend/session/BrivoCommunicator.h"
#include "backend/transport/BrivoPrefs.h"
#include "backend/session/SharedPrefs.h"
#include "platform/sdk/RecordingProductAnalytics.h"
#include "tests/EndToEndSupport.h"
#include "tests/peers/FakeGameServer.h"
#include "tests/peers/HttpHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace Corvel {
namespace {

using namespace std::chrono_literals;
using Brivo::BrivoApi;
using Brivo::BrivoCommunicator;

constexpr const char* VERSIONS = R"({"tables":[{"name":"ChampTour","version":1}]})";
constexpr const char* PRIZES = R"({"list":[{"id":1,"reward":100}]})";

class PlayerDataTest : public Brivo::Testing::EndToEndTest {
protected:
    PlayerDataTest() : EndToEndTest(Brivo::Testing::TableHost::Served), account_(StoreAccount("Bob")) {
        tableHost_->SetVersionJson("t", VERSIONS);
        tableHost_->SetTable("t", "ChampTour", 1, PRIZES);
        Sdk::ProductAnalytics::SetShared(analytics_);
    }
    ~PlayerDataTest() override {
        EndCommunicator();
        Sdk::ProductAnalytics::SetShared(nullptr);
    }

    // The app shell's order: communicator, game API, login, then "attr.getAll".
    void LogInAndFetchAttributes() {
        auto comm = BrivoCommunicator::Instance();
        comm->StartCommunicator(true, Dispatcher::Main());
        BrivoApi::Initialize();
        ASSERT_TRUE(WaitFor([&] { return comm->LoggedIn() && comm->UserName(); }));
        bool done = false;
        BrivoApi::UserAttr()->GetAll([&](const std::string&, std::shared_ptr<Brivo::UserAttributes>) { done = true; });
        ASSERT_TRUE(WaitFor([&] { return done; }));
    }
    std::optional<std::int64_t> ServerInt(const std::string& key) {
        auto value = server_.Attribute(account_.id, key);
        if (!value) return std::nullopt;
        return value->AsInt();
    }
    std::vector<std::string> NamesReceived() {
        std::vector<std::string> out;
        for (auto& message : server_.ReceivedOfType("action.run"))
            if (message.Data() && message.Data()->StringAt("actionID") == "user.setName")
                out.push_back(message.Data()->StringAt("name"));
        return out;
    }

    std::shared_ptr<Sdk::Recorder> recorder_ = std::make_shared<Sdk::Recorder>();
    std::shared_ptr<Sdk::RecordingProductAnalytics> analytics_ =
        std::make_shared<Sdk::RecordingProductAnalytics>(recorder_);
    Peers::Account account_;
};

TEST_F(PlayerDataTest, CountersStayLocalUntilTheAttributesArriveThenTheLargerOnesReachTheServer) {
    server_.SetAttribute(account_.id, "chestWinCount", Peers::GameValue(3));
    server_.SetAttribute(account_.id, "chestWinKeysCount", Peers::GameValue(6));
    server_.SetAttribute(account_.id, "wheelSpinsCount", Peers::GameValue(9));
    world_.prefs().SetInt("chestWinCount", 5);
    world_.prefs().SetInt("chestWinKeysCount", 2);
    world_.prefs().SetInt("wheelLevelsPassed", 4);
    world_.random().PushInt(2);

    // First start: nothing known of the server yet.
    UserData& data = *UserData::Instance();
    data.Refresh();
    EXPECT_EQ(data.chestWinCount(), 5);
    EXPECT_EQ(data.avatarID().GetValue(), 2);

    auto comm = BrivoCommunicator::Instance();
    comm->StartCommunicator(true, Dispatcher::Main());
    BrivoApi::Initialize();
    ASSERT_TRUE(WaitFor([&] { return comm->LoggedIn(); }));
    data.chestWinKeysCount(3);  // the level completion adds a key before the attributes arrive
    data.Refresh();
    Settle();
    EXPECT_TRUE(server_.ReceivedOfType("attr.set").empty());

    bool done = false;
    BrivoApi::UserAttr()->GetAll([&](const std::string&, std::shared_ptr<Brivo::UserAttributes>) { done = true; });
    ASSERT_TRUE(WaitFor([&] { return done; }));
    data.Refresh();
    EXPECT_EQ(data.chestWinCount(), 5);
    EXPECT_EQ(data.chestWinKeysCount(), 6);
    EXPECT_EQ(data.wheelSpinsCount().GetValue(), 9);
    EXPECT_EQ(data.wheelLevelsPassed().GetValue(), 4);
    ASSERT_TRUE(WaitFor([&] { return ServerInt("chestWinCount") == 5 && ServerInt("avatarID") == 2; }));
    EXPECT_EQ(ServerInt("chestWinKeysCount"), 6);
    EXPECT_EQ(ServerInt("wheelSpinsCount"), 9);
    EXPECT_EQ(ServerInt("wheelLevelsPassed"), 4);
    EXPECT_EQ(world_.prefs().GetInt("chestWinKeysCount"), 6);
    EXPECT_EQ(world_.prefs().GetInt("wheelSpinsCount"), 9);
    EXPECT_EQ(analytics_->Property("wheelSpinsCount"), "9");

    // A later change goes straight to the server.
    data.wheelSpinsCount().Increase();
    ASSERT_TRUE(WaitFor([&] { return ServerInt("wheelSpinsCount") == 10; }));
    Settle();
    // Each counter went up once, with its final value: the server's larger spin count was taken
    // without being sent back.
    std::vector<std::string> sets;
    for (auto& set : server_.ReceivedOfType("attr.set"))
        sets.push_back(set.Data()->StringAt("key") + "=" + std::to_string(set.Data()->Find("val")->AsInt().value_or(-1)));
    std::sort(sets.begin(), sets.end());
    EXPECT_EQ(sets, (std::vector<std::string>{"avatarID=2", "chestWinCount=5", "wheelLevelsPassed=4",
                                              "wheelSpinsCount=10"}));
}

TEST_F(PlayerDataTest, TheDefaultNameIsStoredOnceTheUserIdIsKnownAndThenWinsOverTheLoginName) {
    // A reinstalled device knows its user id before it logs in.
    SharedPrefs::SetString(BrivoPrefs::LOGIN_USER_ID(), std::to_string(account_.id));
    UserData& data = *UserData::Instance();
    const std::string generated = "User " + std::to_string(account_.id);
    EXPECT_EQ(data.GetUserName(), generated);
    EXPECT_EQ(world_.prefs().GetString("Persistant_userName"), generated);

    // Stored, it is the player's name like any other: the reconciliation keeps it and sends it.
    LogInAndFetchAttributes();
    data.Refresh();
    EXPECT_EQ(data.GetUserName(), generated);
    ASSERT_TRUE(WaitFor([&] { return server_.FindAccount(account_.id)->name == generated; }));
    Settle();
    const std::size_t before = NamesReceived().size();

    // A name the player chooses is stored and sent, and sent again at each refresh.
    data.SetUserName("Carl");
    data.SetUserName("   ");
    ASSERT_TRUE(WaitFor([&] { return server_.FindAccount(account_.id)->name == "Carl"; }));
    data.Refresh();
    ASSERT_TRUE(WaitFor([&] { return NamesReceived().size() >= before + 3; }));
    Settle();
    const auto names = NamesReceived();
    EXPECT_EQ(std::vector<std::string>(names.begin() + static_cast<std::ptrdiff_t>(before), names.end()),
              (std::vector<std::string>{"Carl", "Carl", "Carl"}));
    EXPECT_EQ(world_.prefs().GetString("Persistant_userName"), "Carl");
    EXPECT_EQ(data.GetUserName(), "Carl");
}

}  // namespace
}  // namespace Corvel
