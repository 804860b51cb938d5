/*
 * Passes the platform's current touches straight through, keeping no state.
 */
#include "game/level/TouchHelper.h"

std::vector<Corvel::Touch> TouchHelper::GetTouches() { return Corvel::TouchInput::Current().Touches(); }
