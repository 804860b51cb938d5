#pragma once
// LoaderView: the loader scene's screen, on its own canvas (a 1080 x 1920 reference fitted to the
// height): the game's emblem and name on the dark ground, and a loading bar that follows the
// main scene's load (full once the load waits for its activation).

#include "game/app/GameLoaderController.h"
#include "platform/engine/Engine.h"
#include "platform/ui/ProgressIndicator.h"

struct LoaderView {
    static constexpr float BAR_Y = -520;                       // canvas units from the centre
    static constexpr float BAR_WIDTH = 700, BAR_HEIGHT = 44;

    Corvel::ProgressIndicator* bar = nullptr;

    static LoaderView Build(Corvel::Engine& engine, GameLoaderController& loader);
};
