#include "game/meta/WinnerChestController.h"

#include "backend/api/UserData.h"
#include "platform/runtime/EngineLog.h"

#include <algorithm>

using Corvel::EngineLog;

namespace {

int Lookup(const std::vector<int>& table, int index) {
    if (index < 0 || table.empty()) return 0;
    return table[static_cast<std::size_t>(std::min(index, static_cast<int>(table.size()) - 1))];
}

int CurrentIndex() {
    auto* data = Corvel::UserData::Instance();
    return WinnerChestController::GetChestIndex(data ? data->chestWinCount() : 0);
}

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
