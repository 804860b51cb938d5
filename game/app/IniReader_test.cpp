/*
 * Parses short texts and checks what the lookups return. The line rules are a table of cases run
 * through one parameterised test, so a new rule needs only a new row; the order of sections and
 * keys has a test of its own.
 */
#include "game/app/IniReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace Corvel::Utils {
namespace {

using ::testing::ElementsAre;

struct IniCase {
    const char* label;
    const char* text;
    const char* section;
    const char* key;
    // An expected "" differs from none: the key is there and its value is empty.
    std::optional<std::string> value;  // none: the section lacks the key
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of IniCase;
// failures then show the label instead of raw bytes.
void PrintTo(const IniCase& c, std::ostream* os) { *os << c.label; }

class IniCases : public ::testing::TestWithParam<IniCase> {};

TEST_P(IniCases, ReadsTheKeyAsWritten) {
    const IniCase& c = GetParam();
    IniReader reader(c.text);
    EXPECT_EQ(reader.FindValue(c.key, c.section), c.value);
    // The same expectation seen through GetValue: a missing key must give the default, while a key
    // with an empty value must give "" and not the default.
    EXPECT_EQ(reader.GetValue(c.key, c.section, "<default>"), c.value.value_or("<default>"));
}

// The labels become part of the test names, so each must be unique and made of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(
    Lines, IniCases,
    ::testing::Values(
        IniCase{"TrimmedPair", "  KEY  =  value  \n", "", "KEY", "value"},
        IniCase{"LaterEqualsBelongToTheValue", "A = b = c", "", "A", "b = c"},
        IniCase{"BackslashNIsANewline", R"(TWO = first\nsecond)", "", "TWO", "first\nsecond"},
        IniCase{"NothingElseIsUnescaped", R"(Q = "quoted" \t)", "", "Q", R"("quoted" \t)"},
        IniCase{"CarriageReturnsGo", "K = v\r\nL = w\r\n", "", "L", "w"},
        IniCase{"SemicolonComment", "; K = v\n", "", "; K", std::nullopt},
        IniCase{"HashComment", "# K = v\nK2 = x", "", "# K", std::nullopt},
        IniCase{"LineWithoutEqualsIsAKey", "stray words\n", "", "stray words", ""},
        IniCase{"BlankLineIsTheEmptyKey", "   \nK = v", "", "", ""},
        IniCase{"KeysIgnoreCaseAndTheLaterLineWins", "Key = one\nKEY = two", "", "kEy", "two"},
        IniCase{"SectionKeysStayInTheirSection", "[menu]\nPLAY = Go", "", "PLAY", std::nullopt},
        IniCase{"SectionNamesIgnoreCase", "[Menu]\nPLAY = Go", "MENU", "play", "Go"},
        IniCase{"SectionNameIsNotTrimmed", "[ menu ]\nPLAY = Go", " menu ", "PLAY", "Go"},
        IniCase{"ARepeatedHeaderEmptiesTheSection", "[m]\nA = 1\n[other]\n[m]\nB = 2", "m", "A", std::nullopt},
        IniCase{"EmptyHeaderDropsTheKeysBeforeIt", "A = 1\n[]\nB = 2", "", "A", std::nullopt},
        IniCase{"EmptyHeaderReopensTheTopSection", "A = 1\n[]\nB = 2", "", "B", "2"},
        IniCase{"MissingSectionGivesTheDefault", "A = 1", "nowhere", "A", std::nullopt},
        IniCase{"CyrillicSurvives", "PLAY = Играть «сейчас»\n", "", "PLAY", "Играть «сейчас»"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(IniReader, ListsSectionsAndKeysInTheOrderTheyCame) {
    // "y = 3" replaces the value of "Y" without adding a key, so [b] lists Y and X, and looking up
    // "y" gives "3". TOP lies in the section "", which GetSections leaves out.
    IniReader reader("TOP = 1\n[b]\nY = 1\nX = 2\ny = 3\n[a]\nZ = 0\n");
    EXPECT_THAT(reader.GetSections(), ElementsAre("b", "a"));
    EXPECT_THAT(reader.GetKeys("B"), ElementsAre("Y", "X"));
    EXPECT_THAT(reader.GetKeys("missing"), ElementsAre());
    EXPECT_EQ(reader.GetValue("TOP"), "1");
    EXPECT_EQ(reader.GetValue("y", "b"), "3");
    EXPECT_EQ(reader.GetValue("missing", "b"), "");
}

}  // namespace
}  // namespace Corvel::Utils
