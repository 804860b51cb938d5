/*
 * Checks the operation rows from both ends: the message type and JSON that a call sends, and the
 * callback arguments that a reply produces. The tables of cases drive the public module methods
 * against the fixture's recording sender, which keeps the requests and lets a test answer the last
 * one. Replies that cannot be read must throw before the callback. The callback shapes and the
 * drop after a module's release are tested on rows declared here, sent straight through
 * BrivoApiOperation with a module and sender made by the test.
 */
#include "backend/api/BrivoApi.h"
#include "backend/api/testing/ApiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace Corvel::Brivo {
namespace {

using Testing::ApiTest;
using Testing::Json;

// ---------------------------------------------------------------- what each operation sends

struct SendCase {
    // Also the last part of the test's name, so it must be unique within the table and made of
    // letters, digits or underscores, as GoogleTest requires.
    const char* name;
    // Deferred in a function because the table is built when the tests are registered, before a
    // fixture and its sender exist.
    std::function<bool()> send;
    const char* type;
    // Compared as exact text, so the order of the fields counts as well as their values.
    const char* json;
};

void PrintTo(const SendCase& c, std::ostream* os) { *os << c.name; }

class OperationRequestTest : public ApiTest, public ::testing::WithParamInterface<SendCase> {};

// ASSERT is used for the first two checks because the later ones read the last request, which must
// exist.
TEST_P(OperationRequestTest, SendsExactlyTheRowsFieldsInOrder) {
    const SendCase& c = GetParam();
    ASSERT_TRUE(c.send());
    ASSERT_EQ(sender.sent.size(), 1u);
    EXPECT_EQ(sender.Last().type, c.type);
    EXPECT_EQ(sender.Last().Json(), c.json);
}

// Builds the request table. The small lambdas fetch the module when a case runs, not when the
// table is built, and the cases capture them by value because they outlive this function's locals.
std::vector<SendCase> SendCases() {
    auto action = [] { return BrivoApi::Action(); };
    auto attr = [] { return BrivoApi::UserAttr(); };
    auto board = [] { return BrivoApi::Leaderboard(); };
    // The cases pair fields that are always sent with those sent when set. UserSetNameNone still
    // sends "name":null, while AttrGetOptionalLeftOut drops the none login and the 0 userID but
    // keeps the empty provider, because an empty text is not none. A 0 is kept for "points" and
    // for Inc's "val". LeaderboardPlaceAll sends entityID -4, since the field is dropped for 0
    // alone, not for negative numbers.
    return {
        {"Run", [=] { return action()->Run("champ.get", nullptr); }, "action.run", R"({"actionID":"champ.get"})"},
        {"LevelFinished", [=] { return action()->LevelFinished(nullptr); }, "action.run",
         R"({"actionID":"level.finished"})"},
        {"ChampGet", [=] { return action()->ChampGet(nullptr); }, "action.run", R"({"actionID":"champ.get"})"},
        {"ChampFinish", [=] { return action()->ChampFinish(nullptr); }, "action.run", R"({"actionID":"champ.finish"})"},
        {"UserSetName", [=] { return action()->UserSetName("Ann", nullptr); }, "action.run",
         R"({"name":"Ann","actionID":"user.setName"})"},
        {"UserSetNameNone", [=] { return action()->UserSetName(std::nullopt, nullptr); }, "action.run",
         R"({"name":null,"actionID":"user.setName"})"},
        {"GameFinishZero", [=] { return action()->GameFinish(0, nullptr); }, "action.run",
         R"({"points":0,"actionID":"game.finish"})"},
        {"AttrGetOptionalLeftOut", [=] { return attr()->Get("money", std::nullopt, "", 0, nullptr); }, "attr.get",
         R"({"key":"money","provider":""})"},
        {"AttrGetAllSet", [=] { return attr()->Get("money", "l", "fb", 7, nullptr); }, "attr.get",
         R"({"key":"money","login":"l","provider":"fb","userID":7})"},
        {"AttrSetBool", [=] { return attr()->Set("abChampTour", true, nullptr); }, "attr.set",
         R"({"key":"abChampTour","val":true})"},
        {"AttrSetInt", [=] { return attr()->Set("money", 12, nullptr); }, "attr.set", R"({"key":"money","val":12})"},
        {"AttrSetText", [=] { return attr()->Set("facebookBlob", "{}", nullptr); }, "attr.set",
         R"({"key":"facebookBlob","val":"{}"})"},
        {"AttrIncZero", [=] { return attr()->Inc("money", 0, nullptr); }, "attr.inc", R"({"key":"money","val":0})"},
        {"AttrDec", [=] { return attr()->Dec("money", 3, nullptr); }, "attr.dec", R"({"key":"money","val":3})"},
        {"AttrGetMulti",
         [=] { return attr()->GetMulti({"a", "b"}, std::nullopt, std::nullopt, "t", 0, "", nullptr); },
         "attr.getMulti", R"({"keys":["a","b"],"tag":"t","userName":""})"},
        {"AttrSetMulti",
         [=] {
             UserAttributeSetMulti entry;
             entry.key = "money";
             entry.val = 5;
             entry.action = "inc";
             // Left untouched to show what an entry's defaults look like on the wire: all three
             // keys are present, with empty texts for key and action and null for val.
             UserAttributeSetMulti blank;
             return attr()->SetMulti({entry, blank}, nullptr);
         },
         "attr.setMulti", R"({"data":[{"key":"money","val":5,"action":"inc"},{"key":"","val":null,"action":""}]})"},
        {"AttrGetAll", [=] { return attr()->GetAll(nullptr); }, "attr.getAll", "{}"},
        {"AttrGetPrivate", [=] { return attr()->GetPrivate(nullptr); }, "attr.getPrivate", "{}"},
        {"AttrGetPublicNothingSet",
         [=] { return attr()->GetPublic(std::nullopt, std::nullopt, 0, std::nullopt, nullptr); }, "attr.getPublic",
         "{}"},
        {"AttrGetPublic", [=] { return attr()->GetPublic("l", "p", 3, "n", nullptr); }, "attr.getPublic",
         R"({"login":"l","provider":"p","userID":3,"userName":"n"})"},
        {"VarsGetAll", [] { return BrivoApi::Vars()->GetAll(nullptr); }, "vars.getAll", "{}"},
        {"LeaderboardGet", [=] { return board()->Get("levelsFinished", 81, 80, true, false, 0, nullptr); },
         "leaderboard.get", R"({"boardID":"levelsFinished","minPlace":81,"limit":80,"getSelf":true})"},
        {"LeaderboardGetNoneBoard", [=] { return board()->Get(std::nullopt, 0, 0, false, true, 5, nullptr); },
         "leaderboard.get", R"({"boardID":null,"getPrev":true,"entityID":5})"},
        {"LeaderboardPlaceBoardOnly", [=] { return board()->Place("levelsFinished", 0, false, nullptr); },
         "leaderboard.place", R"({"boardID":"levelsFinished"})"},
        {"LeaderboardPlaceAll", [=] { return board()->Place("b", -4, true, nullptr); }, "leaderboard.place",
         R"({"boardID":"b","entityID":-4,"getPrev":true})"},
    };
}

INSTANTIATE_TEST_SUITE_P(Rows, OperationRequestTest, ::testing::ValuesIn(SendCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Takes one operation from each of the four modules, among them Vars, which sends through SendWith
// with its own handler while sharing the same return value.
TEST_F(ApiTest, NoRequestPossibleReturnsFalseAndNeverCallsBack) {
    sender.accept = false;
    int calls = 0;
    // The generic lambda accepts any argument list, so the same counter fits callbacks with
    // different parameters.
    EXPECT_FALSE(BrivoApi::Action()->ChampGet([&](auto&&...) { ++calls; }));
    EXPECT_FALSE(BrivoApi::UserAttr()->GetAll([&](auto&&...) { ++calls; }));
    EXPECT_FALSE(BrivoApi::Vars()->GetAll([&](auto&&...) { ++calls; }));
    EXPECT_FALSE(BrivoApi::Leaderboard()->Place("b", 0, false, [&](auto&&...) { ++calls; }));
    EXPECT_EQ(calls, 0);
}

TEST_F(ApiTest, EqualCallsSendOneRequestEach) {
    BrivoApi::Action()->GameFinish(1, nullptr);
    BrivoApi::Action()->GameFinish(1, nullptr);
    // Stops the test if a request is missing, since the next line indexes both entries.
    ASSERT_EQ(sender.sent.size(), 2u);
    // Compares the record pointers, not their contents, which are equal here.
    EXPECT_NE(sender.sent[0].data, sender.sent[1].data);  // a fresh record per request
}

// ---------------------------------------------------------------- how replies are read

using Testing::Text;
using Testing::Writer;

struct ReplyCase {
    const char* name;
    // Sends the operation with a writing callback.
    std::function<void(std::string& out)> send;
    // Passed on to the callback unchanged; codes other than "ok" are used to show that the fields
    // are read all the same.
    const char* code;
    const char* reply;  // JSON text of the data record; nullptr: no data record
    // What the Writer callback puts in out: the error code, then the reply fields in row order,
    // separated by bars.
    const char* expected;
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class OperationReplyTest : public ApiTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(OperationReplyTest, CallsBackWithTheErrorCodeFirstAndGetterDefaults) {
    const ReplyCase& c = GetParam();
    // A placeholder that matches no expected text, so a callback that never ran is visible in the
    // failure message.
    std::string out = "<not called>";
    c.send(out);
    ASSERT_EQ(sender.sent.size(), 1u);
    sender.Last().Answer(c.code, c.reply ? Json(c.reply) : nullptr);
    EXPECT_EQ(out, c.expected);
}

using Action = BrivoApiModuleAction;
using Attr = BrivoApiModuleUserAttr;
using Board = BrivoApiModuleLeaderboard;

// Builds the reply table. In ChampGetFull the null player becomes 0:0 and the player without "pts"
// becomes 9:0, while a null text stays none and is not turned into an empty one. In
// ChampGetListsNotLists the number and the record both give empty lists, yet the text "12" is
// still read as the number 12. The two WithoutData cases work because their rows have no reply
// fields, so the missing record is never looked at.
std::vector<ReplyCase> ReplyCases() {
    return {
        {"ChampGetFull",
         [](std::string& o) { BrivoApi::Action()->ChampGet(Writer<Action::ChampGetCallback>(o)); }, "ok",
         R"({"state":1,"place":2,"timeLeft":30,"players":[{"id":0,"pts":5},null,{"id":9}],"infos":["me",null]})",
         "ok|1|2|30|[0:5,0:0,9:0]|[me,<none>]"},
        {"ChampGetEmpty", [](std::string& o) { BrivoApi::Action()->ChampGet(Writer<Action::ChampGetCallback>(o)); },
         "eventLocked", "{}", "eventLocked|0|0|0|[]|[]"},
        {"ChampGetListsNotLists",
         [](std::string& o) { BrivoApi::Action()->ChampGet(Writer<Action::ChampGetCallback>(o)); }, "ok",
         R"({"players":3,"infos":{"a":1},"timeLeft":"12"})", "ok|0|0|12|[]|[]"},
        {"ChampFinishNoReward",
         [](std::string& o) { BrivoApi::Action()->ChampFinish(Writer<Action::ChampFinishCallback>(o)); }, "ok",
         R"({"place":4})", "ok|0|4"},
        {"Run", [](std::string& o) { BrivoApi::Action()->Run("x", Writer<Action::RunCallback>(o)); }, "ok",
         R"({"actionID":"x"})", "ok|x"},
        {"LevelFinishedWithoutData",
         [](std::string& o) { BrivoApi::Action()->LevelFinished(Writer<Action::LevelFinishedCallback>(o)); },
         "ok", nullptr, "ok"},
        {"GameFinishWithoutData",
         [](std::string& o) { BrivoApi::Action()->GameFinish(1, Writer<Action::GameFinishCallback>(o)); },
         "serviceOffline", nullptr, "serviceOffline"},
        {"AttrGet",
         [](std::string& o) { BrivoApi::UserAttr()->Get("money", {}, {}, 0, Writer<Attr::GetCallback>(o)); },
         "ok", R"({"key":"money","userID":"17","val":10})", "ok|money|||17|10"},
        {"AttrSetValMissing",
         [](std::string& o) { BrivoApi::UserAttr()->Set("money", 1, Writer<Attr::SetCallback>(o)); }, "ok",
         R"({"key":"money"})", "ok|money|null"},
        {"AttrGetMultiUserNameText",
         [](std::string& o) {
             // The empty braces pass none for the optional texts; the keys and the last name are
             // the arguments with content.
             BrivoApi::UserAttr()->GetMulti({"k"}, {}, {}, {}, 0, "bob", Writer<Attr::GetMultiCallback>(o));
         },
         "ok", R"({"data":[{"key":"k","val":1.5}],"userName":"bob","tag":"t"})", "ok|[k=1.5]||||t|0|0"},
        {"AttrGetPrivateNotAList",
         [](std::string& o) { BrivoApi::UserAttr()->GetPrivate(Writer<Attr::GetPrivateCallback>(o)); }, "ok",
         R"({"data":"x"})", "ok|[]"},
        {"LeaderboardGet",
         [](std::string& o) {
             // Row 4 carries nothing but its id, so its place and score read as 0 and its texts as
             // empty: 4:0:0::. The "self" record is read in the same way, which gives 4:2:0::.
             BrivoApi::Leaderboard()->Get("b", 1, 2, true, false, 0, Writer<Board::GetCallback>(o));
         },
         "ok",
         R"({"boardID":"b","list":[{"id":3,"place":1,"score":2.5,"info":"i"},{"id":4}],)"
         R"("self":{"id":4,"place":2},"timeLeft":12.5,"period":3,"startTS":100,"endTS":200})",
         "ok|b|[3:1:2.5:i:,4:0:0::]|4:2:0::|12.5|3|100|200"},
        {"LeaderboardGetSelfNotARecord",
         [](std::string& o) {
             BrivoApi::Leaderboard()->Get("b", 0, 0, false, false, 0, Writer<Board::GetCallback>(o));
         },
         "ok", R"({"self":5})", "ok||[]|0:0:0:<none>:<none>|0|0|0|0"},
        {"LeaderboardPlaceLocalError",
         [](std::string& o) { BrivoApi::Leaderboard()->Place("b", 0, false, Writer<Board::PlaceCallback>(o)); },
         "notReady", "{}", "notReady||0|0"},
    };
}

INSTANTIATE_TEST_SUITE_P(Rows, OperationReplyTest, ::testing::ValuesIn(ReplyCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- replies that cannot be read

struct BadReplyCase {
    const char* name;
    // Gets the counter that its callback should raise; the case without a callback ignores it.
    std::function<void(int& calls)> send;
    const char* reply;  // nullptr: no data record
};

void PrintTo(const BadReplyCase& c, std::ostream* os) { *os << c.name; }

// Kept apart from OperationReplyTest because the outcome is an exception and an untouched counter,
// with no text to compare.
class OperationBadReplyTest : public ApiTest, public ::testing::WithParamInterface<BadReplyCase> {};

TEST_P(OperationBadReplyTest, ThrowsToTheRequestLayerBeforeTheCallback) {
    const BadReplyCase& c = GetParam();
    int calls = 0;
    c.send(calls);
    ASSERT_EQ(sender.sent.size(), 1u);
    // The exception must leave the reply handler and reach whoever delivered the reply; the module
    // layer does not swallow it.
    EXPECT_THROW(sender.Last().Answer("ok", c.reply ? Json(c.reply) : nullptr), BrivoApiReplyError);
    EXPECT_EQ(calls, 0);
}

// Builds the table of unreadable replies. ListReplyWithoutDataNoCallback throws even with a null
// callback because Deliver builds the lists before it checks the callback. ScalarsWithoutData does
// need its callback, as fields that are not lists are read after that check. PlayerNotARecord has
// a good first element, which shows that a partly read list is not handed over.
std::vector<BadReplyCase> BadReplyCases() {
    // Makes a callback that fits any signature. It holds the counter by reference, which works
    // because the counter is a local of the test body and still exists when the reply is answered
    // there.
    auto count = [](int& calls) { return [&calls](const auto&...) { ++calls; }; };
    return {
        {"ListReplyWithoutData", [=](int& n) { BrivoApi::Action()->ChampGet(count(n)); }, nullptr},
        {"ListReplyWithoutDataNoCallback", [](int&) { BrivoApi::Action()->ChampGet(nullptr); }, nullptr},
        {"PlayerNotARecord", [=](int& n) { BrivoApi::Action()->ChampGet(count(n)); }, R"({"players":[{"id":1},2]})"},
        {"InfoNotAText", [=](int& n) { BrivoApi::Action()->ChampGet(count(n)); }, R"({"infos":["a",{"x":1}]})"},
        {"ScalarsWithoutData", [=](int& n) { BrivoApi::Action()->ChampFinish(count(n)); }, nullptr},
        {"LeaderboardRowNotARecord",
         [=](int& n) { BrivoApi::Leaderboard()->Get("b", 0, 0, false, false, 0, count(n)); }, R"({"list":["x"]})"},
        {"AttributeNotARecord", [=](int& n) { BrivoApi::UserAttr()->GetPublic({}, {}, 0, {}, count(n)); },
         R"({"data":[true]})"},
    };
}

INSTANTIATE_TEST_SUITE_P(Rows, OperationBadReplyTest, ::testing::ValuesIn(BadReplyCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The counterpart of ScalarsWithoutData: the same operation and the same missing record, but
// Deliver returns at the null callback before it requires the data.
TEST_F(ApiTest, ReplyWithoutDataIsFineWhenNothingIsRead) {
    BrivoApi::Action()->ChampFinish(nullptr);  // scalars only, no callback: nothing is read
    EXPECT_NO_THROW(sender.Last().Answer("ok", nullptr));
}

// ---------------------------------------------------------------- the other callback shapes

struct ShapeModule : std::enable_shared_from_this<ShapeModule> {};

using IncVarRow = BrivoApiOperation<"logic.incVar",
    Fields<Field::Text<"name">, Field::IntWhenSet<"treeID">, Field::IntWhenSet<"amount">>,
    Reply<From::Text<"name">>, CallbackShape::ErrorSecond>;
using LeaveRow = BrivoApiOperation<"room.leave", Fields<>, Reply<>, CallbackShape::Never>;

// Uses a local row because ErrorSecond is a template argument of the row itself. Of the arguments
// "wins", 0 and -1, treeID is left out for being 0 and amount is sent.
TEST(BrivoApiOperationShapes, ErrorSecondPutsTheFirstFieldBeforeTheCode) {
    // Plain TEST has no fixture, so the sender is made here, before anything is sent.
    Testing::RecordingSender sender;
    // The reply handler keeps a weak pointer, so this shared pointer has to live until the reply
    // has been answered.
    auto module = std::make_shared<ShapeModule>();
    std::string got;
    ASSERT_TRUE(IncVarRow::Send(std::weak_ptr<ShapeModule>(module),
                                [&](const std::string& name, const std::string& code) { got = name + "/" + code; },
                                BrivoApiText("wins"), 0, -1));
    EXPECT_EQ(sender.Last().Json(), R"({"name":"wins","amount":-1})");
    sender.Last().Answer("notReady", BrivoObject::Create());
    // The empty record makes name fall back to an empty text, so nothing stands before the slash.
    EXPECT_EQ(got, "/notReady");
}

// The request still goes out and reports true; it is the reply that is ignored. Deliver returns at
// once for this shape, so the null data does not throw either.
TEST(BrivoApiOperationShapes, NeverShapeIsNeverCalled) {
    Testing::RecordingSender sender;
    auto module = std::make_shared<ShapeModule>();
    int calls = 0;
    ASSERT_TRUE(LeaveRow::Send(std::weak_ptr<ShapeModule>(module), [&] { ++calls; }));
    sender.Last().Answer("ok", nullptr);
    EXPECT_EQ(calls, 0);
}

// Covers the weak pointer check in SendWith, which Send also goes through.
TEST(BrivoApiOperationShapes, ReplyAfterTheModuleWasReleasedIsDropped) {
    Testing::RecordingSender sender;
    auto module = std::make_shared<ShapeModule>();
    int calls = 0;
    IncVarRow::Send(std::weak_ptr<ShapeModule>(module), [&](auto&&...) { ++calls; }, BrivoApiText("x"), 1, 1);
    // Releases the last owner while the request is still open, so the handler's lock gives null
    // when the reply comes.
    module.reset();
    sender.Last().Answer("ok", nullptr);  // would throw (no data) if it were read
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace Corvel::Brivo
