/*
 * Decides whether a loaded level is usable, testing shapes text first, then both pictures.
 */
#include "game/level/LevelData.h"

#include "game/level/ShapeFile.h"

bool LevelData::IsCorrect(std::string* error) const {
    if (!ShapeFile::Read(jsonLevel, error)) return false;
    if (!picture1 || !picture2) {
        if (error) *error = "a picture is missing";
        return false;
    }
    return true;
}
