#pragma once
// MenuLogic: the menu's state that other parts read. For now only the in-ad flag: while it is
// set, a full-screen advertisement is being brought up and the pause screen is not opened.

struct MenuLogic {
    static inline bool InAd = false;
};
