#pragma once
// The player plate as the window shows it, on its own canvas at the top left of the screen: the
// avatar, the name, the leaderboard place (by a cup) and the championship place, the plate's own
// button over the avatar and name, and two small buttons for the leaderboard and the
// championship. It opens the profile popup (ProfileView).

#include "platform/engine/Engine.h"

class UserPanel;

namespace PlateView {

inline constexpr int SORTING_ORDER = 6;

UserPanel& Build(Corvel::Engine& engine);

}  // namespace PlateView
