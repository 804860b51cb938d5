#pragma once
// StartButtonFixer: makes the menu's start button usable once the scene says it may be used, and
// tells the level sequencer (MenuLogic::Services().OnStartBtActivated).

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Button.h"

class StartButtonFixer : public Corvel::Component {
public:
    Corvel::Ref<Corvel::Button> startButton;

    void ActivateStartBt();
};
