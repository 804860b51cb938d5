#pragma once
// WinnerChestController: the winner chest's tables. Chest i needs Keys[i] keys and pays
// Rewards[i] coins; chests past the end of a table use its last entry. A chest count below 0 (a
// bad saved or server value) reads as 0, so it never makes a chest that is always full and pays
// nothing. Remote tables replace the defaults (see RewardsWiring); an empty table, or one that
// asks for fewer than 1 key or pays fewer than 0 coins, is logged and ignored.
//
// Keys belong to one chest. The player values take the larger of the saved and the server's
// keys; when the award's "attr.set" was lost, the server still holds the keys of the chest just
// paid, and the larger value would fill it again. So each award notes the chest count it reached
// (preference "chestWinAwardedCount"), and RefreshCounters keeps the saved keys while the
// server's chest count is behind that, sending them again.
// Main thread only.

#include <vector>

class WinnerChestController {
public:
    static constexpr const char* AWARDED_COUNT_KEY = "chestWinAwardedCount";

    WinnerChestController() = delete;

    static inline std::vector<int> Keys{5, 7, 10, 15, 20, 30};
    static inline std::vector<int> Rewards{2, 3, 3, 4, 4, 5};

    static int GetChestIndex(int chestWinCount);
    static int GetChestKeys(int chestIndex);
    static int GetChestReward(int chestIndex);
    // The same for the player's current chest count (UserData::chestWinCount).
    static int GetCurrentChestKeys();
    static int GetCurrentChestReward();
    static void SetKeys(const std::vector<int>& keys);
    static void SetRewards(const std::vector<int>& rewards);

    // UserData::Refresh, with the keys of a chest the server has not yet seen paid kept spent.
    static void RefreshCounters();
    // Notes an award that brought the chest count to `chestWinCount`.
    static void NoteAward(int chestWinCount);
};
