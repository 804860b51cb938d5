/*
 * Turns the player's chest count into the current chest's key price and coin prize, and keeps
 * spent keys spent while the server is behind. Lookups run from the saved count through
 * GetChestIndex into the two tables, which the setters replace whole or not at all. NoteAward and
 * RefreshCounters share one preference: the first writes the count an award reached, the second
 * compares it with the server's.
 */
#include "game/meta/WinnerChestController.h"

#include "backend/api/BrivoApi.h"
#include "backend/api/UserAttributes.h"
#include "backend/api/UserData.h"
#include "platform/engine/Preferences.h"
#include "platform/runtime/EngineLog.h"

#include <algorithm>

using Corvel::EngineLog;

namespace {

// Index 8 in a table of six becomes min(8, 5) = 5, the last entry.
int Lookup(const std::vector<int>& table, int index) {
    if (index < 0 || table.empty()) return 0;
    return table[static_cast<std::size_t>(std::min(index, static_cast<int>(table.size()) - 1))];
}

int CurrentIndex() {
    auto* data = Corvel::UserData::Instance();
    return WinnerChestController::GetChestIndex(data ? data->chestWinCount() : 0);
}

// The server's chest count as the attribute module last heard it (0 before the attributes).
int ServerChests() {
    const auto& module = Corvel::Brivo::BrivoApi::UserAttr();
    // Stays 0 without the module or its attributes, so RefreshCounters then treats the server as
    // behind any noted award.
    Corvel::Brivo::UserAttributes::Int value = 0;
    if (module && module->UserAttributes()) module->UserAttributes()->TryGet(Corvel::UserData::CHEST_WIN_COUNT, value);
    return value;
}

// One value below `least` refuses the whole table: {5, 0, 7} fails for keys, where `least` is 1.
bool Usable(const std::vector<int>& table, int least, const char* name) {
    if (table.empty() || std::any_of(table.begin(), table.end(), [least](int v) { return v < least; })) {
        EngineLog::Error(std::string("[WinnerChestController] ignored a ") + name + " table that is empty or holds a value below " +
                         std::to_string(least));
        return false;
    }
    return true;
}

}  // namespace

int WinnerChestController::GetChestIndex(int chestWinCount) {
    // The inner max keeps the upper bound at 0 for an empty table; std::clamp needs bounds in
    // order.
    return std::clamp(chestWinCount, 0, std::max(0, static_cast<int>(Keys.size()) - 1));
}

int WinnerChestController::GetChestKeys(int chestIndex) { return Lookup(Keys, chestIndex); }

int WinnerChestController::GetChestReward(int chestIndex) { return Lookup(Rewards, chestIndex); }

int WinnerChestController::GetCurrentChestKeys() { return GetChestKeys(CurrentIndex()); }

int WinnerChestController::GetCurrentChestReward() { return GetChestReward(CurrentIndex()); }

void WinnerChestController::SetKeys(const std::vector<int>& keys) {
    if (Usable(keys, 1, "key")) Keys = keys;
}

void WinnerChestController::SetRewards(const std::vector<int>& rewards) {
    if (Usable(rewards, 0, "reward")) Rewards = rewards;
}

void WinnerChestController::RefreshCounters() {
    auto& prefs = *Corvel::Preferences::Current();
    auto* data = Corvel::UserData::Instance();
    const int awarded = prefs.GetInt(AWARDED_COUNT_KEY, 0);
    // Read before Refresh, which may put the server's larger key count in place of the saved one.
    const int savedKeys = prefs.GetInt(Corvel::UserData::CHEST_WIN_KEYS_COUNT, 0);
    const int serverChests = ServerChests();
    data->Refresh();
    // With no award noted, or a server that has caught up, the refreshed keys stand.
    if (awarded <= 0 || serverChests >= awarded) return;
    // Example: award 3 is noted, the server still says 2 chests and 10 keys, and 0 keys were
    // saved. The refresh brings back 10 and this returns it to 0.
    if (data->chestWinKeysCount() != savedKeys) {
        EngineLog::Error("[WinnerChestController] the server has not seen chest " + std::to_string(awarded) +
                         " paid; its keys " + std::to_string(data->chestWinKeysCount()) + " are spent, kept " +
                         std::to_string(savedKeys));
        data->chestWinKeysCount(savedKeys);
    }
}

void WinnerChestController::NoteAward(int chestWinCount) {
    Corvel::Preferences::Current()->SetInt(AWARDED_COUNT_KEY, chestWinCount);
}
