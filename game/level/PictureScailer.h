#pragma once
// PictureScailer: pinch zoom of the picture view, its two zoom indicators, the reset at every
// level start and the smooth return to 100 % when a hint shows.
//
// Zoom is camera 1's orthographic size o, 25 at 100 % and 12.5 at 200 % (z = 25 / o). Pinch zoom
// exists only while the "picture_zoom" switch was on at the last level start (SetToDefault):
// 60 screen pixels of spread take 1 unit off the size, the size is clamped to 12.5..25 every
// frame and camera 2 takes camera 1's size. Only elements under the first finger whose names
// contain this object's name zoom; the first sample of a pinch only records the distance.
// Each indicator shows the integer part of z x 100 followed by "%" while z is not exactly 1, and
// is hidden at 1. Main thread only.

#include "game/level/ILevelController.h"
#include "game/level/ITutorialLogic.h"
#include "game/level/SceneLink.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/TouchInput.h"

#include <array>
#include <vector>

class PictureScailer : public Corvel::Component {
public:
    static constexpr float UNZOOMED_SIZE = 25, MAX_ZOOM_SIZE = 12.5f;
    static constexpr float PIXELS_PER_SIZE_UNIT = -60;
    static constexpr float RETURN_SPEED = 80;  // size units per second of the smooth return

    Corvel::Ref<Corvel::Camera> cam1, cam2;
    // One per picture, each with a Text among its children.
    std::array<Corvel::Ref<Corvel::GameObject>, 2> scaleIndicators;
    float deltaDistance = 0, priviousDistance = 0;  // screen pixels; 0: no previous sample
    bool isLocked = false;
    bool locedByRC = false;  // pinch zoom allowed, as read at the last level start
    float scale = 1;

    SceneLink<ILevelController> levelController;
    SceneLink<ITutorialLogic> tutorialLogic;

    // At every level start: reads the zoom switch and puts camera 1 back at 100 %.
    void SetToDefault();
    // Starts the smooth return to 100 %.
    void ScaleToDefault();
    void HandleOnHintSet(int shapeIndex);
    void HandleOnAllHintUsed();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Pinch(const std::vector<Corvel::Touch>& touches);
    void UpdateIndicators();
    Corvel::Routine SmoothScale();
    SceneLink<ILevelController> subscribed_;
};
