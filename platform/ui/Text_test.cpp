/*
 * Checks how Text breaks lines, measures them and derives anchor fractions and the font face. The
 * fixture installs a measurer that gives each code point a width of one, so the expected widths
 * are plain character counts. Most layout cases sit in one table, and each prints its source text
 * when it fails.
 */
#include "platform/ui/Text.h"

#include "platform/ui/TextMeasurer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Corvel;
using Lines = std::vector<std::string>;

// Every code point one unit wide, lines two units tall.
class UnitMeasurer : public TextMeasurer {
public:
    float Width(std::string_view utf8, const std::string&, float) const override {
        return static_cast<float>(CodePointCount(utf8));
    }
    float LineHeight(const std::string&, float) const override { return 2; }
};

class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { TextMeasurer::Install(std::make_shared<UnitMeasurer>()); }
    // The installed measurer is global; without this reset it would carry over into later tests of
    // the same process.
    void TearDown() override { TextMeasurer::Install(nullptr); }
};

TEST_F(TextLayoutTest, WrapsAtWordsAndCutsLongWords) {
    struct Case {
        std::string text;
        bool wrap;
        float width;
        Lines expected;
    } cases[] = {
        {"one two three", false, 5, {"one two three"}},
        {"one two three", true, 7, {"one two", "three"}},
        {"one two three", true, 100, {"one two three"}},
        {"a\nb c", true, 3, {"a", "b c"}},
        {"abcdefgh", true, 3, {"abc", "def", "gh"}},
        {"Привет мир", true, 6, {"Привет", "мир"}},  // code points, not bytes
        {"x\n\ny", false, 0, {"x", "", "y"}},
        {"<b>bold</b> word", true, 5, {"bold", "word"}},  // tags take no room
    };
    for (const auto& c : cases) {
        Text t(c.text);
        t.wrap = c.wrap;
        EXPECT_EQ(t.Lines(c.width), c.expected) << c.text;
    }
}

TEST_F(TextLayoutTest, MeasuresWithTheInstalledFontMeasurer) {
    Text t("ab\nЖЖЖЖ");
    t.lineSpacing = 1.5f;
    // The second line is the wider one: four code points, though eight bytes.
    EXPECT_FLOAT_EQ(t.PreferredWidth(), 4);
    // The measurer's height of 2 times the spacing of 1.5.
    EXPECT_FLOAT_EQ(t.LineHeight(), 3);
    TextMeasurer::Install(nullptr);  // the fixed-advance stand-in: half the size per code point
    t.fontSize = 10;
    // 4 code points * 10 * 0.5; the font size had no effect under UnitMeasurer.
    EXPECT_FLOAT_EQ(t.PreferredWidth(), 20);
}

TEST_F(TextLayoutTest, AlignmentFractionsAndFontFace) {
    EXPECT_EQ(HorizontalFraction(TextAnchor::UpperLeft), 0);
    EXPECT_EQ(HorizontalFraction(TextAnchor::MiddleCenter), 0.5f);
    EXPECT_EQ(HorizontalFraction(TextAnchor::LowerRight), 1);
    // This anchor's horizontal fraction would be 1, so mixing up the axes fails here.
    EXPECT_EQ(VerticalFraction(TextAnchor::UpperRight), 0);
    EXPECT_EQ(VerticalFraction(TextAnchor::MiddleLeft), 0.5f);
    EXPECT_EQ(VerticalFraction(TextAnchor::LowerCenter), 1);
    Text t;
    t.fontStyle = FontStyle::Bold;
    EXPECT_EQ(t.FontFace(), "DejaVuSans-Bold");
}

}  // namespace
