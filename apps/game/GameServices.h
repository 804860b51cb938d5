#pragma once
// GameServices: the app-wide components the window's scenes rely on until the start-up scene
// exists: the string table of the device language and the rewarded advertisement (over the
// program's ad service stand-in, which answers as a working one).

#include "platform/engine/Engine.h"

namespace GameServices {

// Adds them on one object of the active scene; returns it.
Corvel::GameObject& Add(Corvel::Engine& engine);

}  // namespace GameServices
