#pragma once
// The leaderboard page as the profile popup shows it: the period title, the table of places with
// the player's row in gold, the Leaders/Me switch under it and a loading ring.

#include "platform/engine/GameObject.h"

class LeaderboardPageController;

namespace LeaderboardView {

// Builds the page into `parent` (the popup's content area, ProfileView::CONTENT_SIZE).
LeaderboardPageController& Page(Corvel::GameObject& parent);

}  // namespace LeaderboardView
