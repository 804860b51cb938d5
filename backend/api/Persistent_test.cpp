#include "backend/api/PersistentArrayInt.h"
#include "backend/api/PersistentBool.h"
#include "backend/api/PersistentInt.h"
#include "backend/api/PersistentString.h"
#include "backend/api/PersistentTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Corvel {
namespace {

using Testing::SavedValuesFixture;

// ---- resolution: one table per kind -------------------------------------------------------------
// Each row: whether the attributes have arrived, the rule, the stored value (none: nothing
// stored, the default counts), the server's value, the kept value, and everything the writer got
// (the rule's own push, when it kept something other than the server's value, then the push of
// the SetValue that ends the refresh, which an attribute property drops as unchanged).

template <class P>
struct ResolutionRow {
    using Value = typename P::Value;
    const char* label;
    bool arrived;
    typename P::ResolutionMode mode;
    std::optional<Value> stored;
    Value server;
    Value result;
    std::vector<Value> writes;
    typename P::ResolutionFunc custom = nullptr;
};

template <class P>
void PrintTo(const ResolutionRow<P>& row, std::ostream* os) {
    *os << row.label;
}

// What a value reads back from the preferences: none is stored as the empty text.
template <class V>
V StoredForm(const V& value) {
    return value;
}
inline std::optional<std::string> StoredForm(const std::optional<std::string>& value) { return value.value_or(""); }

template <class P>
class ResolutionTest : public SavedValuesFixture, public ::testing::WithParamInterface<ResolutionRow<P>> {
protected:
    using Value = typename P::Value;

    void Run() {
        const auto& row = this->GetParam();
        StartApi();
        if (row.arrived) Arrive();
        std::vector<Value> writes;
        P value("value", [&] { return row.server; }, [&](const Value& v) { writes.push_back(v); }, Value{});
        value.ConflictResolution = row.mode;
        value.CustomResolutionFunc = row.custom;
        if (row.stored) value.SetValue(*row.stored);
        ASSERT_TRUE(writes.empty());

        EXPECT_EQ(value.RefreshValue(), row.result);
        EXPECT_EQ(writes, row.writes);
        EXPECT_EQ(value.ServerValueInitialized(), row.arrived);
        // The kept value is what is stored now.
        P reread("value", typename P::Reader{}, typename P::Writer{}, Value{});
        EXPECT_EQ(reread.GetValue(), StoredForm(row.result));
    }
};

using IntMode = PersistentInt::ResolutionMode;
using IntResolution = ResolutionTest<PersistentInt>;
TEST_P(IntResolution, KeepsAndPushesAsTheRuleSays) { Run(); }
INSTANTIATE_TEST_SUITE_P(
    Rows, IntResolution,
    ::testing::Values(
        ResolutionRow<PersistentInt>{"BeforeArrivalStored", false, IntMode::Max, 3, 5, 3, {}},
        ResolutionRow<PersistentInt>{"BeforeArrivalNothingStored", false, IntMode::Server, std::nullopt, 5, 0, {}},
        ResolutionRow<PersistentInt>{"Max", true, IntMode::Max, 3, 5, 5, {5}},
        ResolutionRow<PersistentInt>{"MaxLocalLarger", true, IntMode::Max, 7, 5, 7, {7, 7}},
        ResolutionRow<PersistentInt>{"Min", true, IntMode::Min, 3, 5, 3, {3, 3}},
        ResolutionRow<PersistentInt>{"Local", true, IntMode::Local, 3, 5, 3, {3, 3}},
        ResolutionRow<PersistentInt>{"Server", true, IntMode::Server, 3, 5, 5, {5}},
        ResolutionRow<PersistentInt>{"CustomWithoutFunction", true, IntMode::Custom, 3, 5, 3, {3, 3}},
        ResolutionRow<PersistentInt>{"CustomSum", true, IntMode::Custom, 3, 5, 8, {8, 8},
                                     [](int l, int s) { return l + s; }},
        ResolutionRow<PersistentInt>{"CustomPicksServer", true, IntMode::Custom, 3, 5, 5, {5},
                                     [](int, int s) { return s; }},
        ResolutionRow<PersistentInt>{"EqualSkipsTheRule", true, IntMode::Custom, 5, 5, 5, {5},
                                     [](int, int) { return 99; }},
        ResolutionRow<PersistentInt>{"NothingStoredMin", true, IntMode::Min, std::nullopt, 5, 0, {0, 0}}),
    [](const auto& info) { return std::string(info.param.label); });

using BoolMode = PersistentBool::ResolutionMode;
using BoolResolution = ResolutionTest<PersistentBool>;
TEST_P(BoolResolution, KeepsAndPushesAsTheRuleSays) { Run(); }
INSTANTIATE_TEST_SUITE_P(
    Rows, BoolResolution,
    ::testing::Values(
        ResolutionRow<PersistentBool>{"BeforeArrival", false, BoolMode::Or, false, true, false, {}},
        ResolutionRow<PersistentBool>{"OrServerTrue", true, BoolMode::Or, false, true, true, {true}},
        ResolutionRow<PersistentBool>{"OrLocalTrue", true, BoolMode::Or, true, false, true, {true, true}},
        ResolutionRow<PersistentBool>{"AndServerTrue", true, BoolMode::And, false, true, false, {false, false}},
        ResolutionRow<PersistentBool>{"AndLocalTrue", true, BoolMode::And, true, false, false, {false}},
        ResolutionRow<PersistentBool>{"Local", true, BoolMode::Local, true, false, true, {true, true}},
        ResolutionRow<PersistentBool>{"Server", true, BoolMode::Server, true, false, false, {false}},
        ResolutionRow<PersistentBool>{"CustomWithoutFunction", true, BoolMode::Custom, false, true, false,
                                      {false, false}},
        ResolutionRow<PersistentBool>{"Equal", true, BoolMode::And, true, true, true, {true}}),
    [](const auto& info) { return std::string(info.param.label); });

using Text = std::optional<std::string>;
using StringMode = PersistentString::ResolutionMode;
using StringResolution = ResolutionTest<PersistentString>;
TEST_P(StringResolution, KeepsAndPushesAsTheRuleSays) { Run(); }
INSTANTIATE_TEST_SUITE_P(
    Rows, StringResolution,
    ::testing::Values(
        ResolutionRow<PersistentString>{"BeforeArrival", false, StringMode::Local, Text("Ann"), Text("Bob"), Text("Ann"),
                                        {}},
        ResolutionRow<PersistentString>{"LocalKeepsStoredEmpty", true, StringMode::Local, Text(""), Text("Bob"),
                                        Text(""), {Text(""), Text("")}},
        ResolutionRow<PersistentString>{"Local", true, StringMode::Local, Text("Ann"), Text("Bob"), Text("Ann"),
                                        {Text("Ann"), Text("Ann")}},
        ResolutionRow<PersistentString>{"Server", true, StringMode::Server, Text("Ann"), Text("Bob"), Text("Bob"),
                                        {Text("Bob")}},
        // Nothing stored holds none, which differs from the empty text.
        ResolutionRow<PersistentString>{"NoneAgainstEmpty", true, StringMode::Local, std::nullopt, Text(""),
                                        std::nullopt, {std::nullopt, std::nullopt}},
        ResolutionRow<PersistentString>{"NoneAgainstNone", true, StringMode::Local, std::nullopt, std::nullopt,
                                        std::nullopt, {std::nullopt}},
        ResolutionRow<PersistentString>{"CustomLonger", true, StringMode::Custom, Text("Al"), Text("Bobby"),
                                        Text("Bobby"), {Text("Bobby")},
                                        [](const Text& l, const Text& s) {
                                            return l.value_or("").size() >= s.value_or("").size() ? l : s;
                                        }}),
    [](const auto& info) { return std::string(info.param.label); });

using List = std::vector<int>;
using ListMode = PersistentArrayInt::ResolutionMode;
using ListResolution = ResolutionTest<PersistentArrayInt>;
TEST_P(ListResolution, KeepsAndPushesAsTheRuleSays) { Run(); }
INSTANTIATE_TEST_SUITE_P(
    Rows, ListResolution,
    ::testing::Values(
        ResolutionRow<PersistentArrayInt>{"BeforeArrival", false, ListMode::Max, List{1}, List{2, 3}, List{1}, {}},
        ResolutionRow<PersistentArrayInt>{"MaxLocalLonger", true, ListMode::Max, List{1, 2}, List{3}, List{1, 2},
                                          {List{1, 2}, List{1, 2}}},
        ResolutionRow<PersistentArrayInt>{"MaxServerLonger", true, ListMode::Max, List{1}, List{2, 3}, List{2, 3},
                                          {List{2, 3}}},
        // Lists are never taken as equal: the same numbers still go through the rule and are pushed.
        ResolutionRow<PersistentArrayInt>{"MaxEqualLengthSameNumbers", true, ListMode::Max, List{1, 2}, List{1, 2},
                                          List{1, 2}, {List{1, 2}, List{1, 2}}},
        ResolutionRow<PersistentArrayInt>{"LocalEmpty", true, ListMode::Local, List{}, List{5}, List{},
                                          {List{}, List{}}},
        ResolutionRow<PersistentArrayInt>{"Server", true, ListMode::Server, List{1}, List{5, 6}, List{5, 6},
                                          {List{5, 6}}},
        ResolutionRow<PersistentArrayInt>{"CustomWithoutFunction", true, ListMode::Custom, List{1}, List{5}, List{1},
                                          {List{1}, List{1}}},
        ResolutionRow<PersistentArrayInt>{"CustomReturnsServer", true, ListMode::Custom, List{1}, List{5}, List{5},
                                          {List{5}}, [](const List&, const List& s) { return s; }}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- tied to an attribute by name ---------------------------------------------------------------

class SavedValueTest : public SavedValuesFixture {};

TEST_F(SavedValueTest, KeyComesFromThePrefixInForcePerClass) {
    EXPECT_EQ(PersistentInt("wheelSpinsCount").PrefsKey(), "Persistant_wheelSpinsCount");
    PersistentInt::PrefsKeyPrefix = "";
    EXPECT_EQ(PersistentInt("wheelSpinsCount").PrefsKey(), "wheelSpinsCount");
    EXPECT_EQ(PersistentString("userName", "", std::nullopt).PrefsKey(), "Persistant_userName");
    EXPECT_EQ(PersistentBool("flag").PrefsKey(), "Persistant_flag");
    EXPECT_EQ(PersistentArrayInt("ids").PrefsKey(), "Persistant_ids");
    PersistentInt::PrefsKeyPrefix = PersistentInt::DEFAULT_PREFS_KEY_PREFIX;
}

TEST_F(SavedValueTest, ShortFormsTakeTheClassDefaultOrNameTheValueAfterItsAttribute) {
    StartApi();
    PersistentInt named("spinsKey", "wheelSpinsCount");  // (name, attr): default 0
    EXPECT_EQ(named.PrefsKey(), "Persistant_spinsKey");
    EXPECT_TRUE(named.HasReader());
    EXPECT_EQ(named.GetValue(), 0);

    PersistentInt spins("wheelSpinsCount", 6);  // (attr, default_value)
    EXPECT_EQ(spins.PrefsKey(), "Persistant_wheelSpinsCount");
    EXPECT_TRUE(spins.HasReader());
    EXPECT_EQ(spins.GetValue(), 6);
    EXPECT_EQ(analytics->Property("wheelSpinsCount"), "6");

    EXPECT_TRUE(PersistentBool("abChampTour", true).GetValue());
    EXPECT_EQ(PersistentArrayInt("ids", List{1, 2}).GetValue(), (List{1, 2}));
    EXPECT_EQ(PersistentBool("flagKey", "abChampTour").PrefsKey(), "Persistant_flagKey");
    // Two texts are (name, attr), with no default.
    PersistentString blob("blobKey", "facebookBlob");
    EXPECT_EQ(blob.PrefsKey(), "Persistant_blobKey");
    EXPECT_TRUE(blob.HasReader());
}

TEST_F(SavedValueTest, BindsOnceTheModuleExistsAndPushesEveryChangeAfterReconciling) {
    PersistentInt spins("wheelSpinsCount", "wheelSpinsCount", 0);
    EXPECT_FALSE(spins.HasWriter());
    spins.SetValue(7);  // no module yet: stored only
    EXPECT_EQ(world.prefs().GetInt("Persistant_wheelSpinsCount"), 7);

    StartApi();
    spins.SetValue(7);  // binds now; the server's value is not known yet
    EXPECT_TRUE(spins.HasWriter());
    EXPECT_EQ(spins.RefreshValue(), 7);
    EXPECT_TRUE(SentSets().empty());
    EXPECT_EQ(Attributes().wheelSpinsCount(), 0);  // untouched before the arrival

    Arrive({{"wheelSpinsCount", 5}});
    EXPECT_EQ(spins.RefreshValue(), 7);  // Max of stored 7 and server 5
    EXPECT_EQ(spins.Increase(), 8);
    EXPECT_EQ(spins.Decrease(10), -2);
    spins.SetValue(-2);  // unchanged for the attribute: nothing sent
    EXPECT_EQ(SentSets(), (std::vector<std::string>{"wheelSpinsCount=7", "wheelSpinsCount=8", "wheelSpinsCount=-2"}));
    EXPECT_EQ(Attributes().wheelSpinsCount(), -2);
    EXPECT_EQ(analytics->PropertyCalls(),
              (std::vector<std::string>{"productAnalytics.setUserProperty(wheelSpinsCount, 0)",
                                        "productAnalytics.setUserProperty(wheelSpinsCount, 7)",
                                        "productAnalytics.setUserProperty(wheelSpinsCount, 7)",
                                        "productAnalytics.setUserProperty(wheelSpinsCount, 7)",
                                        "productAnalytics.setUserProperty(wheelSpinsCount, 7)",
                                        "productAnalytics.setUserProperty(wheelSpinsCount, 8)",
                                        "productAnalytics.setUserProperty(wheelSpinsCount, -2)",
                                        "productAnalytics.setUserProperty(wheelSpinsCount, -2)"}));
}

TEST_F(SavedValueTest, EachKindBindsOnlyToAnAttributeOfItsType) {
    StartApi();
    Arrive({{"abChampTour", true}});
    world.prefs().SetString("Persistant_facebookBlob", "");

    PersistentInt wrongType("facebookBlob");
    PersistentInt unknown("noSuchAttribute");
    PersistentInt caseMatters("AvatarID");
    EXPECT_FALSE(wrongType.HasReader());
    EXPECT_FALSE(unknown.HasReader());
    EXPECT_FALSE(caseMatters.HasReader());
    EXPECT_FALSE(PersistentArrayInt("avatarID").HasReader());

    PersistentBool flag("abChampTour");
    flag.ConflictResolution = PersistentBool::ResolutionMode::And;
    EXPECT_FALSE(flag.GetValue());  // stored nothing (false) And server true
    PersistentString blob("facebookBlob");
    EXPECT_EQ(blob.GetValue(), "");  // Local: the stored empty text wins over none
    unknown.SetValue(4);             // retries the lookup, still unbound
    EXPECT_FALSE(unknown.HasReader());
    EXPECT_EQ(SentSets(), (std::vector<std::string>{"abChampTour=false", "facebookBlob=\"\""}));
}

TEST_F(SavedValueTest, StoredFormsReadBack) {
    struct Case {
        const char* stored;
        std::optional<List> list;  // none: not a list of numbers
    };
    const Case cases[] = {{"1 2 3", List{1, 2, 3}}, {"", List{}},       {"-4", List{-4}},
                          {"1  2", std::nullopt},   {"1 x", std::nullopt}, {" 1", std::nullopt},
                          {"1 ", std::nullopt},     {"+1", std::nullopt},  {"99999999999", std::nullopt}};
    for (const auto& c : cases) {
        EXPECT_EQ(PersistentArrayInt::ConvertStringToValues(c.stored), c.list) << c.stored;
        world.prefs().SetString("Persistant_ids", c.stored);
        PersistentArrayInt ids("ids", nullptr, nullptr, List{7});
        EXPECT_EQ(ids.GetValue(), c.list.value_or(List{7})) << c.stored;
    }
    EXPECT_TRUE(world.log().Contains("[PersistentArrayInt] stored value of 'Persistant_ids' is not a list of numbers"));

    PersistentArrayInt ids("ids", nullptr, nullptr);
    ids.SetValue({});
    EXPECT_EQ(world.prefs().GetString("Persistant_ids", "unset"), "");
    ids.Add(3);
    ids.Add(-1);
    EXPECT_EQ(world.prefs().GetString("Persistant_ids"), "3 -1");

    for (auto [stored, expected] : {std::pair{1, true}, {2, false}, {0, false}, {-1, false}}) {
        world.prefs().SetInt("Persistant_flag", stored);
        PersistentBool flag("flag", nullptr, nullptr, true);
        EXPECT_EQ(flag.GetValue(), expected) << stored;
    }
    PersistentBool flag("flag", nullptr, nullptr);
    flag.SetValue(true);
    EXPECT_EQ(world.prefs().GetInt("Persistant_flag"), 1);

    PersistentString name("name", PersistentString::Reader{}, PersistentString::Writer{});
    EXPECT_EQ(name.GetValue(), std::nullopt);  // nothing stored keeps none
    name.SetValue(std::nullopt);
    EXPECT_TRUE(world.prefs().HasKey("Persistant_name"));
    EXPECT_EQ(name.GetValue(true), "");  // none is stored as the empty text
}

TEST_F(SavedValueTest, OperatorsReadFirstAndChangeNothing) {
    world.prefs().SetInt("Persistant_coins", 10);
    world.prefs().SetString("Persistant_nick", "Ann");
    world.prefs().SetInt("Persistant_flag", 1);
    PersistentInt coins("coins", nullptr, nullptr, 0);
    EXPECT_EQ(coins + 1, 11);
    EXPECT_EQ(1 - coins, -9);
    EXPECT_EQ(coins.ToString(), "10");
    EXPECT_EQ(world.prefs().GetInt("Persistant_coins"), 10);
    PersistentString nick("nick", PersistentString::Reader{}, PersistentString::Writer{});
    EXPECT_EQ("Hi " + nick + "!", "Hi Ann!");
    PersistentBool flag("flag", nullptr, nullptr);
    EXPECT_EQ(flag.ToString(), "False");  // the held value, not read
    EXPECT_TRUE(static_cast<bool>(flag));
    EXPECT_EQ(flag.ToString(), "True");
}

TEST_F(SavedValueTest, CloneKeepsValueButNotRuleAttributeOrServerState) {
    StartApi();
    Arrive({{"avatarID", 3}});
    PersistentInt avatar("avatarID", "avatarID", 2);
    avatar.ConflictResolution = PersistentInt::ResolutionMode::Local;
    EXPECT_EQ(avatar.GetValue(), 2);
    ASSERT_EQ(SentSets(), std::vector<std::string>{"avatarID=2"});

    PersistentInt clone = avatar.Clone();
    EXPECT_EQ(clone.ConflictResolution, PersistentInt::ResolutionMode::Max);
    EXPECT_EQ(clone.Attr(), "");
    EXPECT_TRUE(clone.ValueInitialized());
    EXPECT_FALSE(clone.ServerValueInitialized());
    EXPECT_EQ(static_cast<int>(clone), 2);
    const auto analyticsBefore = analytics->PropertyCalls().size();
    clone.SetValue(4);
    EXPECT_EQ(SentSets().size(), 1u);
    EXPECT_EQ(analytics->PropertyCalls().size(), analyticsBefore);
    EXPECT_EQ(world.prefs().GetInt("Persistant_avatarID"), 4);
}

TEST_F(SavedValueTest, AfterTheModuleIsGoneValuesLiveOnThePreferences) {
    StartApi();
    Arrive({{"money", 5}});
    PersistentInt money("money");
    EXPECT_EQ(money.GetValue(), 5);
    const auto sent = SentSets().size();
    Brivo::BrivoCommunicator::DestroyInstance();  // the game API is disposed with it
    ASSERT_FALSE(Brivo::BrivoApi::UserAttr());

    money.SetValue(9);
    EXPECT_EQ(money.RefreshValue(), 9);
    EXPECT_EQ(money.Increase(), 10);
    EXPECT_EQ(world.prefs().GetInt("Persistant_money"), 10);
    EXPECT_EQ(SentSets().size(), sent);
}

}  // namespace
}  // namespace Corvel
