/*
 * Enables the button before calling the hook; an unset button or hook is skipped.
 */
#include "game/app/StartButtonFixer.h"

#include "game/app/MenuLogic.h"

void StartButtonFixer::ActivateStartBt() {
    if (auto* button = startButton.Get()) button->SetInteractable(true);
    if (const auto& activated = MenuLogic::Services().OnStartBtActivated) activated();
}
