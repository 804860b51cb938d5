#include "game/level/LevelTuning.h"

namespace LevelTuning {
bool PictureZoom() { return false; }
bool FoundZoneMissclick() { return false; }
}  // namespace LevelTuning
