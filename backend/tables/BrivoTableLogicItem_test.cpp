/*
 * Checks how JSON text becomes logic trees, how raw variables and checks become typed objects, and
 * how a server table copes with a logic file it cannot read. Most tests go through Parse, which
 * turns text into a record and hands it to FromTableData; ParseNode wraps a single node in the
 * smallest file around it, so a case need only spell out the node. The typed-form test skips the
 * JSON and fills the raw structs by hand. The last test runs the wrapper inside a BrivoTable,
 * where a thrown conversion fault has to move the load on to the next source.
 */
#include "backend/tables/BrivoTableLogicItem.h"

#include "backend/tables/testing/TableTestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Corvel::Brivo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Gives none when FromTableData does, so a caller that dereferences the result must pass a file
// with a "list" array. Exceptions pass straight through, which the unreadable-file test relies on.
std::shared_ptr<BrivoTableLogicItemsWrapper> Parse(const std::string& json) {
    return BrivoTableLogicItemsWrapper::FromTableData(BrivoObject::FromJSONString(json));
}

// The first node of the first tree of {"list":[{"nodes":[<node>]}]}.
std::shared_ptr<BrivoTableLogicNode> ParseNode(const std::string& nodeJson) {
    // The node text is spliced in unchecked and must be one complete JSON record. The returned
    // node is a shared pointer of its own, so it outlives the wrapper, which is dropped here.
    auto wrapper = Parse(R"({"list":[{"id":1,"nodes":[)" + nodeJson + "]}]}");
    return wrapper->list()->at(0)->nodes.at(0);
}

// ---- field conversions ----

struct ConversionCase {
    const char* label;
    const char* node;  // a node record
    // Turns the field under test into text, so that integers, flags, texts and floats can share
    // one case table and one comparison.
    std::function<std::string(const BrivoTableLogicNode&)> read;
    std::string expected;
};

std::string Int(std::int32_t v) { return std::to_string(v); }
std::string Bool(bool v) { return v ? "true" : "false"; }
// The quotes keep an empty text ('') apart from no text at all (none); the null and missing cases
// differ in just that.
std::string Text(const std::optional<std::string>& v) { return v ? "'" + *v + "'" : "none"; }

TEST(BrivoTableLogicItemTest, FieldsConvertFromEveryFormTheFileMayGive) {
    auto id = [](const BrivoTableLogicNode& n) { return Int(n.id); };
    auto confirm = [](const BrivoTableLogicNode& n) { return Bool(n.hasConfirm); };
    auto name = [](const BrivoTableLogicNode& n) { return Text(n.name); };
    // Needs a node with at least one variable, as at(0) throws on an empty list; the cases that
    // use it bring their own "vars".
    auto condValue = [](const BrivoTableLogicNode& n) { return std::to_string(n.vars.at(0).condValue); };
    // 2.5 is a tie as well, so its 2 and the 4 from 3.5 together pin rounding to even: cutting off
    // would turn 3.5 into 3, and rounding halves up would turn 2.5 into 3. A null that is present
    // converts (0, false, empty text), while a missing key leaves the default, which for a text is
    // none.
    const ConversionCase cases[] = {
        {"IntegerStaysAsItIs", R"({"id":7})", id, "7"},
        {"FractionRoundsDown", R"({"id":2.5})", id, "2"},
        {"TieRoundsToEven", R"({"id":3.5})", id, "4"},
        {"NegativeTieRoundsToEven", R"({"id":-2.5})", id, "-2"},
        {"DecimalText", R"({"id":"12"})", id, "12"},
        {"PresentNullIsZero", R"({"id":null})", id, "0"},
        {"MissingIntKeepsZero", R"({})", id, "0"},
        {"BoolTrue", R"({"hasConfirm":true})", confirm, "true"},
        {"BoolTextInCapitals", R"({"hasConfirm":"TRUE"})", confirm, "true"},
        {"BoolTextFalse", R"({"hasConfirm":"False"})", confirm, "false"},
        {"BoolNonZeroNumber", R"({"hasConfirm":2})", confirm, "true"},
        {"BoolZero", R"({"hasConfirm":0})", confirm, "false"},
        {"BoolPresentNull", R"({"hasConfirm":null})", confirm, "false"},
        {"Text", R"({"name":"first"})", name, "'first'"},
        {"NumberAsText", R"({"name":7})", name, "'7'"},
        {"TextPresentNullIsEmpty", R"({"name":null})", name, "''"},
        {"TextMissingIsNone", R"({})", name, "none"},
        {"FloatFromText", R"({"vars":[{"condValue":"1.5"}]})", condValue, std::to_string(1.5f)},
        {"FloatFromInteger", R"({"vars":[{"condValue":3}]})", condValue, std::to_string(3.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.read(*ParseNode(c.node)), c.expected);
    }
}

TEST(BrivoTableLogicItemTest, AValueThatDoesNotConvertOrAnElementThatIsNoRecordMakesTheFileUnreadable) {
    // Each text is well-formed JSON, so the exception comes from reading the values and not from
    // parsing. 3000000000 is above 2147483647, the largest 32-bit signed value. Null is refused
    // here because it stands where a record is needed; as the value of a plain field it would
    // convert. The faults sit at different depths, and one anywhere is enough to lose the whole
    // file.
    const char* files[] = {
        R"({"list":[{"id":"seven"}]})",
        R"({"list":[{"id":3000000000}]})",
        R"({"list":[{"nodes":[{"hasConfirm":"yes"}]}]})",
        R"({"list":[{"nodes":[{"id":{"a":1}}]}]})",
        R"({"list":[1]})",
        R"({"list":[null]})",
        R"({"list":[{"nodes":[7]}]})",
        R"({"list":[{"nodes":[{"vars":[null]}]}]})",
        R"({"list":[{"nodes":[{"checks":["timer"]}]}]})",
        R"({"list":[{"tags":[{"a":1}]}]})",
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        EXPECT_THROW(Parse(file), std::invalid_argument);
    }
}

// ---- structure ----

TEST(BrivoTableLogicItemTest, ListsAreAlwaysThereAndNothingToReadGivesNone) {
    EXPECT_EQ(Parse(R"({"other":[]})"), nullptr);
    EXPECT_EQ(Parse(R"({"list":5})"), nullptr);
    EXPECT_EQ(BrivoTableLogicItemsWrapper::FromTableData(nullptr), nullptr);
    // An empty array is something to read, so it gives a wrapper with an empty list and not none.
    EXPECT_THAT(*Parse(R"({"list":[]})")->list(), IsEmpty());

    // The second tree has a number for "nodes" and a text for "tags". A value that is no array
    // reads as an empty list, whereas a wrong element inside an array throws.
    auto trees = Parse(R"({"list":[{"id":4},{"id":5,"nodes":3,"tags":"daily"}]})")->list();
    ASSERT_EQ(trees->size(), 2u);
    for (const auto& tree : *trees) {
        EXPECT_THAT(tree->nodes, IsEmpty());
        EXPECT_THAT(tree->tags, IsEmpty());
    }
    EXPECT_EQ(trees->at(1)->id, 5);

    auto node = ParseNode(R"({"id":9})");
    EXPECT_EQ(node->id, 9);
    EXPECT_FALSE(node->hasConfirm);
    EXPECT_EQ(node->name, std::nullopt);
    EXPECT_THAT(node->requires_, IsEmpty());
    EXPECT_THAT(node->vars, IsEmpty());
    EXPECT_THAT(node->checks, IsEmpty());
    EXPECT_THAT(node->results, IsEmpty());
}

TEST(BrivoTableLogicItemTest, TreesKeepFileOrderTagsSkipEmptyTextsAndEntriesCarryTheirKeys) {
    // In "tags" the empty text and the null are dropped (null would convert to an empty text) and
    // the number 7 becomes "7", leaving two of four. The trees have the ids 3 and 2 in that order,
    // so sorting by id would show up in the checks below.
    auto wrapper = Parse(R"({"list":[
        {"id":3,"name":"quest","stringID":"q3","entryNodeID":30,"parentID":1,
         "tags":["daily","",null,7],
         "nodes":[{"id":30,"note":"start","sendProgress":true,
                   "requires":[{"type":"level","name":"l","itemID":2,"operator":">=","value":5}],
                   "vars":[{"type":"counter","name":"wins","operator":"=","value":3,"condValue":0.5}],
                   "checks":[{"type":"timer","value":600}],
                   "results":[{"type":"coins","stringID":"c","value":1,"itemID":2,"amount":50,
                               "custom":"x","nodeID":31,"onFail":true}]},
                  {"id":31}]},
        {"id":2}]})");
    const auto& trees = *wrapper->list();
    ASSERT_EQ(trees.size(), 2u);
    const auto& tree = *trees[0];
    EXPECT_EQ(tree.id, 3);
    EXPECT_EQ(tree.name, "quest");
    EXPECT_EQ(tree.stringID, "q3");
    EXPECT_EQ(tree.entryNodeID, 30);
    EXPECT_EQ(tree.parentID, 1);
    EXPECT_THAT(tree.tags, ElementsAre("daily", "7"));
    ASSERT_EQ(tree.nodes.size(), 2u);
    const auto& node = *tree.nodes[0];
    EXPECT_EQ(node.note, "start");
    EXPECT_TRUE(node.sendProgress);
    ASSERT_EQ(node.requires_.size(), 1u);
    EXPECT_EQ(node.requires_[0].operator_, ">=");
    EXPECT_EQ(node.requires_[0].itemID, 2);
    ASSERT_EQ(node.vars.size(), 1u);
    EXPECT_EQ(node.vars[0].name, "wins");
    EXPECT_FLOAT_EQ(node.vars[0].condValue, 0.5f);
    ASSERT_EQ(node.checks.size(), 1u);
    EXPECT_EQ(node.checks[0].value, 600);
    ASSERT_EQ(node.results.size(), 1u);
    EXPECT_EQ(node.results[0].amount, 50);
    EXPECT_EQ(node.results[0].custom, "x");
    EXPECT_EQ(node.results[0].nodeID, 31);
    EXPECT_TRUE(node.results[0].onFail);
    EXPECT_EQ(trees[1]->id, 2);
}

// ---- typed forms ----

TEST(BrivoTableLogicItemTest, VariablesAndChecksTakeTheirTypedFormByExactType) {
    // The braces fill the fields in declaration order, so value is 4 and condValue is 2.5. The two
    // differ on purpose: condCounter must carry over the float and client the integer.
    BrivoTableLogicRawNodeVar var{"condCounter", "wins", ">", 4, 2.5f};
    // The cast gives none both for a missing result and for an object of another class, so one
    // check covers both.
    auto cond = std::dynamic_pointer_cast<BrivoTableLogicNodeVarCondCounter>(BrivoTableLogicNodeVar::From(&var));
    ASSERT_NE(cond, nullptr);
    EXPECT_EQ(cond->name, "wins");
    EXPECT_EQ(cond->operator_, ">");
    EXPECT_FLOAT_EQ(cond->condValue, 2.5f);

    var.type = "client";
    auto client = std::dynamic_pointer_cast<BrivoTableLogicNodeVarClient>(BrivoTableLogicNodeVar::From(&var));
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->value, 4);
    var.type = "attr";
    EXPECT_NE(std::dynamic_pointer_cast<BrivoTableLogicNodeVarAttr>(BrivoTableLogicNodeVar::From(&var)), nullptr);
    var.type = "counter";
    EXPECT_NE(std::dynamic_pointer_cast<BrivoTableLogicNodeVarCounter>(BrivoTableLogicNodeVar::From(&var)), nullptr);
    // A wrong case, a type that is known only among checks, and no type at all each give none.
    for (std::optional<std::string> other : {std::optional<std::string>("Counter"), std::optional<std::string>("timer"),
                                             std::optional<std::string>()}) {
        var.type = other;
        EXPECT_EQ(BrivoTableLogicNodeVar::From(&var), nullptr) << other.value_or("none");
    }
    // From is overloaded on two pointer types, so a bare nullptr would be ambiguous; the cast
    // picks the variable form.
    EXPECT_EQ(BrivoTableLogicNodeVar::From(static_cast<const BrivoTableLogicRawNodeVar*>(nullptr)), nullptr);

    BrivoTableLogicRawNodeCheck check{"timer", "named", "=", 600};
    auto timer = BrivoTableLogicNodeVar::From(&check);
    ASSERT_NE(std::dynamic_pointer_cast<BrivoTableLogicNodeVarTimer>(timer), nullptr);
    // Timeout derives from Timer, so the cast to Timer would succeed for a timeout too. Only this
    // failing cast shows that the object is a plain timer.
    EXPECT_EQ(std::dynamic_pointer_cast<BrivoTableLogicNodeVarTimeout>(timer), nullptr);
    EXPECT_EQ(std::static_pointer_cast<BrivoTableLogicNodeVarTimer>(timer)->value, 600);
    // The raw check does have a name ("named"), and it must not reach the timer; the relative
    // check below keeps it.
    EXPECT_EQ(timer->name, std::nullopt);
    check.type = "timeout";
    EXPECT_NE(std::dynamic_pointer_cast<BrivoTableLogicNodeVarTimeout>(BrivoTableLogicNodeVar::From(&check)), nullptr);
    check.type = "relative";
    auto relative = std::dynamic_pointer_cast<BrivoTableLogicNodeVarCheckRelative>(BrivoTableLogicNodeVar::From(&check));
    ASSERT_NE(relative, nullptr);
    EXPECT_EQ(relative->name, "named");
    EXPECT_EQ(relative->value, 600);
    check.type = "paymentItemStringID";
    EXPECT_NE(std::dynamic_pointer_cast<BrivoTableLogicNodeVarPaymentItemStringID>(BrivoTableLogicNodeVar::From(&check)),
              nullptr);
    check.type = "Timer";
    EXPECT_EQ(BrivoTableLogicNodeVar::From(&check), nullptr);
}

// ---- as a server table ----

TEST(BrivoTableLogicItemTest, AnUnreadableCachedCopyGivesWayToTheBuiltInOne) {
    Testing::TableTestEnvironment env;
    // The text "x" does not convert to a node id, which spoils the whole cached file. The two file
    // names differ by design: the cache keeps the table name's case, the built-in folder has it in
    // lower case with another ending.
    env.PutCached("4_Logic.json.gz", R"({"list":[{"id":1,"nodes":[{"id":"x"}]}]})");
    env.PutBuiltIn("4_logic.jsongz", R"({"list":[{"id":2,"nodes":[{"id":20}]}]})");
    BrivoTable<BrivoTableLogicItem> table;
    ASSERT_TRUE(table.LoadNow<BrivoTableLogicItemsWrapper>("Logic", 4, {}, env.Sources()));
    EXPECT_EQ(table.LoadedFrom(), BrivoTableBase::LoadingLocation::BuiltIn);
    std::shared_ptr<const BrivoTableLogicItem> tree;
    ASSERT_TRUE(table.TryGetValue(2, tree));
    EXPECT_EQ(tree->nodes.at(0)->id, 20);
    // Row 1 exists only in the cached copy, so finding it would mean that rows of the failed file
    // had leaked into the table.
    EXPECT_FALSE(table.TryGetValue(1, tree));
    EXPECT_TRUE(env.log.Contains("[BrivoTable] Failed to read file - Logic"));
}

}  // namespace
}  // namespace Corvel::Brivo
