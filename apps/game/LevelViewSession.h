#pragma once
// LevelViewSession: the level session of the play screen: the level sequencer (with the shutter
// and disconnect popups), the level controller wired to the screen's widgets and the session's
// popups, and the neighbours the hit test and the controller find in the scene: the marks (the
// zones' outlines in the filmed world, and the hint's flight) and the first-level tutorial.

#include "game/level/LevelController.h"
#include "game/level/LevelLoader.h"
#include "game/level/MarksController.h"
#include "game/level/TutorialLogic.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/ui/RawImage.h"

#include <array>

struct LevelViewSession {
    // What the play screen gives the controller (see LevelController's scene-set fields).
    struct Widgets {
        Corvel::Text* timeText = nullptr;
        std::array<Corvel::GameObject*, 2> slots{};      // counter layouts: 5 zones, others
        std::array<Corvel::GameObject*, 2> doneAnims{};  // completion animations: 5 zones, others
        Corvel::GameObject* penalty = nullptr;
        Corvel::Button* hintButton = nullptr;
        Corvel::GameObject* hintPrice = nullptr;
        Corvel::GameObject* tipArrow = nullptr;
        Corvel::GameObject* levelView = nullptr;
        Corvel::GameObject* startupView = nullptr;
        Corvel::RectTransform* pic1 = nullptr;
        std::array<Corvel::RawImage*, 2> pictures{};
        Corvel::GameObject* pictureView = nullptr;  // both pictures' canvas
        Corvel::Camera* cam1 = nullptr;
    };

    LevelLoader* loader = nullptr;
    LevelController* controller = nullptr;
    MarksController* marks = nullptr;
    // Its hit test is linked by the view, which makes the hit test after the session.
    TutorialLogic* tutorial = nullptr;

    static LevelViewSession Build(Corvel::Engine& engine, const Widgets& widgets);

private:
    // The marks and the tutorial, made (inactive) before the controller so that it finds them at
    // creation; they find it when they are activated after it.
    void AddNeighbours(Corvel::Engine& engine, const Widgets& widgets);
    void ActivateNeighbours();
};
