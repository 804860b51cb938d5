#pragma once
// LevelProcessInfo: the finds of the running level in the order the player made them. Record k
// describes the (k+1)-th find, not shape k; unwritten records are (-1, -1, -1).

#include "game/level/ZoneItem.h"

#include <vector>

struct LevelProcessInfo {
    std::vector<ZoneItem> levelProcessInfo;

    // n records of (-1, -1, -1); a negative n gives none.
    explicit LevelProcessInfo(int shapeCount);
};
