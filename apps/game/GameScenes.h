#pragma once
// GameScenes: the game's two scenes, built in code for the engine host.
//
// - The loader scene (built at once into the engine's active scene): the loader screen with the
//   load's progress, GameLoaderController (loading the main scene with its activation held back
//   until the remote configuration's initialisation has ended), the A/B settings (TestLogic, which
//   starts the remote configuration and the play-time counter), the consent gate, the
//   loading-time telemetry, product analytics (before the A/B settings, which switch it on) and
//   attribution; the last two live for the run.
// - The main scene (registered, activated by the loader): the app-wide services (the backend glue
//   Network and Server, the wallet, the Facebook glue and app events, and GameServices' parts:
//   the advertisements and the reminder schedule), the level view with its session (its canvas
//   makes room for the banner while one shows), and over its start screen the menu
//   (play button, settings, pause and exit popups, the progress question when Network offers one,
//   and an empty "MetaButtons" container where the meta-game's buttons go).
//
//   Corvel::Engine engine;
//   GameScenes::Options options;
//   options.addToMainScene = [](Corvel::Engine& e) { CoinCounterView::Build(e); };
//   GameScenes::Build(engine, options);
//   // ... run frames: the loader activates the main scene by itself.

#include "platform/engine/Engine.h"

#include <functional>
#include <string>

namespace GameScenes {

inline constexpr const char* LOADER_SCENE = "Loader";
inline constexpr const char* MAIN_SCENE = "Main";

struct Options {
    // Runs at the end of the main scene's build, with that scene active: what the program adds
    // to the main scene (its own views over the menu and the level).
    std::function<void(Corvel::Engine&)> addToMainScene;
};

// Registers the main scene and builds the loader scene into the active scene.
void Build(Corvel::Engine& engine, Options options = {});

}  // namespace GameScenes
