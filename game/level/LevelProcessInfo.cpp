/*
 * Fills the find list with unwritten records, one per shape.
 */
#include "game/level/LevelProcessInfo.h"

#include <algorithm>

// Clamped before the cast to size_t, which would turn -1 into a huge length.
LevelProcessInfo::LevelProcessInfo(int shapeCount)
    : levelProcessInfo(static_cast<std::size_t>(std::max(0, shapeCount)), ZoneItem(-1, -1, -1)) {}
