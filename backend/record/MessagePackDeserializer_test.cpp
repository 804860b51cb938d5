/*
 * Checks the reader's results and refusals against byte arrays written out by hand, then against
 * messages from this program's own writer and from the msgpack library. Two parameterized suites
 * take the table rows: one compares kind and JSON text, the other looks for a piece of the error
 * message. The single tests after them cover offsets, streams, record identity and lifetime, the
 * value cap, the nesting limit and truncated input. Expected offsets and counts are worked out
 * from the bytes, so changing a row's bytes means working out its error text again.
 */
#include "backend/record/MessagePackDeserializer.h"

#include "backend/record/MessagePackSerializerNonAlloc.h"
#include "backend/record/MessagePackTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace Corvel::MessagePack {
namespace {

using TestSupport::Bytes;
using TestSupport::Describe;

// One row of the accepted-format table. Kind and JSON are both kept because the text alone cannot
// separate them: Float32 and Float64 both print 1.5, and only the kind tells Float from Double.
struct ReadCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    BrivoValueKind kind;
    std::string json;  // the value's own JSON text
};
// googletest finds this overload by argument-dependent lookup and prints the row's name in a
// failure instead of dumping the struct's raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReaderKinds : public ::testing::TestWithParam<ReadCase> {};

// Parse takes the row's vector as a span and reads one value. The kind name is streamed into the
// first check because a bare enum value in a failure would be hard to read.
TEST_P(ReaderKinds, GivesTheTableKindAndValue) {
    BrivoValue v = MessagePackDeserializer::Parse(GetParam().bytes);
    EXPECT_EQ(v.Kind(), GetParam().kind) << BrivoValueKindName(v.Kind());
    EXPECT_EQ(BrivoObject::ConvertToJSONString(v), GetParam().json);
}

using K = BrivoValueKind;
// Expected values follow from the bytes: 0xE0 is 224 - 256 = -32, 0x92 is 0x90 plus 2 elements,
// and 0x3FC00000 is 1.5 as a 32-bit float. The signed rows use the lowest value of each width, so
// a missing sign extension would show as a large positive number. The axb and ayb keys agree in
// length, first byte and last byte, so telling them apart needs the middle byte. The lambda at the
// end turns each row's name into the test name, so names must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Table, ReaderKinds,
    ::testing::Values(
        ReadCase{"PositiveFixint", Bytes({0x7F}), K::Int32, "127"},
        ReadCase{"NegativeFixint", Bytes({0xE0}), K::Int32, "-32"},
        ReadCase{"MinusOne", Bytes({0xFF}), K::Int32, "-1"},
        ReadCase{"Fixmap", Bytes({0x81, 0xA1, 'a', 0x01}), K::Record, "{\"a\":1}"},
        ReadCase{"Fixarray", Bytes({0x92, 0x01, 0xC3}), K::List, "[1,true]"},
        ReadCase{"Fixstr", Bytes({0xA3, 'a', 'b', 'c'}), K::String, "\"abc\""},
        ReadCase{"Nil", Bytes({0xC0}), K::Null, "null"},
        ReadCase{"False", Bytes({0xC2}), K::Bool, "false"},
        ReadCase{"True", Bytes({0xC3}), K::Bool, "true"},
        ReadCase{"Bin8", Bytes({0xC4, 0x02, 0x0A, 0x0B}), K::Bytes, "[10,11]"},
        ReadCase{"Bin16", Bytes({0xC5, 0x00, 0x01, 0x07}), K::Bytes, "[7]"},
        ReadCase{"Bin32", Bytes({0xC6, 0x00, 0x00, 0x00, 0x01, 0x07}), K::Bytes, "[7]"},
        ReadCase{"Float32", Bytes({0xCA, 0x3F, 0xC0, 0x00, 0x00}), K::Float, "1.5"},
        ReadCase{"Float64", Bytes({0xCB, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0}), K::Double, "1.5"},
        ReadCase{"Uint8", Bytes({0xCC, 0xFF}), K::Int32, "255"},
        ReadCase{"Uint16", Bytes({0xCD, 0x00, 0x05}), K::UInt16, "5"},
        ReadCase{"Uint32", Bytes({0xCE, 0xFF, 0xFF, 0xFF, 0xFF}), K::UInt32, "4294967295"},
        ReadCase{"Uint64", Bytes({0xCF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), K::UInt64,
                 "18446744073709551615"},
        ReadCase{"Int8", Bytes({0xD0, 0x80}), K::Int32, "-128"},
        ReadCase{"Int16", Bytes({0xD1, 0x80, 0x00}), K::Int32, "-32768"},
        ReadCase{"Int32", Bytes({0xD2, 0x80, 0x00, 0x00, 0x00}), K::Int32, "-2147483648"},
        ReadCase{"Int64", Bytes({0xD3, 0x80, 0, 0, 0, 0, 0, 0, 0}), K::Int64, "-9223372036854775808"},
        ReadCase{"Str8", Bytes({0xD9, 0x03, 'a', 'b', 'c'}), K::String, "\"abc\""},
        ReadCase{"Str16", Bytes({0xDA, 0x00, 0x01, 'a'}), K::String, "\"a\""},
        ReadCase{"Str32", Bytes({0xDB, 0x00, 0x00, 0x00, 0x01, 'a'}), K::String, "\"a\""},
        ReadCase{"Array16", Bytes({0xDC, 0x00, 0x02, 0x01, 0x02}), K::List, "[1,2]"},
        ReadCase{"Array32", Bytes({0xDD, 0x00, 0x00, 0x00, 0x01, 0x01}), K::List, "[1]"},
        ReadCase{"Map16", Bytes({0xDE, 0x00, 0x01, 0xA1, 'a', 0x01}), K::Record, "{\"a\":1}"},
        ReadCase{"Map32", Bytes({0xDF, 0x00, 0x00, 0x00, 0x01, 0xA1, 'a', 0x01}), K::Record, "{\"a\":1}"},
        ReadCase{"Str8Key", Bytes({0x81, 0xD9, 0x01, 'k', 0x02}), K::Record, "{\"k\":2}"},
        ReadCase{"RepeatedKeyKeepsLast", Bytes({0x82, 0xA1, 'a', 0x01, 0xA1, 'a', 0x02}), K::Record, "{\"a\":2}"},
        ReadCase{"RepeatedKeyKeepsFirstPlace", Bytes({0x83, 0xA1, 'a', 0x01, 0xA1, 'b', 0x02, 0xA1, 'a', 0x03}), K::Record,
                 "{\"a\":3,\"b\":2}"},
        ReadCase{"EmptyMapAndArray", Bytes({0x92, 0x80, 0x90}), K::List, "[{},[]]"},
        ReadCase{"EmptyMapAlone", Bytes({0x80}), K::Record, "{}"},
        // Two invalid keys become the same text once sanitised: they fold as a repeated key.
        ReadCase{"KeysThatMeetWhenSanitisedFold", Bytes({0x82, 0xA1, 0xFF, 0x01, 0xA1, 0xFE, 0x02}), K::Record,
                 "{\"\xEF\xBF\xBD\":2}"},
        ReadCase{"SameHintDifferentKeys", Bytes({0x82, 0xA3, 'a', 'x', 'b', 0x01, 0xA3, 'a', 'y', 'b', 0x02}), K::Record,
                 "{\"axb\":1,\"ayb\":2}"},
        ReadCase{"InvalidUtf8Replaced", Bytes({0xA3, 0xFF, 'a', 0xC3}), K::String, "\"\xEF\xBF\xBD" "a\xEF\xBF\xBD\""}),
    [](const auto& info) { return std::string(info.param.name); });

// 0xCD gives the kind UInt16, yet a caller that asks for int must still get the number. The
// fallback of 0 differs from 5, so a getter that gave up on the kind would fail here.
TEST(MessagePackReader, Uint16IsReadAsIntThroughGetters) {
    auto v = MessagePackDeserializer::Parse(Bytes({0x81, 0xA1, 'p', 0xCD, 0x00, 0x05}));
    ASSERT_NE(v.AsRecord(), nullptr);
    EXPECT_EQ(v.AsRecord()->SafeGetValue<int>("p", 0), 5);
}

// The length bytes 0x80 0x00 are 32768, the first length with the top bit of 16 set. Read as a
// signed 16-bit number it would be -32768.
TEST(MessagePackReader, LongStr16) {
    auto bytes = Bytes({0xDA, 0x80, 0x00});
    bytes.resize(bytes.size() + 32768, 'q');
    auto v = MessagePackDeserializer::Parse(bytes);
    ASSERT_EQ(v.Kind(), BrivoValueKind::String);
    EXPECT_EQ(v.AsString()->size(), 32768u);
}

// Offset 1 and count 4 select 0x81 0xA1 'a' 0x01. The 0xEE on either side is a complete value by
// itself, the negative fixint -18, so starting one byte early would return a number instead of the
// map.
TEST(MessagePackReader, SegmentStartsAtOffsetAndEndsAtCount) {
    auto bytes = Bytes({0xEE, 0x81, 0xA1, 'a', 0x01, 0xEE});
    auto v = MessagePackDeserializer::Parse(bytes, 1, 4);
    EXPECT_EQ(BrivoObject::ConvertToJSONString(v), "{\"a\":1}");
    // The count is the limit: a message cut short is an error even when the array goes on.
    EXPECT_THROW(MessagePackDeserializer::Parse(bytes, 1, 3), MessagePackParseError);
    // Offset 5 plus count 2 ends at 7 in an array of 6 bytes. The segment is refused as a whole,
    // although the byte at index 5 alone would be a readable value.
    EXPECT_THROW(MessagePackDeserializer::Parse(bytes, 5, 2), MessagePackParseError);
}

TEST(MessagePackReader, StreamReadsFromItsPosition) {
    // The literal is split before the letter a because a hex escape takes as many hex digits as
    // follow it, and a is one of them.
    std::string data = std::string("xx") + "\x81\xA1" "a\x01";
    std::istringstream in(data);
    // The two bytes skipped are 'x', 0x78, which would read as the fixint 120. A parse that began
    // at the start of the stream would therefore return a number, not the map.
    in.seekg(2);
    EXPECT_EQ(BrivoObject::ConvertToJSONString(MessagePackDeserializer::Parse(in)), "{\"a\":1}");
}

// One row of the refusal table. The error field is matched as a substring, so a row can pin the
// offset and counts or just the part that matters to it.
struct BadCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* error;  // part of the message
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

// Joins `times` copies of unit and then the tail. Repeat({0x91}, 3, {0x00}) gives 91 91 91 00,
// which is three one-element arrays around a 0; with {0x81, 0xA0} each level is a map whose single
// key is the empty string.
std::vector<std::uint8_t> Repeat(std::vector<std::uint8_t> unit, std::size_t times, std::vector<std::uint8_t> tail) {
    std::vector<std::uint8_t> out;
    out.reserve(unit.size() * times + tail.size());
    for (std::size_t i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

class ReaderBadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(ReaderBadInput, FailsWithAParseErrorAndReadsNothingBeyondTheEnd) {
    // The bytes are copied to an exact-size heap block so that AddressSanitizer sees any read past it.
    const auto& src = GetParam().bytes;
    // An array of length zero is avoided by asking for one byte in the Empty row; the span below
    // still has length 0, so the reader is told there is no input.
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[src.size() ? src.size() : 1]);
    std::copy(src.begin(), src.end(), exact.get());
    // The exception is caught by hand because its text is checked as well as its type. An
    // exception of another type passes this handler and is reported by googletest as a failure.
    try {
        MessagePackDeserializer::Parse(std::span<const std::uint8_t>(exact.get(), src.size()));
        FAIL() << "no error";
    } catch (const MessagePackParseError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().error), std::string::npos) << e.what();
    }
}

// A count is checked against its smallest possible content, one byte per array element and two per
// map entry: the map count 65536 needs 131072 bytes. A length of 0x7FFFFFFF is accepted as a
// number and fails for lack of input, while 0x80000000 is already too large. With nested one-byte
// array headers the 513th sits at offset 512, which is the offset reported. In the last row 10
// fits the 10 bytes left and 7 fits the 7 left, but 10 + 7 = 17 exceeds the message's 13.
INSTANTIATE_TEST_SUITE_P(
    Table, ReaderBadInput,
    ::testing::Values(
        BadCase{"Empty", {}, "unexpected end of input at offset 0"},
        BadCase{"MapValueMissing", Bytes({0x82, 0xA1, 'a', 0x01, 0xA1, 'b'}), "unexpected end of input at offset 6"},
        BadCase{"KeyMissing", Bytes({0x81}), "count 1 at offset 0 needs at least 2 bytes, 0 left"},
        BadCase{"StringCut", Bytes({0xA5, 'a', 'b'}), "unexpected end of input at offset 1"},
        BadCase{"KeyStringCut", Bytes({0x81, 0xA5, 'a', 'b'}), "unexpected end of input"},
        BadCase{"Uint16Cut", Bytes({0xCD, 0x00}), "unexpected end of input"},
        BadCase{"Float64Cut", Bytes({0xCB, 0x3F, 0xF8}), "unexpected end of input"},
        BadCase{"Str32LengthCut", Bytes({0xDB, 0x00, 0x00}), "unexpected end of input"},
        BadCase{"Bin32LongerThanInput", Bytes({0xC6, 0x7F, 0xFF, 0xFF, 0xFF, 0x01}), "unexpected end of input"},
        BadCase{"Array32CountBeyondInput", Bytes({0xDD, 0x7F, 0xFF, 0xFF, 0xFF, 0x01}),
                "count 2147483647 at offset 0 needs at least 2147483647 bytes, 1 left"},
        BadCase{"Array16CountBeyondInput", Bytes({0xDC, 0xFF, 0xFF, 0x01, 0x02}), "needs at least 65535 bytes, 2 left"},
        BadCase{"Map32CountBeyondInput", Bytes({0xDF, 0x00, 0x01, 0x00, 0x00, 0xA0, 0x01}), "needs at least 131072 bytes, 2 left"},
        BadCase{"NestedCountBeyondInput", Bytes({0x91, 0x91, 0xDD, 0x00, 0x10, 0x00, 0x00}), "count 1048576 at offset 2 needs"},
        BadCase{"Length32TooLarge", Bytes({0xDB, 0x80, 0x00, 0x00, 0x00}), "length 2147483648 at offset 0 is too large"},
        BadCase{"Count32TooLarge", Bytes({0xDF, 0xFF, 0xFF, 0xFF, 0xFF}), "is too large"},
        BadCase{"ArraysNested100000Deep", Repeat({0x91}, 100000, {0x00}), "nesting deeper than 512 levels at offset 512"},
        BadCase{"MapsNested100000Deep", Repeat({0x81, 0xA0}, 100000, {0x00}), "nesting deeper than 512 levels"},
        BadCase{"ArraysNested513Deep", Repeat({0x91}, 513, {0x00}), "nesting deeper than 512"},
        // Formats outside the reader's subset are refused, never read as a value the sender did not write.
        BadCase{"NeverUsed", Bytes({0xC1}), "unsupported format 0xC1 (never used) at offset 0"},
        BadCase{"Ext8", Bytes({0x94, 0xC7, 0x01, 0x05, 0x00}), "unsupported format 0xC7 (ext 8) at offset 1"},
        BadCase{"Ext16", Bytes({0xC8, 0x00, 0x01, 0x05, 0x00}), "unsupported format 0xC8 (ext 16) at offset 0"},
        BadCase{"Ext32", Bytes({0xC9, 0x00, 0x00, 0x00, 0x01, 0x05, 0x00}), "(ext 32) at offset 0"},
        BadCase{"Fixext1", Bytes({0xD4, 0x05, 0x00}), "unsupported format 0xD4 (fixext 1)"},
        BadCase{"Fixext16", Repeat({0xD8}, 1, Repeat({0x00}, 17, {})), "unsupported format 0xD8 (fixext 16)"},
        // {"x": ext, "role": "user"} to any MessagePack reader; skipping only the format byte made it "admin".
        BadCase{"ExtCannotHideAField",
                Bytes({0x82, 0xA1, 0x78, 0xD8, 0xA4, 0x72, 0x6F, 0x6C, 0x65, 0xA5, 0x61, 0x64, 0x6D, 0x69, 0x6E, 0xC0,
                       0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xA4, 0x72, 0x6F, 0x6C, 0x65, 0xA4, 0x75, 0x73, 0x65, 0x72}),
                "unsupported format 0xD8 (fixext 16) at offset 3"},
        BadCase{"IntegerKey", Bytes({0x81, 0x01, 0x02}), "map key at offset 1 is not a string (format 0x01)"},
        BadCase{"Int16Key", Bytes({0x81, 0xD1, 0x00, 0x01, 0x02}), "map key at offset 1 is not a string (format 0xD1)"},
        BadCase{"NilKey", Bytes({0x81, 0xC0, 0x02}), "is not a string (format 0xC0)"},
        // Counts that each fit what is left but together claim more than the message holds.
        BadCase{"NestedCountsClaimTooMuch", Bytes({0xDC, 0x00, 0x0A, 0xDC, 0x00, 0x07, 0, 0, 0, 0, 0, 0, 0}),
                "count 7 at offset 3 claims more bytes than the message has (13)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The bytes after the map, 0xC1 and 0xC7, are both formats the reader refuses. The parse can
// succeed only if it stops at the end of the first value, and bytesRead is then 4: map header, key
// header, key and number.
TEST(MessagePackReader, ReportsTheLengthOfTheValueAndLeavesTheRest) {
    auto bytes = Bytes({0x81, 0xA1, 'a', 0x01, 0xC1, 0xC7});
    auto result = MessagePackDeserializer::ParseValue(bytes);
    EXPECT_EQ(BrivoObject::ConvertToJSONString(result.value), "{\"a\":1}");
    EXPECT_EQ(result.bytesRead, 4u);
}

// An empty map may be held without a record behind it until someone asks for one. The test checks
// that this cannot be noticed from outside: the bytes written, the identity shared by copies and
// the separation of two empty maps must all hold.
TEST(MessagePackReader, EveryEmptyMapIsARecordOfItsOwn) {
    // {"a": {}, "b": [{}, {}]}
    const auto bytes = Bytes({0x82, 0xA1, 'a', 0x80, 0xA1, 'b', 0x92, 0x80, 0x80});
    MessagePackSerializerNonAlloc writer;
    MessagePackSerializerNonAlloc::Buffer buffer;
    {
        // Only the outer record is requested here, so the three inner empty maps are written in
        // the state the parse left them in. Calling AsRecord on one of them first would lose this
        // case.
        BrivoValue untouched = MessagePackDeserializer::Parse(bytes);
        auto written = writer.Serialize(buffer, *untouched.AsRecord());
        EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.end()), bytes);
    }
    // A second parse starts again with fresh values for the identity checks below.
    BrivoValue message = MessagePackDeserializer::Parse(bytes);
    const BrivoList& list = *message.AsRecord()->SafeGetValue<BrivoListPtr>("b", nullptr);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Kind(), BrivoValueKind::Record);
    EXPECT_FALSE(BrivoValue::ContentEquals(list[0], list[1]));  // two records, not one
    BrivoValue copy = list[0];  // taken before anyone asked for the record
    BrivoObjectPtr first = list[0].AsRecord();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Count(), 0u);
    // The copy was made before the record was first requested, so both values must agree on one
    // object afterwards. If each made its own, a change through one would be lost to the other.
    EXPECT_EQ(copy.AsRecord(), first);
    EXPECT_EQ(*list[0].Get<BrivoObjectPtr>(), first);
    EXPECT_NE(list[1].AsRecord(), first);
    EXPECT_TRUE(BrivoObject::SafeGetValue<BrivoObjectPtr>(*message.AsRecord(), "a", nullptr));

    // The inner maps have now been requested, and the output must still match the input byte for
    // byte: an empty map is 0x80 either way.
    auto written = writer.Serialize(buffer, *message.AsRecord());
    EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.end()), bytes);

    // Only the first list element may change. The second element and the map under "a" must stay
    // empty, which shows that no empty record is shared between them.
    first->Set("k", 1);
    EXPECT_EQ(BrivoObject::ConvertToJSONString(message), "{\"a\":{},\"b\":[{\"k\":1},{}]}");
}

// Covers two things a record must survive: the end of the message it came from, and growth beyond
// the single entry it was parsed with.
TEST(MessagePackReader, RecordsOutliveTheirMessageAndGrowPastTheirRoom) {
    // 40 maps {"n": i}: past the first few, they share the message's blocks.
    std::vector<std::uint8_t> bytes{0xDC, 0x00, 40};
    // Each map takes four bytes, and i stays below 40, so it is its own positive fixint encoding.
    for (std::uint8_t i = 0; i < 40; ++i) bytes.insert(bytes.end(), {0x81, 0xA1, 'n', i});
    std::vector<BrivoObjectPtr> kept;
    {
        BrivoValue message = MessagePackDeserializer::Parse(bytes);
        // The message is destroyed at the end of this block, leaving the three pointers in kept as
        // the holders of their records.
        for (int i : {1, 20, 39}) kept.push_back((*message.AsList())[static_cast<std::size_t>(i)].AsRecord());
    }
    const int expected[] = {1, 20, 39};
    for (std::size_t k = 0; k < kept.size(); ++k) {
        EXPECT_EQ(kept[k]->SafeGetValue<int>("n", -1), expected[k]);
        // Twenty new keys join the parsed one, giving a count of 21. The parsed key must keep both
        // its value and its place at the front.
        for (int j = 0; j < 20; ++j) kept[k]->Set("k" + std::to_string(j), j);
        EXPECT_EQ(kept[k]->Count(), 21u);
        EXPECT_EQ(kept[k]->SafeGetValue<int>("k19", -1), 19);
        EXPECT_EQ(kept[k]->Keys().front(), "n");
    }
    // Let go out of order: the shared blocks are freed with the last record.
    kept[1].reset();
    kept[0].reset();
    EXPECT_EQ(kept[2]->SafeGetValue<int>("n", -1), 39);
}

TEST(MessagePackReader, ValueCapCountsEveryValueKeyAndContainer) {
    // [1, {"a": 2}] holds five values: the array, 1, the map, its key and its value.
    auto bytes = Bytes({0x92, 0x01, 0x81, 0xA1, 'a', 0x02});
    EXPECT_EQ(BrivoObject::ConvertToJSONString(MessagePackDeserializer::ParseValue(bytes, 5).value), "[1,{\"a\":2}]");
    try {
        // The array and its two elements make three values, and the key and value announced by the
        // map would make five. The error therefore names the map's header, at offset 2.
        MessagePackDeserializer::ParseValue(bytes, 4);
        FAIL() << "no error";
    } catch (const MessagePackParseError& e) {
        EXPECT_NE(std::string(e.what()).find("more than 4 values (count 1 at offset 2)"), std::string::npos) << e.what();
    }
    // The default cap is one million: a message of 1000001 nils is refused, one of 999999 read.
    auto nils = [](std::uint32_t n) {
        // Builds an array 32 header with n in big-endian order, followed by n bytes of 0xC0, each
        // a complete nil.
        auto out = Bytes({0xDD, static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                          static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
        out.resize(out.size() + n, 0xC0);
        return out;
    };
    // The array counts as a value too: 999999 nils make exactly 1000000 values and are read, while
    // 1000000 nils make one too many.
    EXPECT_EQ(MessagePackDeserializer::Parse(nils(999999)).SequenceSize(), 999999u);
    EXPECT_THROW(MessagePackDeserializer::Parse(nils(1000000)), MessagePackParseError);
}

// 512 one-element arrays around the number 7 are the deepest input allowed; the table above has
// the refusal at 513.
TEST(MessagePackReader, NestingUpToTheLimitIsRead) {
    auto bytes = Repeat({0x91}, MessagePackDeserializer::MAX_NESTING_DEPTH, {0x07});
    BrivoValue v = MessagePackDeserializer::Parse(bytes);
    int depth = 0;
    // Walks inward one list at a time. AsList gives null for the innermost number, which ends the
    // loop with v holding the 7.
    while (auto list = v.AsList()) {
        ++depth;
        ASSERT_EQ(list->size(), 1u);
        // The element is copied out before v is overwritten, because v holds the list that the
        // element sits in.
        BrivoValue next = (*list)[0];
        v = next;
    }
    EXPECT_EQ(depth, MessagePackDeserializer::MAX_NESTING_DEPTH);
    EXPECT_EQ(*v.Get<std::int32_t>(), 7);
}

// Each cut, from the empty input to one byte short, must raise the parse error. The outer map
// announces three entries, so no shorter prefix can be a complete message. The values bring in
// cuts inside wider numbers too: 70000 is written as uint 32, -200 as int 16 and 1.5 as float 64.
TEST(MessagePackReader, EveryPrefixOfAMessageFailsCleanly) {
    MessagePackSerializerNonAlloc writer;
    std::vector<std::uint8_t> buffer;
    auto message = BrivoObject::Create(
        {{"t", "attr.getAll"},
         {"id", 70000},
         {"data", BrivoObject::Create({{"f", 1.5}, {"l", std::make_shared<BrivoList>(BrivoList{"x", -200})}})}});
    // full is a view into buffer, so buffer must not be written to again while the loop and the
    // last check use it.
    auto full = writer.Serialize(buffer, *message);
    for (std::size_t n = 0; n < full.size(); ++n) {
        std::vector<std::uint8_t> prefix(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(MessagePackDeserializer::Parse(prefix), MessagePackParseError) << "prefix of " << n << " bytes";
    }
    EXPECT_EQ(BrivoObject::ConvertToJSONString(MessagePackDeserializer::Parse(full)), message->ToJSONString());
}

// Both readers get the same bytes from an encoder that shares no code with this program's writer,
// so a mistake made alike in our writer and reader would still show up.
TEST(MessagePackReaderInterop, ReadsWhatTheIndependentEncoderWrites) {
    msgpack::sbuffer sbuf;
    msgpack::packer<msgpack::sbuffer> pk(sbuf);
    // The count has to equal the number of key and value pairs packed below, currently 12. Adding
    // a field means raising it, or the message no longer matches its header.
    pk.pack_map(12);
    pk.pack(std::string("t"));
    pk.pack(std::string("user.login"));
    pk.pack(std::string("id"));
    pk.pack(std::int64_t{-5000000000LL});
    pk.pack(std::string("u16"));
    // The library packs integers in the smallest form that fits, so the values are chosen too big
    // for the next smaller one: 40000 needs uint 16 and 4000000000 needs uint 32.
    pk.pack_uint16(40000);
    pk.pack(std::string("u32"));
    pk.pack_uint32(4000000000u);
    pk.pack(std::string("u64"));
    pk.pack_uint64(18446744073709551615ull);
    pk.pack(std::string("neg"));
    pk.pack_int8(-100);
    pk.pack(std::string("f"));
    pk.pack_float(0.5f);
    pk.pack(std::string("d"));
    pk.pack_double(0.1);
    pk.pack(std::string("bin"));
    pk.pack_bin(3);
    pk.pack_bin_body("\x01\x02\xFF", 3);
    pk.pack(std::string("long"));
    // 70000 bytes is past 65535, which forces the 32-bit string length.
    pk.pack(std::string(70000, 'w'));
    pk.pack(std::string("list"));
    pk.pack_array(3);
    pk.pack_nil();
    pk.pack_true();
    pk.pack_map(1);
    pk.pack(std::string("k"));
    pk.pack(std::string("v"));
    pk.pack(std::string("wide"));
    pk.pack_array(20);
    // Twenty elements exceed the 15 a fixarray can hold, and the numbers run from 0 to 5700,
    // mixing fixint with uint 16.
    for (int i = 0; i < 20; ++i) pk.pack(i * 300);

    // The span looks straight into sbuf's storage without copying, so sbuf must stay unchanged
    // until both parses are done.
    auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(sbuf.data()), sbuf.size());
    BrivoValue ours = MessagePackDeserializer::Parse(bytes);
    msgpack::object_handle theirs = msgpack::unpack(sbuf.data(), sbuf.size());
    EXPECT_EQ(Describe(ours), Describe(theirs.get()));

    auto record = ours.AsRecord();
    ASSERT_NE(record, nullptr);
    // The kinds are checked one by one against the reader's own table. The -100 packed as int 8
    // comes back as Int32, because the narrow signed forms are widened.
    EXPECT_EQ((*record)["id"].Kind(), BrivoValueKind::Int64);
    EXPECT_EQ((*record)["u16"].Kind(), BrivoValueKind::UInt16);
    EXPECT_EQ((*record)["u32"].Kind(), BrivoValueKind::UInt32);
    EXPECT_EQ((*record)["neg"].Kind(), BrivoValueKind::Int32);
    EXPECT_EQ((*record)["f"].Kind(), BrivoValueKind::Float);
    EXPECT_EQ((*record)["d"].Kind(), BrivoValueKind::Double);
    EXPECT_EQ((*record)["bin"].Kind(), BrivoValueKind::Bytes);
}

}  // namespace
}  // namespace Corvel::MessagePack
