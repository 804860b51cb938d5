/*
 * Fills three function slots of LevelController's shared services with lambdas that look their
 * target up at call time, so no pointer to a scene object is kept between calls.
 */
#include "game/meta/ChampBoardWiring.h"

#include "game/level/LevelController.h"
#include "game/meta/ChampionshipController.h"
#include "game/meta/LeaderboardController.h"
#include "game/meta/UserPanel.h"

namespace ChampBoardWiring {

void Connect() {
    auto& hooks = LevelController::Services();
    hooks.RefreshScore = [] {
        if (auto* plate = UserPanel::Instance()) plate->RefreshScore();
    };
    hooks.GetUserPlace = [] {
        if (auto* board = LeaderboardController::Instance()) board->GetUserPlace();
    };
    hooks.GetChampionshipData = [] {
        if (auto* championship = ChampionshipController::Instance()) championship->GetChampionshipData();
    };
}

void Disconnect() {
    auto& hooks = LevelController::Services();
    // Only the slots filled by Connect are emptied; the rest of Services stays as it is.
    hooks.RefreshScore = nullptr;
    hooks.GetUserPlace = nullptr;
    hooks.GetChampionshipData = nullptr;
}

}  // namespace ChampBoardWiring
