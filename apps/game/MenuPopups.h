#pragma once
// The menu's popups, drawn with our own art, in the control order MenuLogic and the progress
// question rely on:
// - Settings: buttons 0 the terms page (a link at the bottom), 1 the shop, 2 play on, 3 leave the
//   level / close; the title is its first localised text; the vibration switch is its third
//   toggle (the first two are the sound switches the game does not have, kept inactive so the
//   switch keeps its place). Its hide ends with the game event "OnSettingsHided".
// - Exit: button 0 stays in the level, button 1 leaves it; its hide ends with "OnExitHided".
// - Progress question (merge1: the device is behind the server, merge2: otherwise): four localised
//   texts (title, both levels, the higher, the lower) and two buttons, the first keeping the higher
//   level.
// Each popup destroys itself once hidden (a new one is made for every opening).

#include "platform/ui/PopupTemplate.h"

namespace MenuPopups {

inline constexpr const char* SETTINGS_HIDDEN_EVENT = "OnSettingsHided";
inline constexpr const char* EXIT_HIDDEN_EVENT = "OnExitHided";

// `inLevel` picks the caption of button 3 when the popup is made ("Leave level" or "Close").
Corvel::PopupTemplate Settings(bool (*inLevel)());
Corvel::PopupTemplate Exit();
Corvel::PopupTemplate Merge(bool deviceBehind);

}  // namespace MenuPopups
