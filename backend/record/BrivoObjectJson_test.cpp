/*
 * Checks the exact text of the own JSON writer, a round trip through its reader, and the standard
 * JSON pair in both directions. A table of values and expected texts drives the writer through one
 * parameterised test; the other tests build a record or parse a text and then inspect kinds, keys,
 * order and errors. The tests share no mutable state, only a small convertible type that both
 * writers must turn into null.
 */
#include "backend/record/BrivoObject.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>

namespace Corvel {
namespace {

// Returns a non-empty record, so a writer that converted it would show {"a":1} in place of the
// expected null.
struct Conv : IBrivoObjectConvertable {
    BrivoObjectPtr ConvertToBrivoObject() const override { return BrivoObject::Create({{"a", 1}}); }
};

struct WriteCase {
    // Becomes part of the generated test name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char* name;
    BrivoValue value;
    const char* json;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class OwnJSONWriter : public ::testing::TestWithParam<WriteCase> {};

TEST_P(OwnJSONWriter, WritesTheExactText) {
    EXPECT_EQ(BrivoObject::ConvertToJSONString(GetParam().value), GetParam().json);
}

// The expected texts pin details that a change could easily shift: 9007199254740993 is one above
// 2^53 and would lose its last digit through a double, and -0.0f keeps its sign. Control and
// non-ASCII bytes are expected unescaped.
INSTANTIATE_TEST_SUITE_P(
    Table, OwnJSONWriter,
    ::testing::Values(
        WriteCase{"Quote", BrivoObject::Create({{"q", "a\"b"}}), "{\"q\":\"a\\\"b\"}"},
        WriteCase{"Backslash", BrivoObject::Create({{"q", "a\\b"}}), "{\"q\":\"a\\\\b\"}"},
        WriteCase{"ControlAndNonAsciiRaw", BrivoObject::Create({{"q", "a\nb\t\xC3\xA9"}}), "{\"q\":\"a\nb\t\xC3\xA9\"}"},
        WriteCase{"ParamsKeyRenamed", BrivoObject::Create({{"params", 1}, {"paramsX", 2}}), "{\"param\":1,\"paramsX\":2}"},
        WriteCase{"KeyWrittenRaw", BrivoObject::Create({{"a\"b", 1}}), "{\"a\"b\":1}"},
        WriteCase{"InsertionOrder", BrivoObject::Create({{"z", 1}, {"a", 2}}), "{\"z\":1,\"a\":2}"},
        WriteCase{"Booleans", BrivoObject::Create({{"t", true}, {"f", false}}), "{\"t\":true,\"f\":false}"},
        WriteCase{"Null", BrivoObject::Create({{"n", nullptr}}), "{\"n\":null}"},
        WriteCase{"Convertible", BrivoObject::Create({{"c", std::make_shared<Conv>()}}), "{\"c\":null}"},
        WriteCase{"Integers", std::make_shared<BrivoList>(BrivoList{-12, std::int64_t{9007199254740993LL},
                                                                    std::uint16_t{7}, 4000000000u,
                                                                    std::uint64_t{18446744073709551615ull}}),
                  "[-12,9007199254740993,7,4000000000,18446744073709551615]"},
        WriteCase{"Floats", std::make_shared<BrivoList>(BrivoList{1e20f, 1.5f, 0.1f, 0.1, 1e-7, 100.0f, -0.0f}),
                  "[1e+20,1.5,0.1,0.1,1e-07,100,-0]"},
        WriteCase{"NonFinite", std::make_shared<BrivoList>(BrivoList{std::numeric_limits<float>::quiet_NaN(),
                                                                     std::numeric_limits<double>::infinity()}),
                  "[nan,infinity]"},
        WriteCase{"TypedLists", BrivoObject::Create({{"i", std::make_shared<BrivoIntList>(BrivoIntList{1, 2})},
                                                     {"s", std::make_shared<BrivoStringList>(BrivoStringList{"x"})},
                                                     {"b", std::make_shared<BrivoBytes>(BrivoBytes{1, 200})}}),
                  "{\"i\":[1,2],\"s\":[\"x\"],\"b\":[1,200]}"},
        WriteCase{"PlainMapAndNested", BrivoObject::Create({{"m", BrivoMap::Create({{"k", "v"}})},
                                                            {"r", BrivoObject::Create({{"l", std::make_shared<BrivoList>()}})}}),
                  "{\"m\":{\"k\":\"v\"},\"r\":{\"l\":[]}}"},
        WriteCase{"TopLevelString", "s", "\"s\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OwnJSONRoundTrip, EscapedAndRawCharactersReadBack) {
    auto obj = BrivoObject::Create({{"q", "say \"hi\""}, {"b", "c:\\dir"}, {"lf", "one\ntwo"}, {"params", 3}});
    // Reading uses the default strict mode, so this also shows that it accepts the raw line feed
    // the writer leaves inside a string.
    auto back = BrivoObject::FromJSONString(obj->ToJSONString());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->SafeGetString("q"), "say \"hi\"");
    EXPECT_EQ(back->SafeGetString("b"), "c:\\dir");
    EXPECT_EQ(back->SafeGetString("lf"), "one\ntwo");
    // The writer renames the key, so the 3 comes back under "param" only.
    EXPECT_FALSE(back->ContainsKey("params"));
    EXPECT_EQ(back->SafeGetValue<int>("param", 0), 3);
}

TEST(StandardJSON, WritesStandardEscapingAndNumbers) {
    auto obj = BrivoObject::Create({{"a", "x\"\n"},
                                    {"b", std::make_shared<BrivoList>(BrivoList{1, 2.5})},
                                    {"c", nullptr},
                                    {"d", true},
                                    {"f", 0.1f},
                                    {"ids", std::make_shared<BrivoIntList>(BrivoIntList{3})},
                                    {"m", BrivoMap::Create({{"k", std::uint64_t{18446744073709551615ull}}})},
                                    {"conv", std::make_shared<Conv>()},
                                    {"bad", "\xFF"}});
    // The lone byte FF is not valid UTF-8 and comes out as EF BF BD, the encoding of U+FFFD.
    EXPECT_EQ(obj->ToStandardJSONString(),
              "{\"a\":\"x\\\"\\n\",\"b\":[1,2.5],\"c\":null,\"d\":true,\"f\":0.1,\"ids\":[3],"
              "\"m\":{\"k\":18446744073709551615},\"conv\":null,\"bad\":\"\xEF\xBF\xBD\"}");
}

TEST(StandardJSON, ReadsObjectsAsRecordsWithPlainNestedMaps) {
    auto obj = BrivoObject::FromStandardJSONString(R"({"n":5,"big":9223372036854775808,"f":1.5,"s":"x","o":{"k":1},"l":[1,"a"]})");
    EXPECT_EQ((*obj)["n"].Kind(), BrivoValueKind::Int64);
    // 9223372036854775808 is one more than int64_t can hold, so it keeps the unsigned kind, while
    // 5 becomes Int64.
    EXPECT_EQ((*obj)["big"].Kind(), BrivoValueKind::UInt64);
    EXPECT_EQ((*obj)["f"].Kind(), BrivoValueKind::Double);
    EXPECT_EQ(obj->SafeGetValue<int>("n", 0), 5);
    EXPECT_EQ(obj->SafeGetValue<BrivoObjectPtr>("o", nullptr), nullptr);  // nested objects are plain maps
    auto plain = obj->SafeGetValue<BrivoMapPtr>("o", nullptr);
    // Ends the test on failure, since the next check dereferences plain.
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(BrivoObject::SafeGetValue<int>(*plain, "k", 0), 1);
    EXPECT_EQ(BrivoObject::ConvertToJSONString((*obj)["l"]), "[1,\"a\"]");
    EXPECT_EQ(obj->Keys(), (std::vector<std::string>{"n", "big", "f", "s", "o", "l"}));
}

TEST(StandardJSON, WrapsOtherValuesAsData) {
    const std::pair<const char*, const char*> cases[] = {
        {"[1,2]", "{\"data\":[1,2]}"}, {"null", "{\"data\":null}"}, {"\"s\"", "{\"data\":\"s\"}"}};
    // The own writer serves to show the result. The null case expects a record holding a null
    // value, not a null pointer, which the call to ToJSONString relies on.
    for (const auto& [text, json] : cases) EXPECT_EQ(BrivoObject::FromStandardJSONString(text)->ToJSONString(), json);
}

TEST(StandardJSON, LibraryErrorsReachTheCallerAndDepthIsBounded) {
    EXPECT_THROW(BrivoObject::FromStandardJSONString("{\"a\":"), nlohmann::json::parse_error);
    EXPECT_THROW(BrivoObject::FromStandardJSONString(std::string(100000, '[')), std::exception);
    // The brackets balance, so only the depth limit can reject this text. The unclosed text above
    // is wrong on both counts, and its check accepts any std::exception.
    EXPECT_THROW(BrivoObject::FromStandardJSONString(std::string(100000, '[') + std::string(100000, ']')),
                 BrivoJSONParseError);
    std::string ok = std::string(100, '[') + std::string(100, ']');
    // One hundred levels stay within the limit, and the whole array counts as the single entry
    // "data".
    EXPECT_EQ(BrivoObject::FromStandardJSONString(ok)->Count(), 1u);
}

}  // namespace
}  // namespace Corvel
