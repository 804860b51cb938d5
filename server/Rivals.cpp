/*
 * Builds a list of made-up players from a seed, in one pass. Names and avatars follow from the
 * index alone, while levels and championship points also draw on one shared random sequence, so
 * the order of the draws is part of the result.
 */
#include "server/Rivals.h"

#include "server/GameValue.h"

#include <algorithm>
#include <random>

namespace Corvel::Server {

namespace {

const char* const NAMES[] = {"Ava",   "Ben",   "Cleo", "Dan",   "Ella",  "Finn",  "Gina", "Hugo",  "Iris",  "Jack",
                             "Kira",  "Leo",   "Mila", "Nate",  "Olga",  "Pavel", "Quinn", "Rosa", "Sam",   "Tara",
                             "Uma",   "Victor", "Wendy", "Xena", "Yuri",  "Zoe",   "Anna", "Boris", "Carla", "Dima",
                             "Elena", "Felix", "Greta", "Hana", "Ivan",  "Julia", "Karl", "Lena",  "Mark",  "Nina"};
constexpr int NAME_COUNT = static_cast<int>(std::size(NAMES));

}  // namespace

std::string Rival::Profile() const {
    return GameValue::Map({{"first_name", name}, {"name", name}, {"avatarID", avatarId}}).Text();
}

std::vector<Rival> MakeRivals(const RivalOptions& options) {
    const int count = std::clamp(options.count, 0, RivalOptions::MAX_COUNT);
    // mt19937's sequence is fixed by the standard (its distributions are not), so the rivals are
    // the same on every build.
    std::mt19937 random(options.seed);
    // Inclusive: upTo(2) gives 0, 1 or 2. A limit of 0 or less gives 0 without using up a random
    // number.
    auto upTo = [&](int limit) { return limit <= 0 ? 0 : static_cast<int>(random() % static_cast<unsigned>(limit + 1)); };
    std::vector<Rival> rivals;
    rivals.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Rival rival;
        rival.id = i + 1;
        rival.name = NAMES[i % NAME_COUNT];
        // Keeps repeated names apart: index 0 is "Ava", 40 is "Ava A" and 80 is "Ava B".
        if (i >= NAME_COUNT) rival.name += " " + std::string(1, static_cast<char>('A' + (i / NAME_COUNT - 1) % 26));
        rival.avatarId = 1 + i % RivalOptions::AVATAR_COUNT;
        // Falling off quadratically with the rank, with a little noise.
        const double rest = count > 1 ? 1.0 - static_cast<double>(i) / (count - 1) : 1.0;
        // With maxLevels 120 and three rivals, the middle one has rest 0.5, so 30 plus noise of 0
        // to 2. The noise can lift the first above 120, hence the cap below.
        const int levels = static_cast<int>(options.maxLevels * rest * rest) + upTo(2);
        rival.levelsFinished = std::min(levels, options.maxLevels);
        // Swapping these draws would change the values a given seed yields.
        rival.championshipStart = upTo(options.championshipStartMax);
        rival.championshipFinish =
            options.championshipFinishMin + upTo(options.championshipFinishMax - options.championshipFinishMin);
        rivals.push_back(std::move(rival));
    }
    return rivals;
}

}  // namespace Corvel::Server
