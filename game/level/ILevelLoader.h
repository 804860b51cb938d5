#pragma once
// ILevelLoader: what the hit test uses of the level sequencer: the level being played.

#include "game/level/Level.h"

#include <memory>

class ILevelLoader {
public:
    virtual ~ILevelLoader() = default;
    virtual std::shared_ptr<Level> CurrentLevelData() const = 0;
};
