#include "server/GameServerCore.h"

#include "server/MemoryGameState.h"
#include "server/SocialHandlers.h"

#include <gtest/gtest.h>

namespace Corvel::Server {
namespace {

// Drives a core with envelopes as a binding would, on chosen connections.
class CoreDriver {
public:
    explicit CoreDriver(GameServerCore& core) : core_(core) {}

    GameValue Request(int connection, const std::string& type, GameValue data) {
        ReceivedMessage m;
        m.connection = connection;
        m.message = GameValue::Map({{"t", type}, {"id", ++id_}, {"data", std::move(data)}});
        auto out = core_.Handle(std::move(m));
        for (auto& o : out) {
            if (o.kind == CoreOutput::Kind::Send && o.connection == connection) return o.message;
        }
        return GameValue();
    }
    std::int64_t LogIn(int connection, const std::string& uid, const std::string& password) {
        auto reply = Request(connection, "user.login",
                             GameValue::Map({{"login", uid}, {"auth", password}, {"ckey", GameServerCore::DEFAULT_CLIENT_KEY}}));
        return reply.StringAt("errorCode") == "ok" ? reply.Find("data")->IntAt("id") : 0;
    }

private:
    GameServerCore& core_;
    std::int64_t id_ = 0;
};

TEST(GameServerCoreStateTest, ACoreStartedOnTheSameStateHasEveryPlayerAsTheyWere) {
    auto state = std::make_shared<MemoryGameState>();
    Account account;
    {
        GameServerCore core;
        core.SetState(state);
        account = core.CreateAccount("Ann");
        CoreDriver driver(core);
        ASSERT_EQ(driver.LogIn(1, account.uid, account.password), account.id);
        EXPECT_EQ(driver.Request(1, "attr.set", GameValue::Map({{"key", "money"}, {"val", 30}})).StringAt("errorCode"), "ok");
        EXPECT_EQ(driver.Request(1, "attr.set", GameValue::Map({{"key", "avatarID"}, {"val", "cat"}})).StringAt("errorCode"), "ok");
        driver.Request(1, "action.run", GameValue::Map({{"actionID", "level.finished"}}));
        driver.Request(1, "action.run", GameValue::Map({{"actionID", "game.finish"}, {"points", 70}}));
        driver.Request(1, "action.run", GameValue::Map({{"actionID", "champ.finish"}}));
        driver.Request(1, "action.run", GameValue::Map({{"actionID", "user.setName"}, {"name", "Annie"}}));
        core.BindSocialLogin("fb", "fb-ann", "token", account.id);
    }
    for (const auto& row : state->Load().accounts) EXPECT_TRUE(row.password.Matches(account.password));

    GameServerCore core;
    core.SetState(state);
    CoreDriver driver(core);
    EXPECT_EQ(driver.LogIn(1, account.uid, account.password), account.id);
    EXPECT_EQ(driver.LogIn(2, account.uid, "wrong"), 0);
    const auto stored = core.FindAccount(account.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, "Annie");
    EXPECT_TRUE(stored->password.empty());  // only its hash was kept
    ASSERT_EQ(stored->attributes.size(), 3u);
    EXPECT_EQ(stored->attributes[0].first, "regTS");
    EXPECT_EQ(stored->attributes[1], GameEntry("money", 30));
    EXPECT_EQ(stored->attributes[2], GameEntry("avatarID", "cat"));
    EXPECT_EQ(core.LeaderboardScore("levelsFinished", account.id), 1.0);
    EXPECT_EQ(core.ChampionshipPoints(account.id), 70);
    EXPECT_EQ(driver.Request(1, "action.run", GameValue::Map({{"actionID", "champ.finish"}})).StringAt("errorCode"),
              GameServerCore::ALREADY_FINISHED);
    // A new player never takes an id that was given out before.
    EXPECT_GT(core.CreateAccount().id, account.id);

    // The device's password is not kept, so a reset through the social login issues a new one.
    auto reset = driver.Request(3, "auth.reset", GameValue::Map({{"provider", "fb"}, {"login", "fb-ann"}, {"auth", "token"},
                                                                 {"ckey", GameServerCore::DEFAULT_CLIENT_KEY}}));
    ASSERT_EQ(reset.StringAt("errorCode"), "ok");
    const std::string fresh = reset.Find("data")->StringAt("password");
    EXPECT_FALSE(fresh.empty());
    EXPECT_EQ(driver.LogIn(4, account.uid, fresh), account.id);
    EXPECT_EQ(driver.LogIn(5, account.uid, account.password), 0);
}

TEST(GameServerCoreStateTest, ClansOutliveTheCoreWithTheirMembers) {
    auto state = std::make_shared<MemoryGameState>();
    Account member, outsider;
    std::int64_t clan = 0;
    {
        GameServerCore core;
        core.SetState(state);
        member = core.CreateAccount();
        outsider = core.CreateAccount();
        clan = core.Social().CreateClan("Owls", {member.id});
    }
    GameServerCore core;
    core.SetState(state);
    CoreDriver driver(core);
    ASSERT_EQ(driver.LogIn(1, member.uid, member.password), member.id);
    ASSERT_EQ(driver.LogIn(2, outsider.uid, outsider.password), outsider.id);
    EXPECT_EQ(driver.Request(1, "clan.login", GameValue::Map()).StringAt("errorCode"), "ok");
    EXPECT_EQ(driver.Request(2, "clan.login", GameValue::Map()).StringAt("errorCode"), SocialHandlers::NOT_IN_CLAN);
    EXPECT_GT(core.Social().CreateClan("Larks", {outsider.id}), clan);
}

TEST(GameServerCoreStateTest, ARequestTheStateRefusesIsAnsweredAsFailedAndLeavesNothing) {
    auto state = std::make_shared<MemoryGameState>();
    GameServerCore core;
    core.SetState(state);
    const Account account = core.CreateAccount();
    CoreDriver driver(core);
    ASSERT_EQ(driver.LogIn(1, account.uid, account.password), account.id);
    ASSERT_EQ(driver.Request(1, "attr.set", GameValue::Map({{"key", "money"}, {"val", 5}})).StringAt("errorCode"), "ok");

    state->FailCommits(2);
    const GameValue refused = driver.Request(
        1, "attr.setMulti",
        GameValue::Map({{"data", GameValue::Array({GameValue::Map({{"key", "money"}, {"val", 9}}),
                                                   GameValue::Map({{"key", "coins"}, {"val", 1}})})}}));
    EXPECT_EQ(refused.StringAt("t"), "attr.setMulti");
    EXPECT_EQ(refused.StringAt("errorCode"), GameServerCore::STORE_FAILED);
    EXPECT_EQ(driver.Request(2, "auth.register", GameValue::Map({{"ckey", GameServerCore::DEFAULT_CLIENT_KEY}}))
                  .StringAt("errorCode"),
              GameServerCore::STORE_FAILED);
    EXPECT_EQ(core.Attribute(account.id, "money"), GameValue(5));
    EXPECT_FALSE(core.Attribute(account.id, "coins"));
    EXPECT_EQ(core.Accounts().size(), 1u);
    // The connection's login stands, and the next request is kept again.
    EXPECT_EQ(driver.Request(1, "attr.set", GameValue::Map({{"key", "money"}, {"val", 6}})).StringAt("errorCode"), "ok");
    EXPECT_EQ(core.Attribute(account.id, "money"), GameValue(6));
}

TEST(GameServerCoreTransportTest, EachTransportGetsTheOutputsOfItsOwnConnections) {
    GameServerCore core;
    std::vector<CoreOutput> first, second;
    const int a = core.AttachTransport([&](std::vector<CoreOutput> out) { first.insert(first.end(), out.begin(), out.end()); });
    const int b = core.AttachTransport([&](std::vector<CoreOutput> out) { second.insert(second.end(), out.begin(), out.end()); });
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, GameServerCore::CONNECTIONS_PER_TRANSPORT);
    const Account account = core.CreateAccount();
    CoreDriver driver(core);
    ASSERT_EQ(driver.LogIn(a + 1, account.uid, account.password), account.id);
    ASSERT_EQ(driver.LogIn(b + 1, account.uid, account.password), account.id);

    core.ChangeAttributes(account.id, {{"money", GameValue(3)}});
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0].connection, a + 1);
    EXPECT_EQ(second[0].connection, b + 1);
    EXPECT_EQ(second[0].message.StringAt("t"), "attr.changed");

    // Connection 0 is the most recent one's transport; a detached transport hears nothing.
    core.Push(core.MakePush("room.dead"));
    EXPECT_EQ(second.size(), 2u);
    core.DetachTransport(b);
    core.ChangeAttributes(account.id, {{"money", GameValue(4)}});
    EXPECT_EQ(first.size(), 2u);
    EXPECT_EQ(second.size(), 2u);
}

}  // namespace
}  // namespace Corvel::Server
