#pragma once
// ChampBoardWiring: connects the level session to the championship, the leaderboard and the
// player plate: after a won level it refreshes the plate (RefreshScore), follows the player's
// leaderboard place (GetUserPlace) and asks for the championship's state (GetChampionshipData),
// each through the live instance of the moment (none skips the call).
//
// The program calls Connect once at start-up; Disconnect empties those hooks again. Main thread
// only.

namespace ChampBoardWiring {

void Connect();
void Disconnect();

}  // namespace ChampBoardWiring
