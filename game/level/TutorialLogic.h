#pragma once
// TutorialLogic: the first level's tutorial, in up to three steps: the tap step (a pointer over
// the first difference whose buttons find it), the zoom step (a pinch-zoom prompt, only when the
// "picture_zoom" switch is on) and the hint step (a prompt to press the hint button). While it
// runs the level's countdown stands and the hint button is held during the zoom step. It ends by
// storing the preference "tutorial" = 1: when the hint prompt's button is pressed, or, with the
// "tutorial_usehint" switch off, as soon as the hint step shows.
//
// The level controller decides when it starts (the first level, "tutorial" still 0) and calls
// SpawnTapStep. Scene set-up: set the fields marked scene-set, then activate; at creation
// (Awake) it finds the level controller and the hit test in the scene. Main thread only.

#include "game/level/DifferenceChecker.h"
#include "game/level/ILevelController.h"
#include "game/level/ITutorialLogic.h"
#include "game/level/ITutorialStart.h"
#include "game/level/SceneLink.h"
#include "platform/engine/Component.h"
#include "platform/engine/ObjectTemplate.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Vector2.h"

#include <vector>

class TutorialLogic : public Corvel::Component, public ITutorialLogic, public ITutorialStart {
public:
    static constexpr const char* TUTORIAL_KEY = "tutorial";
    static constexpr double ZOOM_STEP_END_SECONDS = 1.5;  // real time after the first tap or pinch

    // ---- scene-set
    // The tap pointer (its first two active buttons stand for picture 1 and picture 2), the zoom
    // prompt, and the two hint prompts (the first active button of each is pressed).
    Corvel::ObjectTemplate tutorTapTemplate, tutorZoomTemplate, tutorHintTemplate, tutorHintTemplateV2;
    Corvel::Ref<Corvel::GameObject> parentCanvas;
    Corvel::Ref<Corvel::Button> hintBt;
    // Entry 1: where, in the tapped picture's rectangle, the tap step's found effect shows.
    std::vector<Corvel::Vector2> shapePoints;

    // ---- state
    Corvel::Ref<Corvel::GameObject> zoom;  // the zoom prompt while it shows
    bool inOffZoom = false;                // the zoom step's end is scheduled

    bool InZoom() const override { return inZoom_; }
    bool InTap() const override { return inTap_; }
    bool InTutorial() const override { return inTutorial_; }

    // Starts the tutorial with the tap step for zone `ind`, the pointer at `pos` (anchored, in
    // the parent canvas).
    void SpawnTapStep(int ind, Corvel::Vector2 pos) override;
    void SpawnZoomStep();
    void SpawnHintStep();
    // The player tapped or pinched: ends the zoom step 1.5 s later, once.
    void RemoveZoom() override;
    Corvel::Routine OffZoomTutorial();

    // The neighbours, as found at creation (tests and scenes may link them by hand).
    SceneLink<ILevelController> levelController;
    Corvel::Ref<DifferenceChecker> differenceChecker;

protected:
    void Awake() override;
    void Update() override;

private:
    // A step's object from `step` under the parent canvas at anchored position `pos`.
    Corvel::GameObject* Spawn(const Corvel::ObjectTemplate& step, Corvel::Vector2 pos);
    // "tutorial" = 1, through the verified writer when there is one.
    void StoreTutorialDone();

    bool inZoom_ = false, inTap_ = false, inTutorial_ = false;
    bool zoomWanted_ = false;  // "picture_zoom" as it was when the tutorial started
};
