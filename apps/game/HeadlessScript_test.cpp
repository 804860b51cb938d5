// The headless program's script: what each line becomes, and that a bad script is refused with
// its line named, whatever its bytes.

#include "apps/game/HeadlessScript.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Kind = ScriptStep::Kind;

TEST(HeadlessScriptTest, EachCommandBecomesOneStepWithItsLine) {
    const auto parsed = HeadlessScript::Parse(
        "# a session\n"
        "wait-for object Main Menu\n"
        "\n"
        "  wait-for popup WinPopup  \r\n"
        "wait-for label Level 2\n"
        "wait-for log Logged in to BrivoServer\n"
        "press Play\n"
        "tap-diff 3\n"
        "tap 270.5 -12\n"
        "frames 90\n"
        "seconds 3.5\n"
        "expect-label Coins 105 coins\n"
        "quit");
    // Both checks are fatal because the indexing below is unchecked: with fewer steps, s[10] would
    // read past the end of the vector.
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    ASSERT_EQ(parsed.steps.size(), 11u);
    const auto& s = parsed.steps;
    EXPECT_EQ(s[0].kind, Kind::WaitObject);
    EXPECT_EQ(s[0].name, "Main Menu");
    EXPECT_EQ(s[0].line, 2);
    EXPECT_EQ(s[1].kind, Kind::WaitPopup);
    // The blanks around the name and the carriage return before the newline are gone, so a script
    // with Windows line ends gives the same names.
    EXPECT_EQ(s[1].name, "WinPopup");
    EXPECT_EQ(s[1].line, 4);
    EXPECT_EQ(s[2].kind, Kind::WaitLabel);
    EXPECT_EQ(s[2].text, "Level 2");
    EXPECT_EQ(s[3].kind, Kind::WaitLog);
    EXPECT_EQ(s[3].text, "Logged in to BrivoServer");
    EXPECT_EQ(s[4].kind, Kind::Press);
    EXPECT_EQ(s[4].name, "Play");
    EXPECT_EQ(s[5].kind, Kind::TapDiff);
    EXPECT_EQ(s[5].count, 3);
    EXPECT_EQ(s[6].kind, Kind::Tap);
    EXPECT_DOUBLE_EQ(s[6].x, 270.5);
    // A tap point may be negative or fractional; the script only needs two finite numbers and does
    // not hold them to the screen.
    EXPECT_DOUBLE_EQ(s[6].y, -12);
    EXPECT_EQ(s[7].kind, Kind::Frames);
    EXPECT_EQ(s[7].count, 90);
    EXPECT_EQ(s[8].kind, Kind::Seconds);
    // The seconds travel in x, since count is an int and would lose the half of 3.5.
    EXPECT_DOUBLE_EQ(s[8].x, 3.5);
    EXPECT_EQ(s[9].kind, Kind::ExpectLabel);
    // The name ends at the first blank and the rest is the text, so "Coins 105 coins" splits into
    // "Coins" and "105 coins". In wait-for object the whole rest is the name, as in "Main Menu".
    EXPECT_EQ(s[9].name, "Coins");
    EXPECT_EQ(s[9].text, "105 coins");
    EXPECT_EQ(s[10].kind, Kind::Quit);
    EXPECT_EQ(s[10].line, 13);
}

TEST(HeadlessScriptTest, ABadLineRefusesTheWholeScriptNamingTheLine) {
    // Each script is paired with its exact message, so a change of wording or of a limit in the
    // parser must be repeated here. A script meant to hold a zero byte needs its length given, as
    // the 11 of "press P\0lay", since a std::string made from a bare literal ends at the first
    // zero.
    const struct {
        std::string script;
        std::string error;
    } cases[] = {
        {"jump 3", "line 1: unknown command \"jump\""},
        {"frames 2\nwait-for\n", "line 2: wait-for takes object, popup, label or log, not \"\""},
        {"wait-for thing x", "line 1: wait-for takes object, popup, label or log, not \"thing\""},
        {"wait-for object", "line 1: wait-for object needs a name"},
        {"wait-for log   ", "line 1: wait-for log needs a text"},
        {"press", "line 1: press needs a button name"},
        {"\n\ntap-diff -1", "line 3: tap-diff needs one zone index from 0 to 1000"},
        {"tap-diff 2 3", "line 1: tap-diff needs one zone index from 0 to 1000"},
        {"tap-diff 99999999999999999999", "line 1: tap-diff needs one zone index from 0 to 1000"},
        {"tap 10", "line 1: tap needs two numbers, x and y"},
        {"tap 10 nan", "line 1: tap needs two numbers, x and y"},
        {"tap 1e400 2", "line 1: tap needs two numbers, x and y"},
        {"frames 1.5", "line 1: frames needs one whole number from 0 to 10000000"},
        {"frames", "line 1: frames needs one whole number from 0 to 10000000"},
        {"seconds -1", "line 1: seconds needs one number from 0 to 100000"},
        {"seconds inf", "line 1: seconds needs one number from 0 to 100000"},
        {"expect-label Coins", "line 1: expect-label needs a label object name and a text"},
        {"quit now", "line 1: quit takes nothing after it"},
        {"frames 1\n" + std::string(5000, 'x'), "line 2: the line is longer than 4096 characters"},
        {std::string("press P\0lay", 11), "line 1: the line holds a zero byte"},
        {"\xff\xfe\x00garbage", "line 1: unknown command \"\xff\xfe\""},
    };
    // The checks in the loop are not fatal, so one failing case does not hide those after it, and
    // each prints its script.
    for (const auto& c : cases) {
        const auto parsed = HeadlessScript::Parse(c.script);
        EXPECT_FALSE(parsed.ok()) << c.script;
        EXPECT_TRUE(parsed.steps.empty()) << c.script;
        EXPECT_EQ(parsed.error, c.error) << c.script;
    }
}

TEST(HeadlessScriptTest, AnEmptyScriptHasNoStepsAndAMissingFileIsAnError) {
    const auto empty = HeadlessScript::Parse("# nothing\n\n   \n");
    // Having no steps is not a failure; only the error text separates an empty script from a
    // refused one.
    EXPECT_TRUE(empty.ok());
    EXPECT_TRUE(empty.steps.empty());

    const auto missing = HeadlessScript::Load("/nonexistent/script.txt");
    EXPECT_FALSE(missing.ok());
    // This message has no "line N:" in front, because the failure comes before any line is read.
    EXPECT_EQ(missing.error, "cannot read the script /nonexistent/script.txt");
}

}  // namespace
