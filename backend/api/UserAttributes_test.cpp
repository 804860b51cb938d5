/*
 * Checks the attribute table by driving it the three ways it is filled: direct assignment, pushed
 * messages and merges of a fetched list. The fixture's sender records the requests that go out, so
 * a test can compare both the stored value and the exact JSON sent. Push delivers a message as if
 * the server had sent it, and the merge cases call Update directly. Change events are checked
 * separately, because they depend on the Initialized flag, which the tests must switch on
 * themselves.
 */
#include "backend/api/UserAttributes.h"

#include "backend/api/testing/ApiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Corvel::Brivo {
namespace {

using Testing::ApiTest;
using Testing::Json;

class UserAttributesTest : public ApiTest {
protected:
    // Goes through the module on each call, so the tests act on the same instance that receives
    // the pushes and whose changes reach the recording sender.
    UserAttributes& Attributes() { return *BrivoApi::UserAttr()->UserAttributes(); }
};

TEST_F(UserAttributesTest, StartsAtTheInitialValuesOfTheTable) {
    // Pins the size of the table: adding or removing a row means changing this number too.
    EXPECT_EQ(UserAttributes::COUNT, 18u);
    EXPECT_EQ(Attributes().currentLevel(), 0);
    // Text starts as none, not as the empty text that a merge stores for a missing value.
    EXPECT_EQ(Attributes().facebookBlob(), std::nullopt);
    EXPECT_FALSE(Attributes().abChampTour());
    EXPECT_FALSE(Attributes().Initialized());
}

TEST_F(UserAttributesTest, AssigningAChangedValueSendsOneSetAndAnEqualOneNone) {
    // The property setter calls the set method with send on. 0 to 5 differs and is sent; the
    // second 5 equals the stored value and stops there. The bool pair below does the same with
    // false to true, which makes two requests in all.
    Attributes().currentLevel(5);
    Attributes().currentLevel(5);
    Attributes().abLeaderboard(true);
    Attributes().abLeaderboard(true);
    ASSERT_EQ(sender.Count("attr.set"), 2u);
    EXPECT_EQ(sender.sent[0].Json(), R"({"key":"currentLevel","val":5})");
    EXPECT_EQ(sender.sent[1].Json(), R"({"key":"abLeaderboard","val":true})");
    EXPECT_EQ(Attributes().currentLevel(), 5);
}

TEST_F(UserAttributesTest, TextComparesByContentAndNoneEqualsOnlyNone) {
    Attributes().facebookBlob(std::nullopt);  // none onto none
    EXPECT_EQ(sender.sent.size(), 0u);
    Attributes().facebookBlob("");  // the empty text differs from none
    ASSERT_EQ(sender.sent.size(), 1u);
    EXPECT_EQ(sender.Last().Json(), R"({"key":"facebookBlob","val":""})");
    // An empty string equals the stored empty text by content, so this line sends nothing. The
    // none that follows differs from it and becomes the second request, with a null value.
    Attributes().facebookBlob(std::string());
    Attributes().facebookBlob(std::nullopt);
    ASSERT_EQ(sender.sent.size(), 2u);
    EXPECT_EQ(sender.Last().Json(), R"({"key":"facebookBlob","val":null})");
}

TEST_F(UserAttributesTest, SetMethodWithAnEqualValueCallsBackAtOnceWithOk) {
    Attributes().SetMoney(7);  // send defaults to false: stored only
    EXPECT_EQ(sender.sent.size(), 0u);
    std::string got;
    // Send is on, yet the value equals the stored 7, so the callback runs inside this call and no
    // request is made.
    Attributes().SetMoney(7, true, [&](const std::string& code, const std::string& key, const BrivoValue& val) {
        got = code + "|" + key + "|" + BrivoObject::ConvertToJSONString(val);
    });
    EXPECT_EQ(got, "ok|money|7");
    EXPECT_EQ(sender.sent.size(), 0u);
}

TEST_F(UserAttributesTest, SetMethodWithSendPassesTheServerReplyToTheCallback) {
    std::string got = "<not called>";
    Attributes().SetAvatarID(3, true, [&](const std::string& code, const std::string& key, const BrivoValue&) {
        got = code + "|" + key;
    });
    ASSERT_EQ(sender.sent.size(), 1u);
    // The value is already stored at this point, but the callback waits for the reply. The code it
    // then gets is the server's, not "ok".
    EXPECT_EQ(got, "<not called>");
    sender.Last().Answer("attrReadOnly", Json(R"({"key":"avatarID"})"));
    EXPECT_EQ(got, "attrReadOnly|avatarID");
    EXPECT_EQ(Attributes().avatarID(), 3);  // a failed set changes nothing here
}

TEST_F(UserAttributesTest, ChangeWithoutSendStoresAndNeverCallsBack) {
    int calls = 0;
    // With send off there is no reply to report, so the callback is dropped even though the value
    // changed from 0 to 9. A caller must not wait for it on this path.
    Attributes().SetTrueLevel(9, false, [&](auto&&...) { ++calls; });
    EXPECT_EQ(Attributes().trueLevel(), 9);
    EXPECT_EQ(sender.sent.size(), 0u);
    EXPECT_EQ(calls, 0);
}

TEST_F(UserAttributesTest, ChangeThatCannotBeSentStaysLocal) {
    // Makes the sender refuse requests, so the change from 0 to 4 is stored without one going out.
    sender.accept = false;
    Attributes().chestWinCount(4);
    EXPECT_EQ(Attributes().chestWinCount(), 4);
    sender.accept = true;
    Attributes().chestWinCount(4);  // equal now: nothing is retried
    EXPECT_EQ(sender.sent.size(), 0u);
}

TEST_F(UserAttributesTest, ServerOwnedAttributesOnlyStore) {
    // Covers both spellings, property and set method: for a server-owned attribute each ends in a
    // plain store, even though the value changes.
    Attributes().regTS(100);
    Attributes().SetChampTourStartTS(200);
    Attributes().champTourUpdateTS(300);
    EXPECT_EQ(Attributes().regTS(), 100);
    EXPECT_EQ(Attributes().champTourStartTS(), 200);
    EXPECT_EQ(Attributes().champTourUpdateTS(), 300);
    EXPECT_EQ(sender.sent.size(), 0u);
}

TEST_F(UserAttributesTest, ByNameAccessBehavesAsTheProperty) {
    using Type = UserAttributes::Type;
    EXPECT_EQ(UserAttributes::PropertyType("wheelSpinsCount"), Type::Int);
    EXPECT_EQ(UserAttributes::PropertyType("abChampTour"), Type::Bool);
    EXPECT_EQ(UserAttributes::PropertyType("facebookBlob"), Type::Text);
    EXPECT_EQ(UserAttributes::PropertyType("Initialized"), Type::Bool);
    EXPECT_EQ(UserAttributes::PropertyType("WheelSpinsCount"), std::nullopt);  // exact case only

    EXPECT_TRUE(Attributes().TrySet<UserAttributes::Int>("wheelSpinsCount", 6));
    // Both assignments change a value from 0 to 6, but only the client-owned one adds a request,
    // hence the count of one below.
    EXPECT_TRUE(Attributes().TrySet<UserAttributes::Int>("regTS", 6));  // server-owned: stored only
    ASSERT_EQ(sender.sent.size(), 1u);
    EXPECT_EQ(sender.Last().Json(), R"({"key":"wheelSpinsCount","val":6})");

    UserAttributes::Int level = -1;
    EXPECT_TRUE(Attributes().TryGet("wheelSpinsCount", level));
    EXPECT_EQ(level, 6);
    bool flag = true;
    // The type of the output variable selects the type asked for, so a bool cannot read an int
    // attribute.
    EXPECT_FALSE(Attributes().TryGet("wheelSpinsCount", flag));  // another type
    EXPECT_FALSE(Attributes().TrySet<UserAttributes::Int>("noSuchKey", 1));
    EXPECT_FALSE(Attributes().TrySet<bool>("money", true));
    EXPECT_TRUE(Attributes().TrySet<bool>("Initialized", true));
    EXPECT_TRUE(Attributes().Initialized());
    // Still the single request from wheelSpinsCount: the rejected assignments and the Initialized
    // flag sent nothing.
    EXPECT_EQ(sender.sent.size(), 1u);
}

// ---------------------------------------------------------------- "attr.changed" pushes

TEST_F(UserAttributesTest, PushUpdatesKnownKeysWithGetterDefaultsAndSendsNothing) {
    // Starts away from the defaults, so that a reset by an entry without "val" is visible.
    Attributes().SetMoney(50);
    Attributes().SetFacebookBlob("old");
    Attributes().SetCurrentLevel(3);
    // Mixes good and bad entries: the unknown key and the bare 7 are skipped without stopping the
    // entries after them. The text "12" is read as the int 12 and the number 1 as true.
    Push("attr.changed", Json(R"({"list":[{"key":"money"},{"key":"facebookBlob"},{"key":"nope","val":1},)"
                              R"(7,{"key":"currentLevel","val":"12"},{"key":"abChampTour","val":1}]})"));
    EXPECT_EQ(Attributes().money(), 0);              // no "val"
    EXPECT_EQ(Attributes().facebookBlob(), std::nullopt);  // no "val" for text: none
    EXPECT_EQ(Attributes().currentLevel(), 12);
    EXPECT_TRUE(Attributes().abChampTour());
    EXPECT_EQ(sender.sent.size(), 0u);
}

TEST_F(UserAttributesTest, PushesOfOtherTypesOrWithoutAListChangeNothing) {
    Attributes().SetMoney(50);
    // Each push fails for a different reason: another message type, a list that is a record and
    // not an array, no list, and no data at all.
    Push("attr.set", Json(R"({"list":[{"key":"money","val":1}]})"));
    Push("attr.changed", Json(R"({"list":{"key":"money","val":1}})"));
    Push("attr.changed", Json("{}"));
    Push("attr.changed", nullptr);
    EXPECT_EQ(Attributes().money(), 50);
}

TEST_F(UserAttributesTest, PushRaisesChangeEventsOnlyWhileInitialized) {
    std::vector<std::string> events;
    Attributes().currentLevelChanged.Add(Event<int, int>::Make(this, nullptr, [&](int old, int now) {
        events.push_back(std::to_string(old) + "->" + std::to_string(now));
    }));
    Attributes().SetCurrentLevel(3);
    Push("attr.changed", Json(R"({"list":[{"key":"currentLevel","val":4}]})"));
    EXPECT_TRUE(events.empty());

    Attributes().Initialized(true);
    // Events are raised after the whole list is applied. The entries take the value from 4 to 5
    // and then to 7, so each event keeps its own old value, 4 and 5, while both report the final
    // 7.
    Push("attr.changed", Json(R"({"list":[{"key":"currentLevel","val":5},{"key":"currentLevel","val":7}]})"));
    EXPECT_EQ(events, (std::vector<std::string>{"4->7", "5->7"}));
    Push("attr.changed", Json(R"({"list":[{"key":"currentLevel","val":7}]})"));  // unchanged: no event
    EXPECT_EQ(events.size(), 2u);
}

// ---------------------------------------------------------------- "attr.getAll" merges

struct MergeCase {
    // Becomes the last part of the generated test name, so it must be unique and made of letters,
    // digits or underscores.
    const char* name;
    const char* key;
    const char* val;  // JSON text of the value; nullptr: no "val"
    // Written in the form Describe returns, where text is in single quotes so that the empty text
    // and none stay apart.
    const char* expected;
};

// GoogleTest finds this by argument lookup and shows the case name on a failure instead of the raw
// bytes of the struct.
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

// Uses WithParamInterface because the fixture already derives from the GoogleTest base class,
// which TestWithParam would bring in a second time.
class UserAttributesMergeTest : public UserAttributesTest, public ::testing::WithParamInterface<MergeCase> {};

std::string Describe(const UserAttributes::Value& value) {
    if (auto i = std::get_if<UserAttributes::Int>(&value)) return std::to_string(*i);
    if (auto b = std::get_if<UserAttributes::Bool>(&value)) return *b ? "true" : "false";
    // Only text is left once the int and bool checks have failed, so this get cannot throw.
    auto t = std::get<UserAttributes::Text>(value);
    return t ? "'" + *t + "'" : "none";
}

TEST_P(UserAttributesMergeTest, ConvertsToTheAttributesType) {
    const MergeCase& c = GetParam();
    // Start away from the defaults, so that a default stored by the merge shows.
    Attributes().SetMoney(99);
    Attributes().SetAbChampTour(true);
    Attributes().SetFacebookBlob("start");
    // The value is pasted in as raw JSON, so a case must supply its own quotes for text. A null
    // pointer leaves "val" out, giving {"key":"money"}.
    std::string entry = std::string(R"({"key":")") + c.key + "\"" + (c.val ? std::string(",\"val\":") + c.val : "") + "}";
    UserAttribute attribute(Json(entry));
    Attributes().Update({attribute});
    const auto* info = UserAttributes::Find(c.key);
    ASSERT_NE(info, nullptr);
    // Find returns a pointer into the table, and the enum is generated from the same rows, so the
    // distance from the start is the key. For money, the sixth row, that is 5.
    EXPECT_EQ(Describe(Attributes().Get(static_cast<UserAttributes::Key>(info - UserAttributes::Table().data()))),
              c.expected);
}

// Both halves go to the even neighbour, 2.5 to 2 and 3.5 to 4. A missing text merges to the empty
// text, whereas a push without "val" stores none.
INSTANTIATE_TEST_SUITE_P(Values, UserAttributesMergeTest,
                         ::testing::Values(MergeCase{"IntWhole", "money", "10", "10"},
                                           MergeCase{"IntHalfDown", "money", "2.5", "2"},
                                           MergeCase{"IntHalfUp", "money", "3.5", "4"},
                                           MergeCase{"IntText", "money", R"("42")", "42"},
                                           MergeCase{"IntBadText", "money", R"("4x")", "0"},
                                           MergeCase{"IntTrue", "money", "true", "1"},
                                           MergeCase{"IntMissing", "money", nullptr, "0"},
                                           MergeCase{"IntRecord", "money", R"({"a":1})", "0"},
                                           MergeCase{"BoolZero", "abChampTour", "0", "false"},
                                           MergeCase{"BoolNumber", "abChampTour", "2", "true"},
                                           MergeCase{"BoolTextAnyCase", "abChampTour", R"("FALSE")", "false"},
                                           MergeCase{"BoolMissing", "abChampTour", nullptr, "false"},
                                           MergeCase{"TextMissing", "facebookBlob", nullptr, "''"},
                                           MergeCase{"TextNumber", "facebookBlob", "12", "'12'"},
                                           MergeCase{"TextItself", "facebookBlob", R"("{\"n\":1}")", R"('{"n":1}')"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserAttributesTest, MergeKeepsAbsentKeysAndRaisesEveryCarriedKeyWhileInitialized) {
    Attributes().SetTrueLevel(8);
    int moneyEvents = 0;
    Attributes().moneyChanged.Add(Event<int, int>::Make(this, nullptr, [&](int, int) { ++moneyEvents; }));
    // The second entry has no key and is passed over. Money is carried, but no event is raised
    // while Initialized is false.
    Attributes().Update({UserAttribute(Json(R"({"key":"money","val":0})")), UserAttribute(Json(R"({"val":1})"))});
    EXPECT_EQ(Attributes().trueLevel(), 8);
    EXPECT_EQ(moneyEvents, 0);
    Attributes().Initialized(true);
    Attributes().Update({UserAttribute(Json(R"({"key":"money","val":0})"))});  // unchanged, still raised
    EXPECT_EQ(moneyEvents, 1);
    EXPECT_EQ(sender.sent.size(), 0u);
}

}  // namespace
}  // namespace Corvel::Brivo
