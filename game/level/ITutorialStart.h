#pragma once
// ITutorialStart: how the level controller starts the first-level tutorial: the tap step for zone
// `ind` at `pos` (in the play screen's coordinates). The tutorial implements it beside
// ITutorialLogic; without it the level starts without the tutorial.

#include "platform/ui/Vector2.h"

class ITutorialStart {
public:
    virtual ~ITutorialStart() = default;
    virtual void SpawnTapStep(int ind, Corvel::Vector2 pos) = 0;
};
