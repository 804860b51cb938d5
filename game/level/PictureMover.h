#pragma once
// PictureMover: one- and two-finger pan of the picture view. Both cameras move together, so the
// two pictures stay aligned; a drag of d local units of the view's rectangle moves them by
// -d / (12 z) world units (z the zoom factor, 25 / camera 1's orthographic size): the pictures
// follow the finger, slower when zoomed in. Two fingers move them by minus the average of the
// fingers' movements, likewise scaled.
//
// Sits on the view's own UI element: its RectTransform takes the fingers' local points, and only
// elements under the first finger whose names contain its name pan. Samples are taken at most
// every moveCd seconds of game time; the first sample of a drag only records where the finger is.
// No pan while a hint shows (OnHintSet until OnAllHintUsed) or while the tutorial's tap step is on
// screen. Main thread only.

#include "game/level/ILevelController.h"
#include "game/level/ITutorialLogic.h"
#include "game/level/SceneLink.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/TouchInput.h"
#include "platform/ui/Vector2.h"

#include <vector>

class PictureMover : public Corvel::Component {
public:
    // The previous position that means "no previous sample".
    static constexpr Corvel::Vector2 NO_SAMPLE{1, 1};
    static constexpr float UNZOOMED_SIZE = 25;

    Corvel::Ref<Corvel::Camera> cam1, cam2;
    float moveCd = 0;  // seconds between two pan samples
    float currentMoveCd = 0.05f;
    Corvel::Vector2 deltaPosition, priviousPosition = NO_SAMPLE;
    Corvel::Vector2 deltaPosition1, deltaPosition2, priviousPosition1 = NO_SAMPLE, priviousPosition2 = NO_SAMPLE;
    bool isLocked = false;
    float scale = 1;

    SceneLink<ILevelController> levelController;
    SceneLink<ITutorialLogic> tutorialLogic;

    void HandleOnHintSet(int shapeIndex);
    void HandleOnAllHintUsed();

    // The engine's approximate vector equality (squared distance below 1e-10).
    static bool SamePoint(Corvel::Vector2 a, Corvel::Vector2 b);

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool CoolDown();
    void OneFinger(const std::vector<Corvel::Touch>& touches);
    void TwoFingers(const std::vector<Corvel::Touch>& touches);
    void MoveCameras(Corvel::Vector2 delta);
    SceneLink<ILevelController> subscribed_;
};
