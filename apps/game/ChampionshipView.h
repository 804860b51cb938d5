#pragma once
// The championship as the window shows it: the page of the profile popup (the time title, the
// participants with points and prizes, the player's row in gold, the Leaders/Me switch, the end
// panel and a loading ring), the finish popup (place, prize, coins and the collect button), the
// start popup "TournamentStartPopup", and the place-change indicator.
//
// Build puts the meta-game's scene parts into the active scene: the avatar list with our own
// faces, the championship controller and the leaderboard controller with their popups and
// indicators, and registers the start popup with the popup manager.

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ObjectTemplate.h"
#include "platform/ui/PopupTemplate.h"

class AvatarSprites;
class ChampionshipController;
class ChampionshipPageController;
class LeaderboardController;

namespace ChampionshipView {

// Above every popup (they count up from 100), as it follows a won level while its popup is open.
inline constexpr int INDICATOR_SORTING_ORDER = 100000;
inline constexpr double INDICATOR_SECONDS = 2.5;

ChampionshipPageController& Page(Corvel::GameObject& parent);
Corvel::PopupTemplate FinishPopup();
Corvel::PopupTemplate StartPopup();
Corvel::ObjectTemplate MoveIndicator();

struct Parts {
    AvatarSprites* avatars = nullptr;
    ChampionshipController* championship = nullptr;
    LeaderboardController* leaderboard = nullptr;
};
Parts Build(Corvel::Engine& engine);

}  // namespace ChampionshipView
