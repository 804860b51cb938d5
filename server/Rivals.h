#pragma once
// Stand-in players that fill the tables a lone player would otherwise have to himself: the
// "levelsFinished" leaderboard and the championship, whose bots they are. They are made from a
// seed, the same every time, and never stored: they are no accounts (their ids lie below every
// account's) and nobody logs in as one.

#include <cstdint>
#include <string>
#include <vector>

namespace Corvel::Server {

struct Rival {
    std::int64_t id = 0;
    std::string name;
    int avatarId = 0;                  // 1-based picture of the game's own avatar set
    double levelsFinished = 0;         // the rival's score on "levelsFinished"
    std::int64_t championshipStart = 0;   // championship points when a round starts
    std::int64_t championshipFinish = 0;  // and when it ends (they grow evenly in between)

    // The profile text of the tables' rows: {"first_name", "name", "avatarID"}, so that both the
    // championship's and the leaderboard's readers find the name.
    std::string Profile() const;
};

struct RivalOptions {
    static constexpr int MAX_COUNT = 1000;  // ids 1..1000 stay below the first account id
    static constexpr int AVATAR_COUNT = 8;

    int count = 200;             // on the leaderboard; clamped to 0..MAX_COUNT
    int championshipBots = 19;   // the first ones also play the championship
    std::uint32_t seed = 1;
    // Spans of the seeded values: finished levels 0..maxLevels, and the championship points of
    // the game variables' defaults (start 0..startMax, end finishMin..finishMax).
    int maxLevels = 120;
    int championshipStartMax = 10;
    int championshipFinishMin = 40;
    int championshipFinishMax = 120;
};

// Ranked roughly best first: a few rivals far ahead, most of them close to a new player.
std::vector<Rival> MakeRivals(const RivalOptions& options);

}  // namespace Corvel::Server
