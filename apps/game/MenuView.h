#pragma once
// MenuView: the main menu, drawn over the level view's start screen (so the level session shows
// and hides it with the start screen): the emblem over the game's name, the start button (the
// level view's play button, captioned with the player's level and usable once StartButtonFixer has
// run), the settings gear at the top left, the icon lines around an empty "MetaButtons" container
// where the meta-game's buttons go, the two Facebook buttons (hidden until the server's attributes
// tell whether the player is connected), and the test-mode controls (clear data, jump to a level).
// On the play screen a gear opens the pause menu. MenuLogic and StartButtonFixer sit on the
// "Menu" object, with the settings and exit popups of MenuPopups.

#include "apps/game/LevelView.h"
#include "game/app/MenuLogic.h"
#include "game/app/StartButtonFixer.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"

struct MenuView {
    MenuLogic* menu = nullptr;
    StartButtonFixer* startFixer = nullptr;
    Corvel::Button* settingsButton = nullptr;  // the menu's gear
    Corvel::Button* pauseButton = nullptr;     // the play screen's gear
    Corvel::GameObject* metaButtons = nullptr;
    Corvel::Button* facebookButton = nullptr;
    Corvel::Button* facebookSecondButton = nullptr;
    Corvel::Button* clearDataButton = nullptr;
    Corvel::Button* selectLevelButton = nullptr;
    Corvel::InputField* levelInput = nullptr;

    static MenuView Build(Corvel::Engine& engine, const LevelView& level);
};
