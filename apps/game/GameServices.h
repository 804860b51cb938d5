#pragma once
// GameServices: what the program gives the game around its scenes. The host's services (the
// preferences in a file of the data folder, so the player's progress and coins last between
// runs; HTTP over the network layer; for the headless program a game clock of its own), and the
// app-wide components of the main scene: the string table of the device language, the
// advertisements (the interstitial, rewarded and banner formats and the controller that starts
// the ad service once consent is settled; over the program's ad service stand-in, which answers
// as a working one) and the schedule of local reminders.

#include "platform/engine/Engine.h"
#include "platform/engine/HostServices.h"

namespace GameServices {

enum class Clocking {
    RealTime,  // the window: game time follows the wall clock
    Stepped,   // headless: each frame moves the game's clock by its step, however fast frames run
};

// The program's host services. With Clocking::Stepped the engine runs on a manual clock that it
// moves itself; the main thread's timers (the network's time-outs) stay on the wall clock, see
// UseWallClockForTimers.
Corvel::HostServices ProgramHost(Clocking clocking);
// After the engine is made: the main thread's delayed tasks run on the wall clock again, since
// the server answers in real time whatever the game's clock says.
void UseWallClockForTimers();

// The program's game: the loader scene at once, the main scene with the menu when the loader
// activates it, and the program's own views over the main scene (the coin counter, the
// store-review dialog, the advertisement placeholder). The program's store-review prompt
// (Sdk::LocalReviewPrompt) is installed here unless a test installed another.
void BuildScenes(Corvel::Engine& engine);

// Adds the app-wide components on one object of the active scene, before the level sequencer
// (which finds the notification schedule when it wakes); returns it.
Corvel::GameObject& Add(Corvel::Engine& engine);

}  // namespace GameServices
