#include "backend/record/JSONDecoder.h"

#include "backend/record/BrivoObject.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Corvel {
namespace {

std::string ParseErrorOf(std::string_view text, bool strict) {
    try {
        JSONDecoder decoder(text, strict);
    } catch (const BrivoJSONParseError& e) {
        return e.what();
    }
    return "(no error)";
}

std::string Full(const std::string& message, int position, const std::string& near) {
    return "BrivoObjectJSONParserError : " + message + " at position: " + std::to_string(position) + " near \"" +
           near + "\"";
}

struct ErrorCase {
    const char* name;
    const char* text;
    bool strict;
    const char* message;
    int position;
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class JSONReaderErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(JSONReaderErrors, ReportExactTextAndPosition) {
    const ErrorCase& c = GetParam();
    EXPECT_EQ(ParseErrorOf(c.text, c.strict), Full(c.message, c.position, c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Table, JSONReaderErrors,
    ::testing::Values(
        ErrorCase{"EmptyText", "", true, "Unexpected end of input", 0},
        ErrorCase{"OnlyWhite", "  ", false, "Unexpected end of input", 2},
        ErrorCase{"DigitAfterZero", "01", true, "A digit cannot immediately follow 0", 2},
        ErrorCase{"DotWithoutDigit", "1.", true, "Expecting a digit", 2},
        ErrorCase{"MinusAlone", "-", true, "Expecting a digit", 1},
        ErrorCase{"MinusLetter", "-a", true, "Expecting a digit", 2},
        ErrorCase{"ExponentWithoutDigit", "1e", true, "Scientific notation number needs exponent value", 2},
        ErrorCase{"ExponentSignWithoutDigit", "1e+]", true, "Scientific notation number needs exponent value", 4},
        ErrorCase{"FloatOverflow", "[1e39]", true, "Number Infinity is not valid!", 6},
        ErrorCase{"NegativeOverflow", "[-1e39]", true, "Number -Infinity is not valid!", 7},
        ErrorCase{"TrailingCommaStrict", "[1,2,]", true, "Unexpected ]", 6},
        ErrorCase{"LoneCommaStrict", "[,]", true, "Unexpected ,", 3},
        ErrorCase{"LeadingCommaArray", "[,1]", false, "Leading commas are not supported. Expecting ']' but found 1", 4},
        ErrorCase{"LeadingCommaObject", "{,\"a\":1}", false,
                  "Leading commas are not supported.  Expecting '}' but found a", 6},
        ErrorCase{"ArrayMissingComma", "[1 2]", true, "Expecting ] or , but found 2", 5},
        ErrorCase{"ArrayEndsAfterComma", "[1,", true, "Unexpected end of input", 3},
        ErrorCase{"ArrayEndsAfterCommaLenient", "[1,", false, "Unexpected end of input", 3},
        ErrorCase{"ArrayNotClosed", "[1", true, "Unexpected end of input", 2},
        ErrorCase{"ObjectKeyNotString", "{1:2}", true, "Expecting string but found 1", 3},
        ErrorCase{"ObjectMissingColon", "{\"a\" 1}", true, "Expecting : but found 1", 7},
        ErrorCase{"ObjectMissingComma", "{\"a\":1 \"b\"}", true, "Expecting } or , but found b", 11},
        ErrorCase{"ObjectEndsAfterComma", "{\"a\":1,", true, "Unexpected end of input", 7},
        ErrorCase{"ObjectTrailingCommaStrict", "{\"a\":1,}", true, "Expecting string but found }", 8},
        ErrorCase{"ObjectValueMissing", "{\"a\":}", true, "Unexpected }", 6},
        ErrorCase{"LeftoverNumberStrict", "{} 1", true, "Unexpected characters left in input stream!", 4},
        ErrorCase{"LeftoverLetterStrict", "{}x", true, "Unexpected x encountered", 3},
        ErrorCase{"UnknownCharacter", "@", true, "Unexpected @ encountered", 1},
        ErrorCase{"BadTrue", "trux", true, "Expecting 'true' but found trux", 4},
        ErrorCase{"CutTrue", "tr", true, "Expecting 'true' but found tr", 2},
        ErrorCase{"BadFalse", "falsy", true, "Expecting 'false' but found falsy", 5},
        ErrorCase{"BadNull", "nil", true, "Expecting 'null' but found nil", 3},
        ErrorCase{"BadNaN", "Nan", false, "Expecting 'nan' but found Nan", 3},
        ErrorCase{"NaNStrict", "[NaN]", true, "Unexpected NaN", 5},
        ErrorCase{"BadHexEscape", "\"\\u00G1\"", true, " Excepted a hex digit, but found: G", 6},
        ErrorCase{"CutHexEscape", "\"\\u00", true, " Excepted a hex digit, but found: ", 5},
        ErrorCase{"UnterminatedString", "\"abc", true, "Unterminated string literal", 4},
        ErrorCase{"BackslashAtEnd", "\"abc\\", true, "Unterminated string literal", 5},
        ErrorCase{"SlashNotComment", "/x{}", true, "Unexpected x encountered (expecting '/' or '*' )", 2},
        ErrorCase{"BlockCommentOpen", "/* {}", true, "Multi-line comment not closed", 5},
        ErrorCase{"BlockCommentHalfClosed", "/* {} *", true, "Multi-line comment not closed", 7},
        ErrorCase{"HexStrict", "[0x1F]", true, "Unexpected x encountered", 3},
        ErrorCase{"HexWithoutDigit", "[0x]", false, "Number in hex format require at least one hex digit after \"0x\"", 4},
        ErrorCase{"HexBeyond32Bits", "[0x123456789]", false, "Number 0x123456789 is not valid!", 13}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JSONReaderErrorText, PositionsCountUtf16Units) {
    // "é" is one unit and the emoji two, so the "x" is unit 7 and the position one past it.
    const char* text = "[\"\xC3\xA9\xF0\x9F\x98\x80\" x]";
    EXPECT_EQ(ParseErrorOf(text, true), Full("Unexpected x encountered", 8, text));
}

TEST(JSONReaderErrorText, ShowsABoundedExcerptNotTheWholeInput) {
    std::string secret = "SECRET-CLIENT-KEY-0123456789";
    std::string text = "{\"client_key\":\"" + secret + "\",\"pad\":\"" + std::string(5000, 'p') + "\",\"x\":@}";
    std::string error = ParseErrorOf(text, true);
    const int at = static_cast<int>(text.size()) - 1;  // one past the "@"
    EXPECT_EQ(error, Full("Unexpected @ encountered", at,
                          "..." + text.substr(static_cast<std::size_t>(at - JSONTokenizer::ERROR_EXCERPT_RADIUS))));
    EXPECT_EQ(error.find(secret), std::string::npos);

    // An error right at the start shows the beginning and marks the cut at the end.
    std::string early = "[@" + std::string(100, ' ') + "]";
    EXPECT_EQ(ParseErrorOf(early, true),
              Full("Unexpected @ encountered", 2,
                   early.substr(0, 2 + JSONTokenizer::ERROR_EXCERPT_RADIUS) + "..."));
}

TEST(JSONReaderErrorText, ExcerptNeverSplitsASurrogatePair) {
    // 20 emoji (two units each) before the error: the cut must fall between two emoji.
    std::string emoji = "\xF0\x9F\x98\x80";
    std::string text = "[\"";
    for (int i = 0; i < 20; ++i) text += emoji;
    text += "\" @]";
    std::string error = ParseErrorOf(text, true);
    EXPECT_EQ(error.find("\xEF\xBF\xBD"), std::string::npos) << error;
}

TEST(JSONReaderNesting, DeepInputIsAnErrorNotACrash) {
    for (bool strict : {true, false}) {
        EXPECT_NE(ParseErrorOf(std::string(100000, '['), strict).find("Nesting deeper than 512 levels"),
                  std::string::npos);
        std::string objects;
        for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
        EXPECT_NE(ParseErrorOf(objects, strict).find("Nesting deeper than 512 levels at position: "),
                  std::string::npos);
    }
    std::string ok = std::string(JSONDecoder::MAX_NESTING_DEPTH, '[') + std::string(JSONDecoder::MAX_NESTING_DEPTH, ']');
    EXPECT_EQ(ParseErrorOf(ok, true), "(no error)");
    EXPECT_NE(ParseErrorOf("[" + ok + "]", true).find("Nesting deeper"), std::string::npos);
}

struct ValueCase {
    const char* name;
    const char* text;
    bool strict;
    BrivoValueKind kind;
    const char* json;  // own JSON text of the value
};
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class JSONReaderValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(JSONReaderValues, ReadKindAndValue) {
    const ValueCase& c = GetParam();
    JSONDecoder decoder(c.text, c.strict);
    EXPECT_EQ(decoder.getValue().Kind(), c.kind) << BrivoValueKindName(decoder.getValue().Kind());
    EXPECT_EQ(BrivoObject::ConvertToJSONString(decoder.getValue()), c.json);
}

using K = BrivoValueKind;
INSTANTIATE_TEST_SUITE_P(
    Table, JSONReaderValues,
    ::testing::Values(
        ValueCase{"Int", "12", true, K::Int32, "12"},
        ValueCase{"IntMax", "2147483647", true, K::Int32, "2147483647"},
        ValueCase{"OneAboveIntMax", "2147483648", true, K::Int64, "2147483648"},
        ValueCase{"IntMin", "-2147483648", true, K::Int32, "-2147483648"},
        ValueCase{"BeyondInt64", "9223372036854775808", true, K::Float, "9.223372e+18"},
        ValueCase{"FractionIsFloat", "12.0", true, K::Float, "12"},
        ValueCase{"ExponentIsFloat", "1e2", true, K::Float, "100"},
        ValueCase{"NegativeZeroIsInt", "-0", true, K::Int32, "0"},
        ValueCase{"SmallFloat", "-0.25E-1", true, K::Float, "-0.025"},
        ValueCase{"Literals", "[true,false,null]", true, K::List, "[true,false,null]"},
        ValueCase{"Escapes", "\"a\\\"b\\\\c\\/d\\n\\r\\t\"", true, K::String, "\"a\\\"b\\\\c/d\n\r\t\""},
        ValueCase{"UnicodeEscape", "\"\\u0041\\u00e9\"", true, K::String, "\"A\xC3\xA9\""},
        ValueCase{"SurrogatePairEscape", "\"\\ud83d\\ude00\"", true, K::String, "\"\xF0\x9F\x98\x80\""},
        ValueCase{"LoneSurrogateEscapes", "\"\\ud83dx\\ude00\\ud83d\"", true, K::String,
                  "\"\xEF\xBF\xBDx\xEF\xBF\xBD\xEF\xBF\xBD\""},
        ValueCase{"InvalidUtf8Replaced", "\"a\xFF\\nb\xC3\"", true, K::String, "\"a\xEF\xBF\xBD\nb\xEF\xBF\xBD\""},
        ValueCase{"RepeatedKeyKeepsFirstPlace", "{\"a\":1,\"b\":2,\"a\":3}", true, K::Record, "{\"a\":3,\"b\":2}"},
        ValueCase{"UnknownEscapesKept", "\"\\b\\f\\q\"", true, K::String, "\"\\\\b\\\\f\\\\q\""},
        ValueCase{"RawControlCharacters", "\"a\nb\tc\"", true, K::String, "\"a\nb\tc\""},
        ValueCase{"EmptyObject", "{}", true, K::Record, "{}"},
        ValueCase{"EmptyArray", "[ ]", true, K::List, "[]"},
        ValueCase{"RepeatedKeyKeepsLast", "{\"a\":1,\"a\":2}", true, K::Record, "{\"a\":2}"},
        ValueCase{"LineComment", "// note\n{}", true, K::Record, "{}"},
        ValueCase{"LineCommentAtEnd", "{} // note", true, K::Record, "{}"},
        ValueCase{"BlockComment", "/* a ** b */ {} /**/", true, K::Record, "{}"},
        ValueCase{"TrailingCommaLenient", "[1,2,]", false, K::List, "[1,2]"},
        ValueCase{"LoneCommaLenient", "[,]", false, K::List, "[]"},
        ValueCase{"ObjectCommasLenient", "{,}", false, K::Record, "{}"},
        ValueCase{"ObjectTrailingCommaLenient", "{\"a\":1,}", false, K::Record, "{\"a\":1}"},
        ValueCase{"LeftoverIgnoredLenient", "{} 1", false, K::Record, "{}"},
        ValueCase{"LeftoverLetterIgnoredLenient", "{}x", false, K::Record, "{}"},
        ValueCase{"NaNLenient", "[NaN,NAN]", false, K::List, "[nan,nan]"},
        ValueCase{"HexLenient", "[0x1F,0xffffffff,-0x10]", false, K::List, "[31,-1,-16]"},
        ValueCase{"NestedRecords", "{\"a\":{\"b\":[1,{\"c\":\"d\"}]}}", true, K::Record,
                  "{\"a\":{\"b\":[1,{\"c\":\"d\"}]}}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JSONReaderValues, NulInsideTheTextIsACharacterNotTheEnd) {
    std::string text("{}\0", 3);
    EXPECT_NE(ParseErrorOf(text, true).find("Unexpected "), std::string::npos);
    std::string inString("[\"a\0b\"]", 7);
    JSONDecoder decoder(inString, true);
    EXPECT_EQ(*(*decoder.getValue().AsList())[0].AsString(), std::string("a\0b", 3));
}

TEST(JSONReaderValues, LongArraysReadWhateverFollowsTheCountAhead) {
    // Past COUNT_AHEAD_AFTER elements the rest is counted for reserving; texts, comments and
    // nested values holding commas and brackets must not change what is read.
    std::string head = "[";
    for (std::size_t i = 0; i < JSONDecoder::COUNT_AHEAD_AFTER + 5; ++i) head += "1,";
    const std::string tail = "\"a,]\\\",b\",/* ,], */[2,[3,4]],{\"k\":\"]\"},5]";
    JSONDecoder decoder(head + tail, false);
    const BrivoList& list = *decoder.getValue().AsList();
    ASSERT_EQ(list.size(), JSONDecoder::COUNT_AHEAD_AFTER + 9);
    EXPECT_EQ(BrivoObject::ConvertToJSONString(list[list.size() - 4]), "\"a,]\\\",b\"");
    EXPECT_EQ(BrivoObject::ConvertToJSONString(list[list.size() - 3]), "[2,[3,4]]");
    EXPECT_EQ(BrivoObject::ConvertToJSONString(list.back()), "5");
    // Cut short, or left open: the same errors as for a short array.
    EXPECT_NE(ParseErrorOf(head, true).find("Unexpected end of input"), std::string::npos);
    EXPECT_NE(ParseErrorOf(head + "\"open", true).find("Unterminated string literal"), std::string::npos);
}

TEST(JSONReaderFromJSONString, TopLevelKinds) {
    EXPECT_EQ(BrivoObject::FromJSONString("null"), nullptr);
    auto record = BrivoObject::FromJSONString("{\"a\":1}");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->SafeGetValue<int>("a", 0), 1);
    for (const char* text : {"[1]", "\"s\"", "5", "true"})
        EXPECT_THROW(BrivoObject::FromJSONString(text), BrivoJSONTypeError) << text;
    EXPECT_THROW(BrivoObject::FromJSONString("[1,]"), BrivoJSONParseError);
    EXPECT_THROW(BrivoObject::FromJSONString("{\"a\":1,}", true), BrivoJSONParseError);
    EXPECT_EQ(BrivoObject::FromJSONString("{\"a\":1,}", false)->Count(), 1u);
}

}  // namespace
}  // namespace Corvel
