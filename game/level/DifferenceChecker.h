#pragma once
// DifferenceChecker: turns a tap on either picture into a find, a miss or nothing.
//
// Picture space: 800 x 500 units, origin at the lower-left corner, y upwards. A tap arrives as a
// point of the tapped picture's rectangle (800 x 500 local units, centred pivot), is carried
// through the picture view's pan and zoom (camera 1's offset from its start, ten picture units
// per world unit, and its orthographic size against the unzoomed 25) into picture space, and
// tested against the level's shapes in array order: the first shape that holds it decides.
//
// While locked (a hint shows, or the level is complete) only a hinted zone can be found and no
// miss is counted. The lock follows the level controller: OnHintSet and OnLevelComplete lock,
// OnAllHintUsed and OnLevelStarted unlock.
//
// Scene set-up: set the fields below on an inactive object, then activate it; at creation
// (Awake) it finds the level controller, the marks, the tutorial and the level sequencer in the
// scene through their interfaces, takes camera 1's start position and subscribes to the
// controller's events. OnLevelLoaded is bound to the "OnLevelLoaded" game event and OnTap to each
// picture's tap gesture. Main thread only.

#include "game/level/ILevelController.h"
#include "game/level/ILevelLoader.h"
#include "game/level/IMarksController.h"
#include "game/level/ITutorialLogic.h"
#include "game/level/Level.h"
#include "game/level/SceneLink.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/ObjectTemplate.h"
#include "platform/engine/Ref.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TapGesture.h"
#include "platform/ui/Vector2.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class DifferenceChecker : public Corvel::Component {
public:
    static constexpr float PICTURE_CENTER_X = 400, PICTURE_CENTER_Y = 250;
    static constexpr float PICTURE_UNITS_PER_WORLD_UNIT = 10;
    static constexpr float UNZOOMED_SIZE = 25;

    // ---- scene-set
    Corvel::ObjectTemplate missTemplate, correctTemplate;
    Corvel::Ref<Corvel::GameObject> viewRoot;       // miss effects stay under it
    Corvel::Ref<Corvel::GameObject> markContainer;  // kept for the scene; the code does not use it
    Corvel::Ref<Corvel::Camera> cam1;
    std::array<Corvel::Ref<Corvel::RectTransform>, 2> tutorialTarget;  // the two pictures
    // Hands the found effect's first particle system the force field of the counter slot just
    // filled (the effect's object, the slot's force-field carrier). Without it nothing is linked.
    std::function<void(Corvel::GameObject& effect, Corvel::GameObject& forceField)> linkForceField;

    // ---- state
    Corvel::Vector2 cam1StartPos;
    Corvel::Vector2 cameraPos;  // the camera centre in picture space at the last tap
    std::shared_ptr<Level> levelData;
    bool isLocked = false;
    Corvel::Vector2 currentPos;                        // the last tap, local to its rectangle
    Corvel::Ref<Corvel::RectTransform> currentTraget;  // the rectangle of the last tap

    // Bound to the "OnLevelLoaded" game event: takes the sequencer's current level.
    void OnLevelLoaded();
    // Bound to each picture's tap gesture.
    void OnTap(const Corvel::TapInfo& tap);
    // A point of the tapped rectangle (origin at its lower-left corner) in picture space.
    Corvel::Vector2 ConvertTap(Corvel::Vector2 input);
    // The find-or-miss decision for a point in picture space.
    void CheckClick(Corvel::Vector2 pos);
    // Even-odd ray test with strict comparisons; an empty polygon holds nothing.
    static bool IsPointInsidePolygon(Corvel::Vector2 point, const std::vector<PointModel>& polygon);

    // A find by tapping.
    void OnFindClick(Shape& shape);
    // A find by the tutorial's tap pointer on picture `target` (0 or 1); writes no zone record.
    void OnFindClick(int ind, Corvel::Vector2 truePos, int target);
    void OnMissClick();
    void SpawnMissClick();
    void SpawnCorrectClick();
    void SpawnCorrectClick(int target);

    // The neighbours, as found at creation (tests and scenes may link them by hand).
    SceneLink<ILevelController> levelController;
    SceneLink<ITutorialLogic> tutorialLogic;
    SceneLink<IMarksController> marksController;
    SceneLink<ILevelLoader> levelLoader;

    // Subscribes to the controller's lock events (done at creation for the one found then).
    void Subscribe();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void HandleOnHintSet(int zone);
    void HandleOnAllHintUsed();
    void HandleOnLevelStarted();
    void HandleOnLevelComplete();
    void Unsubscribe();
    void SpawnCorrectClickUnder(Corvel::GameObject& parent);
    SceneLink<ILevelController> subscribed_;
};
