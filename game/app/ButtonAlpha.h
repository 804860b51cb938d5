#pragma once
// ButtonAlpha: shows a button's state by its group's opacity, each frame: 1 while the button is
// interactable, DISABLED_ALPHA otherwise.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"

class ButtonAlpha : public Corvel::Component {
public:
    static constexpr float DISABLED_ALPHA = 0.5f;

    Corvel::Ref<Corvel::Button> button;
    Corvel::Ref<Corvel::CanvasGroup> canvasGroup;

protected:
    void Start() override;
    void Update() override;
};
