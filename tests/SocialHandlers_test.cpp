// The fake game server's chat, clan, room, matchmaking and badge answers, driven through the
// core without a transport: each request gives the exact list of what the server sends because
// of it, so a push to the wrong connection, or one too many, shows at once.

#include "tests/peers/SocialHandlers.h"

#include "platform/runtime/Clock.h"
#include "tests/peers/GameServerCore.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace Corvel::Peers {
namespace {

using namespace std::chrono_literals;

// One message from the core, flattened for the checks: the connection it goes to, its "t" as type,
// its "errorCode" as code, and a copy of its data. A message without data gets a default
// GameValue, so a check has no pointer to test first.
struct Sent {
    int connection;
    std::string type;
    std::string code;
    GameValue data;
};

// Connections and request ids are plain counters here, and the core is called directly, so each
// Send has its whole result when it returns. Time stands still unless a test advances clock_;
// mutes and time stamps can therefore be compared as exact numbers.
class SocialHandlersTest : public ::testing::Test {
protected:
    SocialHandlersTest() { core_.SetClock(clock_); }

    // A new connection with a new account logged in on it; returns the connection.
    int Player(const std::string& name) {
        Account account = core_.CreateAccount(name);
        // Counted up before use, so the first player is on connection 1. The test for a stranger
        // takes its number from the same counter and so cannot land on a player's connection.
        const int connection = ++connections_;
        users_[connection] = account.id;
        auto out = Send(connection, "user.login",
                        GameValue::Map({{"login", account.uid}, {"auth", account.password},
                                        {"ckey", GameServerCore::DEFAULT_CLIENT_KEY}}));
        // at(0) throws if the login gives no output, where an index would read past the end of the
        // vector.
        EXPECT_EQ(out.at(0).code, "ok");
        return connection;
    }

    // Everything the server sends because of this request, in order.
    std::vector<Sent> Send(int connection, const std::string& type, GameValue data = GameValue::Map()) {
        ReceivedMessage message;
        message.connection = connection;
        // The id grows across connections too, so no two requests in a test share one. The data is
        // moved in, which spares a copy of nested records.
        message.message = GameValue::Map({{"t", type}, {"id", ++requestIds_}, {"data", std::move(data)}});
        std::vector<Sent> out;
        for (const CoreOutput& output : core_.Handle(std::move(message))) {
            const GameValue* d = output.message.Find("data");
            // The data is copied because d points into the list being looped over, which is gone
            // once the loop ends.
            out.push_back({output.connection, output.message.StringAt("t"), output.message.StringAt("errorCode"),
                           d ? *d : GameValue()});
        }
        return out;
    }
    // The code of the one reply the request gets (and nothing else).
    std::string CodeOf(int connection, const std::string& type, GameValue data = GameValue::Map()) {
        auto out = Send(connection, type, std::move(data));
        // EXPECT and not ASSERT, since ASSERT can only be used in functions that return void. It
        // also makes CodeOf a check that nothing was pushed, so a request that should reach others
        // has to go through Send.
        EXPECT_EQ(out.size(), 1u) << type;
        return out.empty() ? std::string("<nothing>") : out[0].code;
    }
    // Works for connections made by Player; at() throws for a number that was only counted up.
    std::int64_t User(int connection) { return users_.at(connection); }
    // The clan answers carry users and clans as JSON text inside a string and not as nested
    // records, for example {"id":2,"name":"Owls"}. The comparison is on text, so the order of id
    // and name counts.
    static std::string UserText(std::int64_t id, const std::string& name) {
        return GameValue::Map({{"id", id}, {"name", name}}).Text();
    }

    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    GameServerCore core_;
    std::map<int, std::int64_t> users_;
    int connections_ = 0;
    int requestIds_ = 0;
};

TEST_F(SocialHandlersTest, AChatLineIsPushedToEveryoneInItsChannelAndKeptForLast) {
    const int ann = Player("Ann"), bob = Player("Bob"), cy = Player("Cy");
    // Ann is logged in but has joined no channel yet, which is refused with its own code.
    EXPECT_EQ(CodeOf(ann, "chat.say", GameValue::Map({{"line", "early"}})), SocialHandlers::NOT_IN_CHANNEL);
    auto joined = Send(ann, "chat.join", GameValue::Map({{"channelID", 5}}));
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0].data.Text(), R"({"muteTimeLeft":0,"channelID":5,"isModerator":false})");
    Send(bob, "chat.join", GameValue::Map({{"channelID", 5}}));
    // Cy sits in another channel, so a push that ignored the channel would show as a fourth
    // message below.
    Send(cy, "chat.join", GameValue::Map({{"channelID", 6}}));

    auto said = Send(ann, "chat.say", GameValue::Map({{"line", "hello"}}));
    // The reply to Ann, then one push for each of the two in channel 5; the speaker hears her own
    // line too.
    ASSERT_EQ(said.size(), 3u);
    EXPECT_EQ(said[0].type, "chat.say");
    EXPECT_EQ(said[0].connection, ann);
    // The default of -1 tells a missing field from a real zero.
    EXPECT_EQ(said[0].data.IntAt("muteTimeLeft", -1), 0);
    // Read after the request, yet equal to the stamp in the line, because the manual clock has not
    // moved in between.
    const std::string ts = std::to_string(core_.NowSeconds());
    // info is itself JSON text, hence the escaped quotes inside the string.
    const std::string line = R"({"isSystem":false,"channelID":5,"info":"{\"name\":\"Ann\"}","line":"hello","ts":)" + ts + "}";
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(said[i].type, "chat.msg");
        EXPECT_EQ(said[i].data.Text(), line);
    }
    EXPECT_EQ(said[1].connection, ann);
    EXPECT_EQ(said[2].connection, bob);

    // The request names no channel: the server answers for the one the asker has joined. Bob gets
    // the line said in 5, while Cy in 6 gets an empty list and no error.
    auto last = Send(bob, "chat.last");
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].data.Text(), "{\"list\":[" + line + "]}");
    EXPECT_EQ(Send(cy, "chat.last")[0].data.Text(), R"({"list":[]})");

    // Ann is in a channel here, so the refusal comes from the null line alone.
    EXPECT_EQ(CodeOf(ann, "chat.say", GameValue::Map({{"line", nullptr}})), GameServerCore::INVALID_DATA);
    EXPECT_EQ(CodeOf(bob, "chat.leave"), "ok");
    EXPECT_EQ(CodeOf(bob, "chat.leave"), SocialHandlers::NOT_IN_CHANNEL);
    // Bob no longer hears the channel.
    EXPECT_EQ(Send(ann, "chat.say", GameValue::Map({{"line", "again"}})).size(), 2u);
}

TEST_F(SocialHandlersTest, AModeratorMutesAUserForSecondsOfTheServersClock) {
    const int mod = Player("Mod"), bob = Player("Bob");
    // Being a moderator belongs to the user, not to a channel: Mod mutes Bob below before joining
    // one.
    core_.Social().SetChatModerator(User(mod));
    Send(bob, "chat.join", GameValue::Map({{"channelID", 1}}));
    // Sends one mute through CodeOf, so each call also checks that the muted player is pushed
    // nothing.
    const auto mute = [&](int by, std::int64_t user, std::int64_t seconds) {
        return CodeOf(by, "chat.mute", GameValue::Map({{"userID", user}, {"time", seconds}, {"reason", "spam"}}));
    };
    EXPECT_EQ(mute(bob, User(mod), 60), SocialHandlers::NOT_MODERATOR);
    EXPECT_EQ(mute(mod, 999999, 60), "noSuchUser");
    // A negative time is refused and leaves Bob unmuted; the 60 seconds counted below come from
    // the next call.
    EXPECT_EQ(mute(mod, User(bob), -1), GameServerCore::INVALID_DATA);
    EXPECT_EQ(mute(mod, User(bob), 60), "ok");

    auto refused = Send(bob, "chat.say", GameValue::Map({{"line", "spam"}}));
    ASSERT_EQ(refused.size(), 1u);  // nobody hears it
    EXPECT_EQ(refused[0].code, SocialHandlers::MUTED);
    // A refusal still carries data: no time has passed, so the full 60 seconds are left.
    EXPECT_EQ(refused[0].data.IntAt("muteTimeLeft"), 60);
    clock_->Advance(20s);
    // 60 - 20 = 40. Joining again reports the rest of the mute and does not lift it.
    EXPECT_EQ(Send(bob, "chat.join", GameValue::Map({{"channelID", 1}}))[0].data.IntAt("muteTimeLeft"), 40);
    EXPECT_TRUE(Send(mod, "chat.join", GameValue::Map({{"channelID", 1}}))[0].data.BoolAt("isModerator"));
    // 20 + 40 = 60, so this stops exactly on the end of the mute, and Bob may already speak at
    // that second.
    clock_->Advance(40s);
    // The reply and two pushes, as Mod joined channel 1 a few lines above.
    EXPECT_EQ(Send(bob, "chat.say", GameValue::Map({{"line", "sorry"}})).size(), 3u);
}

TEST_F(SocialHandlersTest, ClanLinesReachTheMembersThatLoggedInToTheClan) {
    const int ann = Player("Ann"), bob = Player("Bob"), cy = Player("Cy"), dee = Player("Dee");
    const std::int64_t foxes = core_.Social().CreateClan("Foxes", {User(ann), User(bob), User(dee)});
    // The second clan made in this core gets id 2, which the clan.info request below relies on.
    core_.Social().CreateClan("Owls", {User(cy)});
    EXPECT_EQ(CodeOf(ann, "clan.login"), "ok");
    EXPECT_EQ(CodeOf(bob, "clan.login"), "ok");
    EXPECT_EQ(CodeOf(cy, "clan.login"), "ok");  // another clan

    auto said = Send(bob, "clan.say", GameValue::Map({{"line", "hi"}}));
    ASSERT_EQ(said.size(), 3u);  // the reply, then Ann and Bob; Dee never logged in to the clan
    EXPECT_EQ(said[0].code, "ok");
    // The same idea as a chat line but with userID in place of channelID and the keys in another
    // order; the text comparison needs exactly this one.
    const std::string line = R"({"userID":)" + std::to_string(User(bob)) + R"(,"info":"{\"name\":\"Bob\"}","line":"hi","ts":)" +
                             std::to_string(core_.NowSeconds()) + R"(,"isSystem":false})";
    EXPECT_EQ(said[1].connection, ann);
    EXPECT_EQ(said[2].connection, bob);
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(said[i].type, "clan.msg");
        EXPECT_EQ(said[i].data.Text(), line);
    }
    // Reading the last lines takes membership only: Dee gets them without a clan.login.
    EXPECT_EQ(Send(dee, "clan.last")[0].data.Text(), "{\"list\":[" + line + "]}");

    auto get = Send(dee, "clan.get");
    ASSERT_EQ(get.size(), 1u);
    EXPECT_EQ(get[0].data.Find("data")->Text(), R"({"id":)" + std::to_string(foxes) + R"(,"name":"Foxes"})");
    // The members come in the order in which CreateClan was given them.
    EXPECT_EQ(*get[0].data.Find("info"), GameValue::Array({UserText(User(ann), "Ann"), UserText(User(bob), "Bob"),
                                                           UserText(User(dee), "Dee")}));
    // Ann belongs to Foxes and asks about Owls, so clan.info is open to players outside the clan.
    auto info = Send(ann, "clan.info", GameValue::Map({{"id", 2}}));
    EXPECT_EQ(info[0].data.StringAt("info"), UserText(2, "Owls"));
    EXPECT_EQ(*info[0].data.Find("userInfos"), GameValue::Array({UserText(User(cy), "Cy")}));
    EXPECT_EQ(CodeOf(ann, "clan.info", GameValue::Map({{"id", 77}})), SocialHandlers::NO_SUCH_CLAN);

    const int loner = Player("Loner");
    for (const char* type : {"clan.login", "clan.say", "clan.last", "clan.get"}) {
        // Each request gets a valid line, so clan.say is refused for the missing clan and not for
        // its data.
        EXPECT_EQ(CodeOf(loner, type, GameValue::Map({{"line", "x"}})), SocialHandlers::NOT_IN_CLAN) << type;
    }
}

TEST_F(SocialHandlersTest, ClanSearchMatchesEveryFieldItIsGiven) {
    const int ann = Player("Ann");
    // Clans may be empty. These two get the ids 1 and 2, on which the expected results are built.
    core_.Social().CreateClan("Foxes", {});
    core_.Social().CreateClan("Owls", {});
    const auto field = [](const char* name, const char* oper, GameValue value) {
        return GameValue::Map({{"name", name}, {"oper", oper}, {"value", std::move(value)}});
    };
    const GameValue fox(UserText(1, "Foxes")), owl(UserText(2, "Owls"));
    struct Case {
        const char* name;
        GameValue fields;
        std::string code;
        GameArray results;
    };
    // Fields are joined by "and", and no field matches every clan. "o" is found in Foxes but not
    // in Owls, which has only a capital O. A value of the wrong type, such as the number 5 for a
    // name, matches nothing and is no error, while an unknown operator or field refuses the whole
    // search.
    const Case cases[] = {
        {"equal name", GameValue::Array({field("name", "=", "Owls")}), "ok", {owl}},
        {"contains, case kept", GameValue::Array({field("name", "contains", "o")}), "ok", {fox}},
        {"contains both", GameValue::Array({field("name", "contains", "s")}), "ok", {fox, owl}},
        {"every field", GameValue::Array({field("name", "contains", "s"), field("id", "=", 2)}), "ok", {owl}},
        {"no field: every clan", GameValue::Array(), "ok", {fox, owl}},
        {"a name that is no text", GameValue::Array({field("name", "=", 5)}), "ok", {}},
        {"unknown operator", GameValue::Array({field("name", "like", "F%")}), GameServerCore::INVALID_DATA, {}},
        {"unknown field", GameValue::Array({field("size", "=", 3)}), GameServerCore::INVALID_DATA, {}},
        {"a field that is no record", GameValue::Array({GameValue("name")}), GameServerCore::INVALID_DATA, {}},
        {"fields not a list", GameValue("name"), GameServerCore::INVALID_DATA, {}},
    };
    for (const auto& c : cases) {
        auto out = Send(ann, "clan.search", GameValue::Map({{"fields", c.fields}}));
        ASSERT_EQ(out.size(), 1u) << c.name;
        EXPECT_EQ(out[0].code, c.code) << c.name;
        // For a refused search only the code counts; the empty results in those rows are not
        // compared.
        if (c.code == "ok") {
            EXPECT_EQ(*out[0].data.Find("results"), GameValue(c.results)) << c.name;
        }
    }
}

TEST_F(SocialHandlersTest, AMatchStartsForTheQueuedPlayersWhoThenShareARoom) {
    const int ann = Player("Ann"), bob = Player("Bob"), cy = Player("Cy");
    EXPECT_EQ(CodeOf(ann, "matchmaking.add", GameValue::Map({{"typeID", "duel"}})), "ok");
    EXPECT_EQ(CodeOf(ann, "matchmaking.add", GameValue::Map({{"typeID", "race"}})), SocialHandlers::ALREADY_QUEUED);
    // Cy waits for another type, so Bob's request below must not pull her into the duel.
    EXPECT_EQ(CodeOf(cy, "matchmaking.add", GameValue::Map({{"typeID", "race"}})), "ok");
    // Cy is queued already, yet gets the data error: typeID is checked before the queue.
    EXPECT_EQ(CodeOf(cy, "matchmaking.add", GameValue::Map({{"typeID", nullptr}})), GameServerCore::INVALID_DATA);

    // Bob is the second for "duel", which fills a match of the default size. His reply comes
    // first, then the start for each player in the order they queued.
    auto matched = Send(bob, "matchmaking.add", GameValue::Map({{"typeID", "duel"}}));
    ASSERT_EQ(matched.size(), 3u);
    EXPECT_EQ(matched[0].connection, bob);
    EXPECT_EQ(matched[0].type, "matchmaking.add");
    // The first room made by a match is number 100, and users are listed in queue order as well.
    const std::string start = R"({"roomID":100,"users":[{"id":)" + std::to_string(User(ann)) + R"(,"name":"Ann"},{"id":)" +
                              std::to_string(User(bob)) + R"(,"name":"Bob"}]})";
    EXPECT_EQ(matched[1].connection, ann);
    EXPECT_EQ(matched[2].connection, bob);
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(matched[i].type, "matchmaking.start");
        EXPECT_EQ(matched[i].data.Text(), start);
    }
    // The matched ones left the queue; Cy leaves it by request.
    EXPECT_EQ(CodeOf(ann, "matchmaking.remove"), SocialHandlers::NOT_QUEUED);
    EXPECT_EQ(CodeOf(cy, "matchmaking.remove"), "ok");
    EXPECT_EQ(CodeOf(cy, "matchmaking.remove"), SocialHandlers::NOT_QUEUED);

    const GameValue room = GameValue::Map({{"typeID", "duel"}, {"roomID", 100}});
    // The answer to a join is the request's own data again.
    EXPECT_EQ(Send(ann, "room.join", room)[0].data, room);
    EXPECT_EQ(CodeOf(bob, "room.join", room), "ok");
    // Room 7 came from no match, so a room can be joined without one. Being of the same type but
    // another number, it must stay silent when Bob leaves.
    EXPECT_EQ(CodeOf(cy, "room.join", GameValue::Map({{"typeID", "duel"}, {"roomID", 7}})), "ok");
    EXPECT_EQ(CodeOf(ann, "matchmaking.add", GameValue::Map({{"typeID", "duel"}})), SocialHandlers::ALREADY_IN_ROOM);

    // Leaving is never answered; only who is still in that room hears it.
    auto left = Send(bob, "room.leave");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].connection, ann);
    EXPECT_EQ(left[0].type, "room.left");
    EXPECT_EQ(left[0].data.Text(), R"({"userID":)" + std::to_string(User(bob)) + "}");
    EXPECT_TRUE(core_.InRoom(ann));
    EXPECT_FALSE(core_.InRoom(bob));
    EXPECT_TRUE(Send(bob, "room.leave").empty());

    // A bigger match waits for more players.
    core_.Social().SetMatchSize(3);
    Send(bob, "matchmaking.add", GameValue::Map({{"typeID", "trio"}}));
    // Ann is the last one in room 100, so there is nobody to tell. She has to leave first, because
    // a player in a room cannot queue.
    EXPECT_EQ(Send(ann, "room.leave").size(), 0u);
    EXPECT_EQ(Send(ann, "matchmaking.add", GameValue::Map({{"typeID", "trio"}})).size(), 1u);
    const int dee = Player("Dee");
    auto trio = Send(dee, "matchmaking.add", GameValue::Map({{"typeID", "trio"}}));
    // Dee's reply and three starts.
    ASSERT_EQ(trio.size(), 4u);
    // Room numbers go on from 100, one for each match.
    EXPECT_EQ(trio[1].data.IntAt("roomID"), 101);
    EXPECT_EQ(trio[1].data.Find("users")->AsArray()->size(), 3u);
}

TEST_F(SocialHandlersTest, BadgesAreEachPlayersOwn) {
    const int ann = Player("Ann"), bob = Player("Bob");
    const GameValue badge = GameValue::Map({{"id", 3}, {"stringID", "firstWin"}, {"level", 1}, {"count", 1}, {"total", 5}});
    core_.Social().SetBadges(User(ann), {badge});
    // Find points into the vector that Send returns, which lives only to the end of this
    // statement, so the comparison has to happen in the same one.
    EXPECT_EQ(*Send(ann, "badge.get")[0].data.Find("list"), GameValue::Array({badge}));
    // A player without badges gets an empty list, not an error.
    EXPECT_EQ(*Send(bob, "badge.get")[0].data.Find("list"), GameValue::Array());
}

TEST_F(SocialHandlersTest, NothingSocialIsAnsweredBeforeALogin) {
    // A connection number that never sent a user.login.
    const int stranger = ++connections_;
    for (const char* type : {"chat.join", "clan.get", "room.join", "matchmaking.add", "badge.get"}) {
        // The data is empty each time, and room.join and matchmaking.add would need more. The
        // answer is still about the login, so that check comes before the data is looked at.
        EXPECT_EQ(CodeOf(stranger, type), GameServerCore::NOT_LOGGED_IN) << type;
    }
}

}  // namespace
}  // namespace Corvel::Peers
