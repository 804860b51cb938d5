#pragma once
// MenuLogic: the menu's state that other parts read. For now the in-ad flag (while it is set, a
// full-screen advertisement is being brought up and the pause screen is not opened) and the rule
// of the test-mode level jump.

#include <optional>
#include <string_view>

struct MenuLogic {
    static inline bool InAd = false;

    // The 0-based level the test-mode jump input asks for: the typed number minus 1. None for a
    // text that is not a whole number, for 0, and for a negative number (no level lies before the
    // first, and the counters must never go below 0).
    static std::optional<int> SkipLevelsTarget(std::string_view typed);
};
