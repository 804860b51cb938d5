/*
 * Exercises the core in process, without a socket: envelopes go straight into Handle and the reply
 * is read from what it returns. The state tests run two cores one after the other on a shared
 * MemoryGameState, so what the second knows of earlier players has come through the state.
 * CoreDriver numbers the requests and picks out the replies; the championship fixture adds a clock
 * moved by hand and a restart. The transport test attaches sinks, because pushes made outside a
 * request leave that way.
 */
#include "server/GameServerCore.h"

#include "platform/runtime/Clock.h"
#include "server/MemoryGameState.h"
#include "server/SocialHandlers.h"

#include <gtest/gtest.h>

namespace Corvel::Server {
namespace {

// Drives a core with envelopes as a binding would, on chosen connections.
class CoreDriver {
public:
    explicit CoreDriver(GameServerCore& core) : core_(core) {}

    // Gives the first message Handle returned for this same connection, or a nil value when there
    // is none. Closes, drops and messages to other connections are passed over, so a push to
    // another player is not taken for the reply.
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
    // Gives the user id from the reply, or 0 when the login was refused. User ids start at 1001,
    // so 0 cannot be mistaken for a player.
    std::int64_t LogIn(int connection, const std::string& uid, const std::string& password) {
        auto reply = Request(connection, "user.login",
                             GameValue::Map({{"login", uid}, {"auth", password}, {"ckey", GameServerCore::DEFAULT_CLIENT_KEY}}));
        return reply.StringAt("errorCode") == "ok" ? reply.Find("data")->IntAt("id") : 0;
    }

private:
    GameServerCore& core_;
    // Raised before use: the first request carries 1, and 0, the default id of pushes, stays free.
    std::int64_t id_ = 0;
};

TEST(GameServerCoreStateTest, ACoreStartedOnTheSameStateHasEveryPlayerAsTheyWere) {
    auto state = std::make_shared<MemoryGameState>();
    // Filled by the first core and used against the second. This copy keeps the plain password,
    // which an account read back from the state no longer has, so the later logins depend on it.
    Account account;
    {
        GameServerCore core;
        core.SetState(state);
        account = core.CreateAccount("Ann");
        CoreDriver driver(core);
        ASSERT_EQ(driver.LogIn(1, account.uid, account.password), account.id);
        EXPECT_EQ(driver.Request(1, "attr.set", GameValue::Map({{"key", "money"}, {"val", 30}})).StringAt("errorCode"), "ok");
        EXPECT_EQ(driver.Request(1, "attr.set", GameValue::Map({{"key", "avatarID"}, {"val", "cat"}})).StringAt("errorCode"), "ok");
        // The replies to these four actions are not looked at here; their effects are checked on
        // the second core: a score of 1, 70 points, a prize already taken and the new name.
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
    // The core itself adds "regTS" when it creates the account, so it comes before the two
    // attributes set by request. The order of first setting has to survive storage, and the new
    // name adds no attribute.
    ASSERT_EQ(stored->attributes.size(), 3u);
    EXPECT_EQ(stored->attributes[0].first, "regTS");
    EXPECT_EQ(stored->attributes[1], GameEntry("money", 30));
    EXPECT_EQ(stored->attributes[2], GameEntry("avatarID", "cat"));
    EXPECT_EQ(core.LeaderboardScore("levelsFinished", account.id), 1.0);
    EXPECT_EQ(core.ChampionshipPoints(account.id), 70);
    // That the prize was taken is stored along with the points; without it a restart would let a
    // player collect twice.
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
    // Both logins matter: this one shows that the issued password works, the next that it replaced
    // the old one and was not added beside it.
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
        // Made outside any request, so no reply triggers a commit: the clan must be committed by
        // the call itself, as the core is gone at the end of this block.
        clan = core.Social().CreateClan("Owls", {member.id});
    }
    GameServerCore core;
    core.SetState(state);
    CoreDriver driver(core);
    ASSERT_EQ(driver.LogIn(1, member.uid, member.password), member.id);
    ASSERT_EQ(driver.LogIn(2, outsider.uid, outsider.password), outsider.id);
    EXPECT_EQ(driver.Request(1, "clan.login", GameValue::Map()).StringAt("errorCode"), "ok");
    EXPECT_EQ(driver.Request(2, "clan.login", GameValue::Map()).StringAt("errorCode"), SocialHandlers::NOT_IN_CLAN);
    // Clan numbering goes on above the stored clans; a count begun afresh could give the new clan
    // the number of an existing one.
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

    // Two refusals, one for each of the next two requests. The login and the first "attr.set" had
    // to come before this, and the "attr.set" at the end finds the state accepting again.
    state->FailCommits(2);
    // One entry overwrites a stored value and the other adds a key, so undoing the request has to
    // bring back money 5 and also remove "coins".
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

// One bot that goes from 10 to 30 points over a round of 100 s, prizes of 500 and 100 coins.
class ChampionshipRoundsTest : public ::testing::Test {
protected:
    void SetUp() override { Start(); }
    // Builds the core in place, since it cannot be copied. The championship rules are deliberately
    // not set here: after Restart they have to come from the state.
    void Start() {
        core_.emplace();
        core_->SetClock(clock_);
        core_->SetState(state_);
        driver_.emplace(*core_);
    }
    // The driver holds a reference to the core, so it goes first. The clock, the state and the
    // connection count stay, as they would outside a stopped server.
    void Restart() {
        driver_.reset();
        core_.reset();
        Start();
    }
    // A full cycle is 150 s, 100 running and 50 for prizes, so round n starts 150 * (n - 1)
    // seconds after the first.
    static Championship Rules() {
        Championship rules;
        rules.lengthSeconds = 100;
        rules.cooldownSeconds = 50;
        rules.bots = {{7, 10, R"({"first_name":"Bot"})", 30}};
        rules.rewardsByPlace = {500, 100};
        return rules;
    }
    int Player() {
        const Account account = core_->CreateAccount();
        const int connection = ++connections_;
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_EQ(driver_->LogIn(connection, account.uid, account.password), account.id);
        return connection;
    }
    GameValue Action(int connection, GameValue data) { return driver_->Request(connection, "action.run", std::move(data)); }
    // Find points into the temporary reply; returning by value copies the data before that reply
    // is destroyed.
    GameValue Get(int connection) { return *Action(connection, GameValue::Map({{"actionID", "champ.get"}})).Find("data"); }
    GameValue Finish(int connection) { return Action(connection, GameValue::Map({{"actionID", "champ.finish"}})); }
    void Play(int connection, int points) {
        EXPECT_EQ(Action(connection, GameValue::Map({{"actionID", "game.finish"}, {"points", points}})).StringAt("errorCode"),
                  "ok");
    }
    void Advance(int seconds) { clock_->Advance(std::chrono::seconds(seconds)); }

    // Time passes only through Advance, so the tests can compare "timeLeft" exactly. Successive
    // cores share this clock.
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    std::shared_ptr<MemoryGameState> state_ = std::make_shared<MemoryGameState>();
    std::optional<GameServerCore> core_;
    std::optional<CoreDriver> driver_;
    int connections_ = 0;
};

TEST_F(ChampionshipRoundsTest, ARoundRunsEndsWithItsPrizeDueAndTheNextOneStartsOnTheClock) {
    core_->SetChampionship(Rules());
    const int ann = Player();
    const int bob = Player();  // never plays

    GameValue running = Get(ann);
    EXPECT_EQ(running.IntAt("state"), 1);
    EXPECT_EQ(running.IntAt("timeLeft"), 100);
    EXPECT_EQ(running.IntAt("place"), 2);  // behind the bot's 10
    Play(ann, 25);
    Advance(50);  // the bot has 20 now
    running = Get(ann);
    EXPECT_EQ(running.IntAt("place"), 1);
    EXPECT_EQ(running.IntAt("timeLeft"), 50);
    // Row 0 is Ann with 25, row 1 the bot: 10 + (30 - 10) * 50 / 100 = 20.
    EXPECT_EQ(running.Find("players")->AsArray()->at(1).IntAt("pts"), 20);

    Advance(50);  // the round is over; the bot ended with 30
    const GameValue due = Get(ann);
    EXPECT_EQ(due.IntAt("state"), 2);
    EXPECT_EQ(due.IntAt("place"), 2);
    EXPECT_EQ(due.IntAt("timeLeft"), 50);  // until the next round
    EXPECT_EQ(Get(bob).IntAt("state"), 3);
    EXPECT_EQ(Finish(bob).StringAt("errorCode"), GameServerCore::NOT_IN_ROUND);
    // Accepted with "ok" all the same. Had the points counted, Ann would have 125 against the
    // bot's 30 and be first below.
    Play(ann, 100);  // between rounds: counts for nothing
    EXPECT_EQ(Get(ann).IntAt("place"), 2);

    // The next round runs; the prize of the last one is still there for the taking.
    Advance(60);
    EXPECT_EQ(core_->CurrentChampionshipRound().round, 2);
    EXPECT_EQ(Get(bob).IntAt("state"), 1);
    EXPECT_EQ(Get(ann).IntAt("state"), 2);
    const GameValue prize = Finish(ann);
    ASSERT_EQ(prize.StringAt("errorCode"), "ok");
    EXPECT_EQ(prize.Find("data")->IntAt("reward"), 100);
    EXPECT_EQ(prize.Find("data")->IntAt("place"), 2);
    const GameValue next = Get(ann);
    EXPECT_EQ(next.IntAt("state"), 1);
    EXPECT_EQ(next.IntAt("timeLeft"), 90);
    // 1001 is FIRST_USER_ID, so this is Ann, the first account on this state.
    EXPECT_EQ(core_->ChampionshipPoints(1001), 0);
    Play(ann, 3);
    EXPECT_EQ(core_->ChampionshipPoints(1001), 3);
    // Taken early while the round runs, the prize is taken once.
    EXPECT_EQ(Finish(ann).StringAt("errorCode"), "ok");
    EXPECT_EQ(Get(ann).IntAt("state"), 3);
    EXPECT_EQ(Finish(ann).StringAt("errorCode"), GameServerCore::ALREADY_FINISHED);
}

TEST_F(ChampionshipRoundsTest, RoundsRulesAndReplacedVariablesOutliveARestart) {
    core_->SetChampionship(Rules());
    core_->ClearGameVariables();
    core_->SetGameVariable("champTourEnabled", 0);
    // Player() gives back only a connection, but this test needs the credentials again after the
    // restart.
    const Account ann = core_->CreateAccount();
    ASSERT_EQ(driver_->LogIn(1, ann.uid, ann.password), ann.id);
    Play(1, 40);
    Advance(160);  // into round 2, with round 1's prize due
    const ChampionshipRound round = core_->CurrentChampionshipRound();
    EXPECT_EQ(round.round, 2);

    Restart();
    const int again = 2;
    ASSERT_EQ(driver_->LogIn(again, ann.uid, ann.password), ann.id);
    EXPECT_EQ(Get(again).IntAt("state"), 2);
    // The rules, the round and its start are as they were.
    EXPECT_EQ(core_->ChampionshipSettings().lengthSeconds, 100);
    ASSERT_EQ(core_->ChampionshipSettings().bots.size(), 1u);
    EXPECT_EQ(core_->ChampionshipSettings().bots[0].finishPoints, 30);
    EXPECT_EQ(core_->ChampionshipSettings().rewardsByPlace, (std::vector<std::int64_t>{500, 100}));
    EXPECT_EQ(core_->CurrentChampionshipRound().round, round.round);
    EXPECT_EQ(core_->CurrentChampionshipRound().startTS, round.startTS);
    const GameValue vars = driver_->Request(again, "vars.getAll", GameValue::Map());
    // The exact text shows that the variables a new core starts with did not come back after being
    // cleared.
    EXPECT_EQ(vars.Find("data")->Find("data")->Text(), R"([{"key":"champTourEnabled","val":0}])");

    // Rounds nobody asked about while the server was off are skipped at once.
    Advance(150 * 10);
    EXPECT_EQ(core_->CurrentChampionshipRound().round, round.round + 10);
    EXPECT_EQ(core_->CurrentChampionshipRound().startTS, round.startTS + 1500);
    const GameValue later = Get(again);
    EXPECT_EQ(later.IntAt("state"), 2);  // round 1's prize is still due
    // For a due prize the time runs to the start of the round after it. Round 2 started long ago,
    // so nothing is left and the value stops at 0.
    EXPECT_EQ(later.IntAt("timeLeft"), 0);
    // Ann's 40 beat the bot's final 30 in round 1, hence the prize for first place.
    EXPECT_EQ(Finish(again).Find("data")->IntAt("reward"), 500);
    EXPECT_EQ(Get(again).IntAt("timeLeft"), 90);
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
    // The same user on both transports. Login replies come back from Handle and not through the
    // sinks, so both lists are still empty when the attribute changes.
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
    // Connection b + 1 was never reported closed, so the user still counts as logged in there; its
    // push is dropped for want of a sink while the first transport gets its own.
    core.ChangeAttributes(account.id, {{"money", GameValue(4)}});
    EXPECT_EQ(first.size(), 2u);
    EXPECT_EQ(second.size(), 2u);
}

}  // namespace
}  // namespace Corvel::Server
