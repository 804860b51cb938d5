#pragma once
// ReviewPromptView: what the window shows while the program's store-review prompt
// (Sdk::LocalReviewPrompt) is up: the screen dimmed (it takes the taps meant for the game below)
// and a card with the prompt's title, message and three answers (rate, later, no), each of which
// closes it. The component watches the prompt after each frame's game logic; with another prompt
// installed it shows nothing.

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

class ReviewPromptView : public Corvel::Component {
public:
    static constexpr int SORTING_ORDER = 900;  // over the game's screens, under an advertisement

    Corvel::Ref<Corvel::GameObject> dialog;
    Corvel::Ref<Corvel::Text> title, message;
    Corvel::Ref<Corvel::Text> rateCaption, postponeCaption, refuseCaption;

    // The overlay's canvas with the dialog hidden.
    static ReviewPromptView& Build(Corvel::Engine& engine);

protected:
    void LateUpdate() override;
};
