#pragma once
// Level: the level being played. The sequencer parses its shapes afresh for every start, so the
// found and hinted flags belong to one run.

#include "game/level/Shape.h"

#include <vector>

struct Level {
    std::vector<Shape> shapes;
};
