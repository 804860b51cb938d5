/*
 * Pins down the rules of the record types with gtest: key order and lookup, the kind each C++ type
 * is stored as, the typed getters, number text, content equality and disposal. The getter rules
 * run as one table: GetterCase rows go to the TypedGetter fixture, whose body picks the getter by
 * Target and checks both the returned flag and the value left in the output. The other tests build
 * small records in place and compare pointers where identity matters and values where content
 * does. The tests share no mutable state, so their order doesn't matter.
 */
#include "backend/record/BrivoObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Corvel {
namespace {

// ---- map behaviour ----

TEST(BrivoObjectMap, KeepsInsertionOrderAndPlaceOnReassignAndCloseGapOnRemove) {
    auto obj = BrivoObject::Create({{"z", 1}, {"a", 2}, {"m", 3}});
    // Reassigning "a" changes its kind from Int32 to String but not its place, so the order stays
    // z, a, m, and only the new key "b" goes to the end.
    obj->Set("a", "x");  // replaced in place
    obj->Set("b", 4);
    EXPECT_EQ(obj->Keys(), (std::vector<std::string>{"z", "a", "m", "b"}));
    EXPECT_EQ((*obj)["a"].Kind(), BrivoValueKind::String);

    // Remove reports whether the key was there, so the second call for the same key has to return
    // false.
    EXPECT_TRUE(obj->Remove("z"));
    EXPECT_FALSE(obj->Remove("z"));
    EXPECT_EQ(obj->Keys(), (std::vector<std::string>{"a", "m", "b"}));
    // lookups still find every key after the entries moved
    EXPECT_EQ(obj->SafeGetValue<int>("m", 0), 3);
    // "b" moved from position 3 to 2 when "z" went. A lookup that still held old positions would
    // miss it or return a neighbour's value.
    EXPECT_EQ(obj->SafeGetValue<int>("b", 0), 4);
}

// Reading through operator[] must not create an entry, unlike std::map, so the count is checked
// after the read.
TEST(BrivoObjectMap, ReadIndexerGivesNullForMissingKeyWithoutInserting) {
    auto obj = BrivoObject::Create();
    EXPECT_TRUE((*obj)["missing"].IsNull());
    EXPECT_EQ(obj->Count(), 0u);
    // Starts as a non-null value, so the IsNull check below proves that a failed lookup overwrites
    // the output instead of leaving it alone.
    BrivoValue out = 5;
    EXPECT_FALSE(obj->TryGetValue("missing", out));
    EXPECT_TRUE(out.IsNull());
}

// The getters return shared pointers, so these comparisons test identity. A deep copy would hold
// equal content at other addresses and fail here.
TEST(BrivoObjectMap, CopyIsShallow) {
    auto nested = BrivoObject::Create({{"k", 1}});
    auto list = std::make_shared<BrivoList>(BrivoList{1});
    BrivoMap source{{"r", nested}, {"l", list}};
    auto copy = BrivoObject::CopyOf(source);
    EXPECT_EQ(copy->SafeGetValue<BrivoObjectPtr>("r", nullptr), nested);
    EXPECT_EQ(copy->SafeGetValue<BrivoListPtr>("l", nullptr), list);
}

TEST(BrivoValueKinds, CppTypesMapToDistinctKinds) {
    // A null return is enough because the test only asks for the kind of a pointer to this type.
    struct Conv : IBrivoObjectConvertable {
        BrivoObjectPtr ConvertToBrivoObject() const override { return nullptr; }
    };
    // Small integers don't all behave alike: short and uint8_t widen to Int32, while uint16_t
    // keeps a kind of its own. A null record pointer is stored as Null, not as an empty Record,
    // and a map pointer that points at a record counts as Record, so the kind follows the object
    // and not the pointer's static type.
    const std::pair<BrivoValue, BrivoValueKind> cases[] = {
        {BrivoValue(), BrivoValueKind::Null},
        {BrivoValue(BrivoObjectPtr()), BrivoValueKind::Null},
        {true, BrivoValueKind::Bool},
        {5, BrivoValueKind::Int32},
        {static_cast<short>(5), BrivoValueKind::Int32},
        {static_cast<std::uint8_t>(5), BrivoValueKind::Int32},
        {std::int64_t{5}, BrivoValueKind::Int64},
        {5LL, BrivoValueKind::Int64},
        {std::uint16_t{5}, BrivoValueKind::UInt16},
        {5u, BrivoValueKind::UInt32},
        {std::uint64_t{5}, BrivoValueKind::UInt64},
        {1.0f, BrivoValueKind::Float},
        {1.0, BrivoValueKind::Double},
        {"x", BrivoValueKind::String},
        {std::make_shared<BrivoBytes>(), BrivoValueKind::Bytes},
        {BrivoObject::Create(), BrivoValueKind::Record},
        {BrivoMapPtr(BrivoObject::Create()), BrivoValueKind::Record},
        {BrivoMap::Create(), BrivoValueKind::Map},
        {std::make_shared<BrivoList>(), BrivoValueKind::List},
        {std::make_shared<BrivoIntList>(), BrivoValueKind::IntList},
        {std::make_shared<BrivoStringList>(), BrivoValueKind::StringList},
        {std::make_shared<BrivoRecordList>(), BrivoValueKind::RecordList},
        {std::make_shared<Conv>(), BrivoValueKind::Convertible},
    };
    // The pair's kinds are streamed by name, so a failing row says which two kinds differ.
    for (const auto& [value, kind] : cases)
        EXPECT_EQ(value.Kind(), kind) << BrivoValueKindName(value.Kind()) << " vs " << BrivoValueKindName(kind);
}

// ---- typed getters ----

enum class Target { Int, UInt16, Float, Bool };

// One row of the conversion table: store a value under a key, read it back as the target type, and
// compare with the expected outcome.
struct GetterCase {
    // Also becomes the gtest parameter name, so it has to be unique in the table and use only
    // letters, digits and underscores.
    const char* name;
    BrivoValue stored;
    Target target;
    bool ok;
    // A double holds every int and uint16_t exactly, so one field serves all targets. For Bool,
    // nonzero means true.
    double expected;  // the converted value when ok
};

// gtest finds this by argument-dependent lookup and prints the row's name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const GetterCase& c, std::ostream* os) { *os << c.name; }

class TypedGetter : public ::testing::TestWithParam<GetterCase> {};

// The output variable starts with a value that no failing row may leave behind, because
// TryGetValue has to reset it to zero on failure. SafeGetValue differs in that it hands back the
// caller's default instead.
TEST_P(TypedGetter, ConvertsAsTheInvariantTableSays) {
    const GetterCase& c = GetParam();
    BrivoObject obj{{"k", c.stored}};
    switch (c.target) {
        case Target::Int: {
            int v = -7;
            EXPECT_EQ(BrivoObject::TryGetValue<int>(obj, "k", v), c.ok);
            EXPECT_EQ(v, c.ok ? static_cast<int>(c.expected) : 0);
            // On failure this expects -99 where TryGetValue gave 0, so the two failure results
            // can't be confused.
            EXPECT_EQ(obj.SafeGetValue<int>("k", -99), c.ok ? static_cast<int>(c.expected) : -99);
            break;
        }
        case Target::UInt16: {
            // 7 is not an expected result of a UInt16 row, so an output left untouched shows up.
            std::uint16_t v = 7;
            EXPECT_EQ(BrivoObject::TryGetValue<std::uint16_t>(obj, "k", v), c.ok);
            EXPECT_EQ(v, c.ok ? static_cast<std::uint16_t>(c.expected) : 0);
            break;
        }
        case Target::Float: {
            float v = -7;
            EXPECT_EQ(BrivoObject::TryGetValue<float>(obj, "k", v), c.ok);
            // NaN compares unequal to itself, so EXPECT_EQ would fail even for a correct NaN
            // result.
            if (c.ok && std::isnan(c.expected))
                EXPECT_TRUE(std::isnan(v));
            else
                EXPECT_EQ(v, c.ok ? static_cast<float>(c.expected) : 0.0f);
            break;
        }
        case Target::Bool: {
            // Starts as true so that a failed conversion has to clear it to pass the next check.
            bool v = true;
            EXPECT_EQ(BrivoObject::TryGetValue<bool>(obj, "k", v), c.ok);
            EXPECT_EQ(v, c.ok && c.expected != 0);
            // With a default of true, a failing row such as the text "1" must give true here
            // although TryGetValue left false above.
            EXPECT_EQ(obj.SafeGetValue<bool>("k", true), c.ok ? c.expected != 0 : true);
            break;
        }
    }
}

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Halves round to the even neighbour before the range check: 2.5 gives 2 and 3.5 gives 4. So
// 2147483647.5 becomes 2147483648, one past the top, and fails, while -2147483648.5 becomes
// -2147483648 and fits. Integer text must be whole, so "42.0" fails. A double too large for float
// still succeeds, as infinity. For Bool, a number counts as true when nonzero, NaN included, but
// the text "1" is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, TypedGetter,
    ::testing::Values(
        GetterCase{"IntFromInt64", std::int64_t{5}, Target::Int, true, 5},
        GetterCase{"IntFromInt64BeyondRange", std::int64_t{2147483648LL}, Target::Int, false, 0},
        GetterCase{"IntFromInt64Min", std::int64_t{-2147483648LL}, Target::Int, true, -2147483648.0},
        GetterCase{"IntFromUInt64Huge", std::uint64_t{18446744073709551615ull}, Target::Int, false, 0},
        GetterCase{"IntFromUInt16", std::uint16_t{65535}, Target::Int, true, 65535},
        GetterCase{"IntFromFloatHalfDown", 2.5f, Target::Int, true, 2},
        GetterCase{"IntFromFloatHalfUp", 3.5f, Target::Int, true, 4},
        GetterCase{"IntFromFloatNegativeHalf", -2.5f, Target::Int, true, -2},
        GetterCase{"IntFromDoubleNearHalf", 2.5000001, Target::Int, true, 3},
        GetterCase{"IntFromDoubleRoundsIntoRange", -2147483648.5, Target::Int, true, -2147483648.0},
        GetterCase{"IntFromDoubleRoundsOutOfRange", 2147483647.5, Target::Int, false, 0},
        GetterCase{"IntFromNaN", std::numeric_limits<float>::quiet_NaN(), Target::Int, false, 0},
        GetterCase{"IntFromInfinity", kInf, Target::Int, false, 0},
        GetterCase{"IntFromTrue", true, Target::Int, true, 1},
        GetterCase{"IntFromTextWithSpaces", " 42 ", Target::Int, true, 42},
        GetterCase{"IntFromTextWithPlus", "+7", Target::Int, true, 7},
        GetterCase{"IntFromTextNegative", "-12", Target::Int, true, -12},
        GetterCase{"IntFromTextWithFraction", "42.0", Target::Int, false, 0},
        GetterCase{"IntFromTextOutOfRange", "2147483648", Target::Int, false, 0},
        GetterCase{"IntFromTextInnerSpace", "4 2", Target::Int, false, 0},
        GetterCase{"IntFromEmptyText", "", Target::Int, false, 0},
        GetterCase{"IntFromRecord", BrivoObject::Create(), Target::Int, false, 0},
        GetterCase{"IntFromList", std::make_shared<BrivoList>(BrivoList{1}), Target::Int, false, 0},
        GetterCase{"IntFromNull", nullptr, Target::Int, false, 0},
        GetterCase{"UInt16FromNegative", -1, Target::UInt16, false, 0},
        GetterCase{"UInt16FromTop", 65535, Target::UInt16, true, 65535},
        GetterCase{"UInt16Beyond", 65536, Target::UInt16, false, 0},
        GetterCase{"UInt16FromFloat", 65534.5f, Target::UInt16, true, 65534},
        GetterCase{"UInt16FromText", " 80 ", Target::UInt16, true, 80},
        GetterCase{"UInt16FromTextBeyond", "70000", Target::UInt16, false, 0},
        GetterCase{"FloatFromInt", 3, Target::Float, true, 3},
        GetterCase{"FloatFromDoubleNarrowed", 0.1, Target::Float, true, static_cast<double>(0.1f)},
        GetterCase{"FloatFromHugeDouble", 1e300, Target::Float, true, kInf},
        GetterCase{"FloatFromGroupedText", "1,000.5", Target::Float, true, 1000.5},
        GetterCase{"FloatFromExponentText", " -2.5E2 ", Target::Float, true, -250},
        GetterCase{"FloatFromNaNWord", "NaN", Target::Float, true, kNaN},
        GetterCase{"FloatFromInfinityWord", "-Infinity", Target::Float, true, -kInf},
        GetterCase{"FloatFromLeadingComma", ",5", Target::Float, false, 0},
        GetterCase{"FloatFromBadExponent", "1e", Target::Float, false, 0},
        GetterCase{"FloatFromWord", "abc", Target::Float, false, 0},
        GetterCase{"FloatFromFalse", false, Target::Float, true, 0},
        GetterCase{"BoolFromTextAnyCase", " tRuE ", Target::Bool, true, 1},
        GetterCase{"BoolFromTextFalse", "False", Target::Bool, true, 0},
        GetterCase{"BoolFromTextOne", "1", Target::Bool, false, 0},
        GetterCase{"BoolFromTwo", 2, Target::Bool, true, 1},
        GetterCase{"BoolFromZero", std::int64_t{0}, Target::Bool, true, 0},
        GetterCase{"BoolFromNaN", std::numeric_limits<float>::quiet_NaN(), Target::Bool, true, 1},
        GetterCase{"BoolFromNull", nullptr, Target::Bool, false, 0},
        GetterCase{"BoolFromBytes", std::make_shared<BrivoBytes>(), Target::Bool, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing key leaves zero in the TryGetValue output and gives the caller's default from the
// SafeGet calls. For a record pointer that default must come back as the very same object.
TEST(BrivoObjectGetters, MissingKeyGivesDefaultAndZeroValue) {
    auto obj = BrivoObject::Create();
    int v = 3;
    EXPECT_FALSE(BrivoObject::TryGetValue<int>(*obj, "k", v));
    EXPECT_EQ(v, 0);
    EXPECT_EQ(obj->SafeGetValue<int>("k", 9), 9);
    EXPECT_EQ(obj->SafeGetString("k", "dflt"), "dflt");
    auto fallback = BrivoObject::Create();
    EXPECT_EQ(obj->SafeGetValue<BrivoObjectPtr>("k", fallback), fallback);
}

// A key that is present with null is not the same as a missing key. An int can't express "none"
// and falls back to the default 4, whereas optional strings, records and lists return their own
// empty state and ignore the default.
TEST(BrivoObjectGetters, PresentNullGivesNoneForReferenceKindsNotTheDefault) {
    auto obj = BrivoObject::Create({{"n", nullptr}});
    EXPECT_EQ(obj->SafeGetValue<int>("n", 4), 4);
    EXPECT_EQ(obj->SafeGetValue<std::optional<std::string>>("n", "dflt"), std::nullopt);
    EXPECT_EQ(obj->SafeGetValue<BrivoObjectPtr>("n", BrivoObject::Create()), nullptr);
    EXPECT_EQ(obj->SafeGetValue<BrivoListPtr>("n", std::make_shared<BrivoList>()), nullptr);
    // A plain string has no empty state apart from "", so that is what a stored null gives, not
    // "dflt".
    EXPECT_EQ(obj->SafeGetString("n", "dflt"), "");
}

// Numbers convert between kinds, but containers don't: asking for another container type gives the
// default even where the contents could be carried over.
TEST(BrivoObjectGetters, ReferenceKindsNeedTheExactKind) {
    auto ints = std::make_shared<BrivoIntList>(BrivoIntList{1, 2});
    auto plain = BrivoMap::Create({{"a", 1}});
    auto obj = BrivoObject::Create({{"ints", ints}, {"plain", plain}, {"text", "x"}});
    EXPECT_EQ(obj->SafeGetValue<BrivoListPtr>("ints", nullptr), nullptr);  // a list of ints is not a list of values
    EXPECT_EQ(obj->SafeGetValue<BrivoIntListPtr>("ints", nullptr), ints);
    EXPECT_EQ(obj->SafeGetValue<BrivoObjectPtr>("plain", nullptr), nullptr);  // a plain map is not a record
    EXPECT_EQ(obj->SafeGetValue<BrivoMapPtr>("plain", nullptr), plain);
    EXPECT_EQ(obj->SafeGetValue<BrivoObjectPtr>("text", nullptr), nullptr);
    // Asking for a BrivoValue takes whatever is stored, so it succeeds without any conversion.
    BrivoValue any;
    EXPECT_TRUE(BrivoObject::TryGetValue<BrivoValue>(*obj, "text", any));
    EXPECT_EQ(*any.AsString(), "x");
}

// The rows sit on both sides of the switch to exponent form: 0.0001 stays plain but 1e-5 becomes
// "1E-05", and 123456789012345 stays plain but 1e15 becomes "1E+15". 0.1f must give "0.1", which
// means formatting it as a float; widened to double it would show extra digits. Negative zero
// keeps its sign.
TEST(BrivoObjectGetters, SafeGetStringGivesInvariantText) {
    const std::pair<BrivoValue, std::string> cases[] = {
        {true, "True"},
        {false, "False"},
        {12, "12"},
        {-12, "-12"},
        {std::uint64_t{18446744073709551615ull}, "18446744073709551615"},
        {1.5f, "1.5"},
        {0.1f, "0.1"},
        {1e20f, "1E+20"},
        {1e-5, "1E-05"},
        {0.0001, "0.0001"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},
        {-0.0, "-0"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
        {"text", "text"},
    };
    for (const auto& [value, text] : cases) {
        // Both ways of asking for text are checked against the same expectation, so they can't
        // drift apart.
        BrivoObject obj{{"k", value}};
        EXPECT_EQ(obj.SafeGetString("k", "dflt"), text);
        EXPECT_EQ(obj.SafeGetValue<std::string>("k", "dflt"), text);
    }
    // A record has no text form, so the default is returned instead of an empty string.
    BrivoObject record{{"k", BrivoObject::Create()}};
    EXPECT_EQ(record.SafeGetString("k", "dflt"), "dflt");
}

// ---- ContentEquals ----

TEST(BrivoObjectContentEquals, OrderDoesNotMatterKindsDo) {
    // nestedA and nestedB have equal content but are separate objects. The table uses them to show
    // that nested records compare by identity, not by content.
    auto nestedA = BrivoObject::Create({{"x", 1}});
    auto nestedB = BrivoObject::Create({{"x", 1}});
    auto list = std::make_shared<BrivoList>(BrivoList{1});
    auto nan = std::numeric_limits<float>::quiet_NaN();
    // The name is only streamed into the failure message. The pointers may be null, which the last
    // two rows rely on.
    struct Case {
        const char* name;
        BrivoObjectPtr a, b;
        bool equal;
    } cases[] = {
        {"order", BrivoObject::Create({{"a", 1}, {"b", "x"}}), BrivoObject::Create({{"b", "x"}, {"a", 1}}), true},
        {"int32 vs float", BrivoObject::Create({{"a", 1}}), BrivoObject::Create({{"a", 1.0f}}), false},
        {"int32 vs int64", BrivoObject::Create({{"a", 1}}), BrivoObject::Create({{"a", std::int64_t{1}}}), false},
        {"float vs double", BrivoObject::Create({{"a", 1.0f}}), BrivoObject::Create({{"a", 1.0}}), false},
        {"nan equals nan", BrivoObject::Create({{"a", nan}}), BrivoObject::Create({{"a", nan}}), true},
        {"nulls", BrivoObject::Create({{"a", nullptr}}), BrivoObject::Create({{"a", nullptr}}), true},
        {"null vs missing key", BrivoObject::Create({{"a", nullptr}}), BrivoObject::Create({{"b", nullptr}}), false},
        {"count", BrivoObject::Create({{"a", 1}}), BrivoObject::Create({{"a", 1}, {"b", 2}}), false},
        {"equal nested, other objects", BrivoObject::Create({{"r", nestedA}}), BrivoObject::Create({{"r", nestedB}}),
         false},
        {"same nested object", BrivoObject::Create({{"r", nestedA}}), BrivoObject::Create({{"r", nestedA}}), true},
        {"same list object", BrivoObject::Create({{"l", list}}), BrivoObject::Create({{"l", list}}), true},
        {"strings differ", BrivoObject::Create({{"a", "x"}}), BrivoObject::Create({{"a", "y"}}), false},
        {"one none", BrivoObject::Create(), nullptr, false},
        {"both none", nullptr, nullptr, true},
    };
    // Two null pointers count as equal, one null pointer doesn't, and neither case may
    // dereference.
    for (const Case& c : cases) EXPECT_EQ(BrivoObject::ContentEquals(c.a, c.b), c.equal) << c.name;
    EXPECT_TRUE(BrivoObject::ContentEquals(nestedA, nestedA));
}

// ---- Dispose ----

TEST(BrivoObjectDispose, EmptiesNestedRecordsButNotRecordsInLists) {
    // inner sits directly under a key of outer, while inList is reachable only through a list.
    // Dispose has to empty the first and leave the second alone.
    auto inner = BrivoObject::Create({{"x", 1}});
    auto inList = BrivoObject::Create({{"y", 2}});
    auto outer =
        BrivoObject::Create({{"inner", inner}, {"list", std::make_shared<BrivoList>(BrivoList{inList})}});
    outer->Dispose();
    // The test still holds its own pointers to inner and inList, so it can tell an emptied record
    // from one that was merely released.
    EXPECT_EQ(outer->Count(), 0u);
    EXPECT_EQ(inner->Count(), 0u);
    EXPECT_EQ(inList->Count(), 1u);
    outer->Set("again", 1);  // still usable
    EXPECT_EQ(outer->SafeGetValue<int>("again", 0), 1);
}

// The record holds a shared pointer to itself, so it would keep itself alive after the last
// outside pointer is gone. Emptying it through Dispose breaks that cycle.
TEST(BrivoObjectDispose, RecordHoldingItselfIsDisposedOnce) {
    auto obj = BrivoObject::Create({{"a", 1}});
    obj->Set("self", obj);
    obj->Dispose();  // must not recurse forever
    EXPECT_EQ(obj->Count(), 0u);
}

TEST(BrivoRequestDescriptorTest, BuiltFromTypeString) {
    Brivo::BrivoRequestDescriptor empty;
    EXPECT_FALSE(empty.MessageType.has_value());
    EXPECT_EQ(empty.Data, nullptr);
    // Copy-initialization from a literal compiles only while the descriptor has a non-explicit
    // constructor that takes text.
    Brivo::BrivoRequestDescriptor fromText = "attr.set";
    // Comparing an optional with a literal is false when the optional is empty, so this also
    // checks that a type was set.
    EXPECT_EQ(fromText.MessageType, "attr.set");
    EXPECT_EQ(fromText.Data, nullptr);
}

}  // namespace
}  // namespace Corvel

namespace Corvel {
namespace {

// Maps switch to a hash index at BrivoMap::INDEX_THRESHOLD entries and back when they shrink;
// lookups, order and removal must hold on both sides of the switch.
TEST(BrivoObjectMap, RecordMadeWithRoomBehavesAsAnyOther) {
    // Room for two entries is asked for, and the steps below then move out of the record, outgrow
    // its room, copy it and refill it.
    auto record = BrivoObject::CreateWithRoom(2);
    // Set returns the object, so calls can be chained. The JSON text is used below because it
    // shows keys, values and order in one comparison.
    record->Set("a", 1).Set("b", 2);
    BrivoObject moved(std::move(*record));  // the entries leave the room, which stays with its block
    EXPECT_EQ(moved.ToJSONString(), "{\"a\":1,\"b\":2}");
    // A moved-from record must be empty and usable again, a stronger promise than the standard
    // library makes for its own types in general.
    EXPECT_EQ(record->Count(), 0u);
    record->Set("c", 3).Set("d", 4).Set("e", 5);  // past its room
    EXPECT_TRUE(record->Remove("c"));
    // Copies the record after it outgrew its room and lost its first entry, so the copy must carry
    // only d and e.
    EXPECT_EQ(BrivoObject(*record).ToJSONString(), "{\"d\":4,\"e\":5}");
    *record = moved;
    // Assignment replaces the old content: d and e must be gone, not merged with a and b.
    EXPECT_EQ(record->ToJSONString(), "{\"a\":1,\"b\":2}");
    // moved already held these same entries, so its text can't show that anything was transferred.
    // The check on "f" below does, since a and b must no longer be in record.
    moved = std::move(*record);
    EXPECT_EQ(moved.ToJSONString(), "{\"a\":1,\"b\":2}");
    record->Set("f", 6);
    EXPECT_EQ(record->ToJSONString(), "{\"f\":6}");
}

// Grows a map past the index threshold, shrinks it by half and grows it a little again, checking
// lookups along the way.
TEST(BrivoObjectMap, LookupsHoldAcrossTheIndexThreshold) {
    auto obj = BrivoObject::Create();
    // Four entries past the threshold, so inserts and lookups also run for a while after the
    // switch.
    const int n = static_cast<int>(BrivoMap::INDEX_THRESHOLD) + 4;
    for (int i = 0; i < n; ++i) {
        obj->Set("k" + std::to_string(i), i);
        // Reads back every key after each insert, which pins a failure to the exact size at which
        // it begins. ASSERT stops there instead of repeating the error for all later sizes.
        for (int j = 0; j <= i; ++j) ASSERT_EQ(obj->SafeGetValue<int>("k" + std::to_string(j), -1), j) << i;
    }
    // Removing from the front shifts the remaining entries each time, so the positions behind
    // later lookups keep changing.
    for (int i = 0; i < n; i += 2) ASSERT_TRUE(obj->Remove("k" + std::to_string(i)));
    // Asks for removed keys as well as kept ones, because a stale index entry could still claim
    // that an even key exists.
    for (int i = 0; i < n; ++i) EXPECT_EQ(obj->ContainsKey("k" + std::to_string(i)), i % 2 == 1) << i;
    obj->Set("k1", 100);
    obj->Set("new", 1);
    // "k1" leads because "k0" was removed and setting "k1" again keeps its place, while "new" is a
    // fresh key and goes last.
    auto keys = obj->Keys();
    EXPECT_EQ(keys.front(), "k1");
    EXPECT_EQ(keys.back(), "new");
    EXPECT_EQ(obj->SafeGetValue<int>("k1", 0), 100);
    // The copy must be able to look up keys by itself, including the last one added.
    auto copy = BrivoObject::CopyOf(*obj);
    EXPECT_EQ(copy->SafeGetValue<int>("new", 0), 1);
}

}  // namespace
}  // namespace Corvel
