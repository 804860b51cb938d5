/*
 * Runs WildcardMatch over a table of patterns and names, covering empty input, letter case,
 * matching to both ends of the name and several stars in one pattern.
 */
#include "platform/engine/Wildcard.h"

#include <gtest/gtest.h>

TEST(WildcardTest, MatchesLikeAFolderListing) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // Rows with several stars make the matcher go back: in "**x" against "abx" the second star
    // first takes nothing, then "a", then "ab", after which x matches.
    const Case cases[] = {
        {"*", "", true},
        {"*", "anything.txt", true},
        {"*.jsongz", "5_champtour.jsongz", true},
        {"*.jsongz", "5_champtour.jsongz.bak", false},
        {"*_champtour.jsongz", "12_champtour.jsongz", true},
        {"*_champtour.jsongz", "_champtour.jsongz", true},
        {"*_champtour.jsongz", "12_ChampTour.jsongz", false},  // case-sensitive
        {"ChampTour_*.jsongz", "ChampTour_3.jsongz", true},
        {"ChampTour_*.jsongz", "xChampTour_3.jsongz", false},
        {"a*b*c", "abc", true},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYcZ", false},
        {"?.txt", "1.txt", true},
        {"?.txt", ".txt", false},
        {"file.txt", "file.txt", true},
        {"file.txt", "file.tx", false},
        {"", "", true},
        {"", "x", false},
        {"**x", "abx", true},
    };
    // EXPECT_EQ does not stop the loop, so one run reports each failing row.
    for (const auto& c : cases)
        EXPECT_EQ(Corvel::WildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
}
