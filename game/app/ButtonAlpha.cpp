/*
 * Looks up the button and group once at start, then sets the opacity each frame while both exist.
 */
#include "game/app/ButtonAlpha.h"

void ButtonAlpha::Start() {
    button = GetComponent<Corvel::Button>();
    canvasGroup = GetComponent<Corvel::CanvasGroup>();
}

void ButtonAlpha::Update() {
    Corvel::Button* b = button.Get();
    Corvel::CanvasGroup* group = canvasGroup.Get();
    if (!b || !group) return;
    group->alpha = b->interactable ? 1.0f : DISABLED_ALPHA;
}
