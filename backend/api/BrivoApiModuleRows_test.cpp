// The chat, clan, room, matchmaking, logic and badge modules: what each operation sends, how its
// reply reaches the callback, and which pushes raise which events. One table per module.

#include "backend/api/BrivoApi.h"
#include "backend/api/testing/ApiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Corvel::Brivo {
namespace {

using Testing::ApiTest;
using Testing::Json;
using Testing::Text;
using Testing::Writer;

constexpr const char* NOT_CALLED = "<not called>";
constexpr const char* THROWS = "<throws>";

// One operation: it is sent with a writing callback, its request is compared, then it is answered
// with `code` and `reply` (nullptr: no data record) and the callback's arguments are compared
// ("<throws>": the reply cannot be read and the callback is not called).
struct RowCase {
    const char* name;
    std::function<bool(std::string& out)> send;
    const char* type;
    const char* request;
    const char* code;
    const char* reply;
    const char* expected;
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class ModuleRowTest : public ApiTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(ModuleRowTest, SendsTheRowAndReadsTheReply) {
    const RowCase& c = GetParam();
    std::string out = NOT_CALLED;
    ASSERT_TRUE(c.send(out));
    ASSERT_EQ(sender.sent.size(), 1u);
    EXPECT_EQ(sender.Last().type, c.type);
    EXPECT_EQ(sender.Last().Json(), c.request);
    const auto reply = c.reply ? Json(c.reply) : nullptr;
    if (std::string(c.expected) == THROWS) {
        EXPECT_THROW(sender.Last().Answer(c.code, reply), BrivoApiReplyError);
        EXPECT_EQ(out, NOT_CALLED);
    } else {
        sender.Last().Answer(c.code, reply);
        EXPECT_EQ(out, c.expected);
    }
}

using Chat = BrivoApiModuleChat;
using Clan = BrivoApiModuleClan;
using Room = BrivoApiModuleRoom;
using Matchmaking = BrivoApiModuleMatchmaking;
using Logic = BrivoApiModuleLogic;
using Badge = BrivoApiModuleBadge;

std::vector<RowCase> ChatCases() {
    auto chat = [] { return BrivoApi::Chat(); };
    return {
        {"Last", [=](std::string& o) { return chat()->Last(Writer<Chat::LastCallback>(o)); }, "chat.last", "{}", "ok",
         R"({"list":[{"info":"i","line":"hi","ts":5,"isSystem":true},null]})",
         R"(ok|[{"info":"i","line":"hi","ts":5,"isSystem":true},{"info":"","line":"","ts":0,"isSystem":false}])"},
        {"LastWithoutData", [=](std::string& o) { return chat()->Last(Writer<Chat::LastCallback>(o)); }, "chat.last",
         "{}", "ok", nullptr, THROWS},
        {"LastElementNotARecord", [=](std::string& o) { return chat()->Last(Writer<Chat::LastCallback>(o)); },
         "chat.last", "{}", "ok", R"({"list":["x"]})", THROWS},
        {"Leave", [=](std::string& o) { return chat()->Leave(Writer<Chat::LeaveCallback>(o)); }, "chat.leave", "{}",
         "notInChat", nullptr, "notInChat"},
        {"JoinZero", [=](std::string& o) { return chat()->Join(0, Writer<Chat::JoinCallback>(o)); }, "chat.join",
         R"({"channelID":0})", "ok", R"({"muteTimeLeft":30,"isModerator":true})", "ok|30|0|true"},
        {"SayNone", [=](std::string& o) { return chat()->Say(std::nullopt, Writer<Chat::SayCallback>(o)); },
         "chat.say", R"({"line":null})", "muted", R"({"muteTimeLeft":12})", "muted|12"},
        {"SayWithoutData", [=](std::string& o) { return chat()->Say("hi", Writer<Chat::SayCallback>(o)); },
         "chat.say", R"({"line":"hi"})", "ok", nullptr, THROWS},
        {"Mute", [=](std::string& o) { return chat()->Mute(7, 0, "spam", Writer<Chat::MuteCallback>(o)); },
         "chat.mute", R"({"userID":7,"time":0,"reason":"spam"})", "ok", "{}", "ok"},
    };
}

std::vector<RowCase> ClanCases() {
    auto clan = [] { return BrivoApi::Clan(); };
    return {
        {"Login", [=](std::string& o) { return clan()->Login(Writer<Clan::LoginCallback>(o)); }, "clan.login", "{}",
         "ok", nullptr, "ok"},
        {"Last", [=](std::string& o) { return clan()->Last(Writer<Clan::LastCallback>(o)); }, "clan.last", "{}", "ok",
         R"({"list":[{"userID":3,"line":"yo"}]})",
         R"(ok|[{"userID":3,"info":"","line":"yo","ts":0,"isSystem":false}])"},
        {"Say", [=](std::string& o) { return clan()->Say("yo", Writer<Clan::SayCallback>(o)); }, "clan.say",
         R"({"line":"yo"})", "ok", nullptr, "ok"},
        {"GetMembersAreJsonTexts", [=](std::string& o) { return clan()->Get(Writer<Clan::GetCallback>(o)); },
         "clan.get", "{}", "ok", R"({"data":{"name":"Owls"},"info":["{\"id\":4}","{\"id\":9}",null]})",
         R"(ok|{"name":"Owls"}|[{"id":4},{"id":9},{"id":0}])"},
        {"GetWithoutDataRecord", [=](std::string& o) { return clan()->Get(Writer<Clan::GetCallback>(o)); },
         "clan.get", "{}", "ok", R"({"data":"Owls","info":5})", R"(ok|{"name":""}|[])"},
        {"GetMemberNotAText", [=](std::string& o) { return clan()->Get(Writer<Clan::GetCallback>(o)); }, "clan.get",
         "{}", "ok", R"({"info":[{"id":4}]})", THROWS},
        {"GetMemberNotJson", [=](std::string& o) { return clan()->Get(Writer<Clan::GetCallback>(o)); }, "clan.get",
         "{}", "ok", R"({"info":["{id"]})", THROWS},
        {"Info", [=](std::string& o) { return clan()->Info(0, Writer<Clan::InfoCallback>(o)); }, "clan.info",
         R"({"id":0})", "ok", R"({"info":"{\"id\":12}","userInfos":["{\"id\":1}"]})", R"(ok|{"id":12}|[{"id":1}])"},
        {"InfoNotReady", [=](std::string& o) { return clan()->Info(3, Writer<Clan::InfoCallback>(o)); }, "clan.info",
         R"({"id":3})", "notReady", "{}", R"(notReady|{"id":0}|[])"},
        {"InfoNotAText", [=](std::string& o) { return clan()->Info(3, Writer<Clan::InfoCallback>(o)); }, "clan.info",
         R"({"id":3})", "ok", R"({"info":{"id":12}})", R"(ok|{"id":0}|[])"},
        {"Search",
         [=](std::string& o) {
             ClanSearchField level;
             level.name = "level";
             level.oper = ">";
             level.value = 3;
             return clan()->Search({level, ClanSearchField()}, Writer<Clan::SearchCallback>(o));
         },
         "clan.search",
         R"({"fields":[{"name":"level","oper":">","value":3},{"name":"","oper":"","value":null}]})", "ok",
         R"({"results":["{\"id\":8}"]})", R"(ok|[{"id":8}])"},
    };
}

std::vector<RowCase> RoomCases() {
    auto room = [] { return BrivoApi::Room(); };
    return {
        {"JoinNone", [=](std::string& o) { return room()->Join(std::nullopt, 0, Writer<Room::JoinCallback>(o)); },
         "room.join", R"({"typeID":null,"roomID":0})", "ok", nullptr, "ok"},
        {"LeaveNeverCallsBack", [=](std::string& o) { return room()->Leave([&o] { o = "called"; }); }, "room.leave",
         "{}", "notReady", "{}", NOT_CALLED},
        {"Broadcast", [=](std::string& o) { return room()->Broadcast("m", Writer<Room::BroadcastCallback>(o)); },
         "room.broadcast", R"({"msg":"m"})", "ok", R"({"msg":"m"})", "ok|m"},
        {"BroadcastWithoutMsg",
         [=](std::string& o) { return room()->Broadcast("m", Writer<Room::BroadcastCallback>(o)); },
         "room.broadcast", R"({"msg":"m"})", "notReady", "{}", "notReady|"},
        {"BroadcastWithoutData",
         [=](std::string& o) { return room()->Broadcast("m", Writer<Room::BroadcastCallback>(o)); },
         "room.broadcast", R"({"msg":"m"})", "ok", nullptr, THROWS},
        {"Event", [=](std::string& o) { return room()->Event("shot", Writer<Room::EventCallback>(o)); },
         "room.event", R"({"actionID":"shot"})", "ok", nullptr, "ok"},
    };
}

std::vector<RowCase> MatchmakingCases() {
    auto mm = [] { return BrivoApi::Matchmaking(); };
    return {
        {"Add", [=](std::string& o) { return mm()->Add("duel", Writer<Matchmaking::AddCallback>(o)); },
         "matchmaking.add", R"({"typeID":"duel"})", "ok", nullptr, "ok"},
        {"Remove", [=](std::string& o) { return mm()->Remove(Writer<Matchmaking::RemoveCallback>(o)); },
         "matchmaking.remove", "{}", "notInQueue", "{}", "notInQueue"},
    };
}

std::vector<RowCase> LogicCases() {
    auto logic = [] { return BrivoApi::Logic(); };
    return {
        {"GetFalse", [=](std::string& o) { return logic()->Get(false, Writer<Logic::GetCallback>(o)); }, "logic.get",
         R"({"noDump":false})", "ok",
         R"({"logic":[{"id":2,"node":{"id":7,"completion":1}},{"id":3},null]})",
         R"(ok|[{"id":2,"node":{"id":7,"completion":1,"vars":[]}},)"
         R"({"id":3,"node":{"id":0,"completion":0,"vars":null}},{"id":0,"node":null}])"},
        {"GetVars", [=](std::string& o) { return logic()->Get(true, Writer<Logic::GetCallback>(o)); }, "logic.get",
         R"({"noDump":true})", "ok", R"({"logic":[{"id":1,"node":{"vars":[{"name":"wins","value":2,"condValue":0.5}]}}]})",
         R"(ok|[{"id":1,"node":{"id":0,"completion":0,"vars":)"
         R"([{"type":"","name":"wins","value":2,"maxValue":0,"condValue":0.5}]}}])"},
        {"GetVarNotARecord", [=](std::string& o) { return logic()->Get(true, Writer<Logic::GetCallback>(o)); },
         "logic.get", R"({"noDump":true})", "ok", R"({"logic":[{"id":1,"node":{"vars":[1]}}]})", THROWS},
        {"GetWithoutData", [=](std::string& o) { return logic()->Get(true, Writer<Logic::GetCallback>(o)); },
         "logic.get", R"({"noDump":true})", "ok", nullptr, THROWS},
        {"IncVarNameOnly",
         [=](std::string& o) { return logic()->IncVar("wins", 0, 0, Writer<Logic::IncVarCallback>(o)); },
         "logic.incVar", R"({"name":"wins"})", "ok", R"({"name":"wins"})", "wins|ok"},
        {"IncVarAllFields",
         [=](std::string& o) { return logic()->IncVar("wins", 3, -1, Writer<Logic::IncVarCallback>(o)); },
         "logic.incVar", R"({"name":"wins","treeID":3,"amount":-1})", "notReady", "{}", "|notReady"},
        {"Fail", [=](std::string& o) { return logic()->Fail(0, Writer<Logic::FailCallback>(o)); }, "logic.fail",
         R"({"treeID":0})", "ok", nullptr, "ok"},
        {"Confirm", [=](std::string& o) { return logic()->Confirm(4, Writer<Logic::ConfirmCallback>(o)); },
         "logic.confirm", R"({"treeID":4})", "ok", nullptr, "ok"},
    };
}

std::vector<RowCase> BadgeCases() {
    auto get = [](std::string& o) { return BrivoApi::Badge()->Get(Writer<Badge::GetCallback>(o)); };
    return {
        {"Get", get, "badge.get", "{}", "ok", R"({"list":[{"id":1,"stringID":"b","level":2,"condValue":1.5}]})",
         R"(ok|[{"id":1,"stringID":"b","level":2,"count":0,"total":0,"condValue":1.5}])"},
        {"GetWithoutList", get, "badge.get", "{}", "ok", "{}", "ok|[]"},
    };
}

auto CaseName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Chat, ModuleRowTest, ::testing::ValuesIn(ChatCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Clan, ModuleRowTest, ::testing::ValuesIn(ClanCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Room, ModuleRowTest, ::testing::ValuesIn(RoomCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Matchmaking, ModuleRowTest, ::testing::ValuesIn(MatchmakingCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Logic, ModuleRowTest, ::testing::ValuesIn(LogicCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Badge, ModuleRowTest, ::testing::ValuesIn(BadgeCases()), CaseName);

// ---------------------------------------------------------------- pushes

// One push: `subscribe` adds a writing handler (or none) to the module's event; the push is raised
// on the communicator and the handler's arguments compared ("<throws>": it cannot be read).
struct PushCase {
    const char* name;
    std::function<void(std::string& out)> subscribe;
    const char* type;
    const char* data;  // nullptr: no data record
    const char* expected;
};

void PrintTo(const PushCase& c, std::ostream* os) { *os << c.name; }

class ModulePushTest : public ApiTest, public ::testing::WithParamInterface<PushCase> {};

TEST_P(ModulePushTest, RaisesItsEventOnceWithTheDefaults) {
    const PushCase& c = GetParam();
    std::string out = NOT_CALLED;
    if (c.subscribe) c.subscribe(out);
    const auto data = c.data ? Json(c.data) : nullptr;
    if (std::string(c.expected) == THROWS) {
        EXPECT_THROW(Push(c.type, data), BrivoApiReplyError);
        EXPECT_EQ(out, NOT_CALLED);
    } else {
        Push(c.type, data);
        EXPECT_EQ(out, c.expected);
    }
}

template <class Handler>
void Listen(Handler& event, std::string& out) {
    event.Add(Handler::Make(&out, &out, Writer<typename Handler::Fn>(out)));
}

std::vector<PushCase> PushCases() {
    auto chat = [](std::string& o) { Listen(BrivoApi::Chat()->Msg, o); };
    auto clan = [](std::string& o) { Listen(BrivoApi::Clan()->Msg, o); };
    auto left = [](std::string& o) { Listen(BrivoApi::Room()->Left, o); };
    auto dead = [](std::string& o) { Listen(BrivoApi::Room()->Dead, o); };
    auto start = [](std::string& o) { Listen(BrivoApi::Matchmaking()->Start, o); };
    auto exitNode = [](std::string& o) { Listen(BrivoApi::Logic()->ExitNode, o); };
    auto progress = [](std::string& o) { Listen(BrivoApi::Logic()->Progress, o); };
    auto exitReady = [](std::string& o) { Listen(BrivoApi::Logic()->ExitReady, o); };
    return {
        {"ChatMsg", chat, "chat.msg", R"({"isSystem":true,"channelID":2,"info":"i","line":"hi","ts":9})",
         "ok|true|2|i|hi|9"},
        {"ChatMsgDefaults", chat, "chat.msg", "{}", "ok|false|0|||0"},
        {"ChatMsgWithoutData", chat, "chat.msg", nullptr, THROWS},
        {"ChatMsgUnheard", nullptr, "chat.msg", nullptr, NOT_CALLED},
        {"ClanMsgIsNotChat", chat, "clan.msg", "{}", NOT_CALLED},
        {"ClanMsg", clan, "clan.msg", R"({"line":"yo","ts":3})", "ok|false||yo|3"},
        {"ClanMsgUnheard", nullptr, "clan.msg", nullptr, NOT_CALLED},
        {"RoomLeftWithoutUser", left, "room.left", "{}", "ok|0"},
        {"RoomLeftWithoutData", left, "room.left", nullptr, THROWS},
        {"RoomDeadWithoutData", dead, "room.dead", nullptr, "ok"},
        {"MatchStart", start, "matchmaking.start", R"({"roomID":12,"users":[{"id":1},null,{"id":2}]})",
         R"(ok|12|[{"id":1},none,{"id":2}])"},
        {"MatchStartUnheardStillReadsUsers", nullptr, "matchmaking.start", R"({"users":[1]})", THROWS},
        {"MatchStartUsersNotAList", start, "matchmaking.start", R"({"roomID":1,"users":{}})", "ok|1|[]"},
        {"ExitNode", exitNode, "logic.exitNode", R"({"id":5,"treeID":2,"name":"n","results":[{"type":"coins"},null]})",
         R"(5|2|n|[{"type":"coins"},none])"},
        {"ExitNodeUnheardWithoutData", nullptr, "logic.exitNode", nullptr, THROWS},
        {"ProgressWithoutOldValue", progress, "logic.progress", R"({"id":1,"treeID":2,"value":3,"maxValue":4})",
         "1|2|0|3|4"},
        {"ExitReady", exitReady, "logic.exitReady", R"({"id":1,"treeID":2})", "1|2"},
        {"OtherTypesIgnored", exitReady, "logic.get", R"({"id":1})", NOT_CALLED},
    };
}

INSTANTIATE_TEST_SUITE_P(Pushes, ModulePushTest, ::testing::ValuesIn(PushCases()), CaseName);

TEST_F(ApiTest, TheNewModulesDeclineWhenNoRequestCanBeMade) {
    sender.accept = false;
    int calls = 0;
    auto count = [&](auto&&...) { ++calls; };
    EXPECT_FALSE(BrivoApi::Chat()->Last(count));
    EXPECT_FALSE(BrivoApi::Clan()->Info(1, count));
    EXPECT_FALSE(BrivoApi::Room()->Join("t", 1, count));
    EXPECT_FALSE(BrivoApi::Matchmaking()->Add("t", count));
    EXPECT_FALSE(BrivoApi::Logic()->IncVar("v", 0, 0, count));
    EXPECT_FALSE(BrivoApi::Badge()->Get(count));
    EXPECT_EQ(calls, 0);
}

TEST(BrivoApiFacade, NewModulesAreNoneBeforeInitializeAndAfterDispose) {
    Testing::RecordingSender sender;
    EXPECT_FALSE(BrivoApi::Chat());
    BrivoApi::Initialize();
    EXPECT_TRUE(BrivoApi::Chat() && BrivoApi::Clan() && BrivoApi::Room() && BrivoApi::Matchmaking() &&
                BrivoApi::Logic() && BrivoApi::Badge());
    BrivoApi::Dispose();
    EXPECT_FALSE(BrivoApi::Chat() || BrivoApi::Clan() || BrivoApi::Room() || BrivoApi::Matchmaking() ||
                 BrivoApi::Logic() || BrivoApi::Badge());
    BrivoCommunicator::DestroyInstance();
}

}  // namespace
}  // namespace Corvel::Brivo
