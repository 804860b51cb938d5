#pragma once
// MetaScene: the meta-game around the levels in the main scene: the purchase manager over the
// program's stand-in store with the coin shop, offers and VIP; the daily rewards; the prize wheel;
// the winner chest; the championship, the leaderboard and the player plate. Their buttons go into
// the menu's "MetaButtons" container, the chest's key bar under it and into the win popup.
//
// Connect hands the meta-game to the level session's hooks and the A/B settings; it runs once at
// start-up, before the remote configuration is applied. Build puts the scene parts into the
// active (main) scene.

#include "platform/engine/Engine.h"

struct MenuView;

namespace MetaScene {

void Connect();
void Build(Corvel::Engine& engine, const MenuView& menu);

}  // namespace MetaScene
