#pragma once
// UserDataConflict: one question of which progress to keep when the device's and the server's
// disagree, without its screen (the game shows it: UserDataConflictResolver).
//
// Levels are 0-based here and shown plus one. The first choice always keeps the higher progress:
// with the device behind the server it switches to the server data, otherwise it stays with the
// device data. A choice logs STAY_LOG or REPLACE_LOG and then hands the kept level and true level
// to the callback.

#include <array>
#include <functional>

namespace Corvel {

struct UserDataConflict {
    using ResolveCallback = std::function<void(int level, int trueLevel)>;
    enum class Choice { Stay, Replace };

    static constexpr const char* STAY_LOG = "STAY WITH LOCAL DATA";
    static constexpr const char* REPLACE_LOG = "SWITCH TO SERVER DATA";

    int currentLevel = 0;
    int loadedDataLevel = 0;
    int currentTrueLevel = 0;
    int loadedDataTrueLevel = 0;

    bool ServerAhead() const { return currentLevel < loadedDataLevel; }
    int Higher() const { return ServerAhead() ? loadedDataLevel : currentLevel; }
    int Lower() const { return ServerAhead() ? currentLevel : loadedDataLevel; }
    // The choices in the order they are offered.
    std::array<Choice, 2> Choices() const {
        return ServerAhead() ? std::array{Choice::Replace, Choice::Stay} : std::array{Choice::Stay, Choice::Replace};
    }

    void Choose(Choice choice, const ResolveCallback& callback) const;
};

}  // namespace Corvel
