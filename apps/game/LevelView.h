#pragma once
// LevelView: the play screen the window opens until the menu exists: a start screen with a play
// button, and the level's two pictures, one above the other, each filmed by its own camera into a
// render texture that a raw image shows; pan, pinch zoom and the bounds of the picture view; taps
// checked by the hit test; and the level session (LevelViewSession) that runs the countdown,
// finds and misses, hints, the time-out, the win popup and the next level, with the zones'
// outlines (filmed with the pictures) and the first-level tutorial. On top: the level's
// number, the time left and one counter slot per zone; below: the hint button.
//
// The world: picture 1 at (0, 0) and picture 2 at (PICTURE_GAP, 0), each 80 x 50 world units, the
// cameras over them at orthographic size 25. The canvas: a 1080 x 1920 reference, fitted to the
// height; the pictures 800 x 500 units each (as the hit test expects), shown VIEW_SCALE larger.

#include "apps/game/LevelContent.h"
#include "apps/game/LevelViewSession.h"
#include "game/level/DifferenceChecker.h"
#include "game/level/LevelController.h"
#include "game/level/PictureMover.h"
#include "game/level/PictureScailer.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"

#include <array>

struct LevelView {
    static constexpr float PICTURE_GAP = 100;       // world units between the two pictures
    static constexpr float PICTURE_SPACING = 550;   // canvas units between the pictures' centres
    static constexpr float VIEW_CENTRE_Y = -30;     // canvas units, the view's centre
    static constexpr float VIEW_SCALE = 1.2f;      // the pictures' 800 x 500 units on the canvas
    static constexpr int MAX_SLOTS = 12;            // counter slots of the layout for other than 5 zones

    std::array<Corvel::Camera*, 2> cameras{};
    std::array<Corvel::RawImage*, 2> pictures{};
    PictureMover* mover = nullptr;
    PictureScailer* scaler = nullptr;
    DifferenceChecker* checker = nullptr;
    LevelController* session = nullptr;
    LevelLoader* loader = nullptr;
    MarksController* marks = nullptr;
    TutorialLogic* tutorial = nullptr;
    Corvel::Button* playButton = nullptr;
    Corvel::Button* hintButton = nullptr;
    Corvel::Text* title = nullptr;

    // Builds the scene into the engine's active scene, on the start screen: the play button
    // starts the stored level through the sequencer's shutter.
    static LevelView Build(Corvel::Engine& engine);
    // The same, then plays `content` at once as the current level (no shutter, no sequencer load).
    static LevelView Build(Corvel::Engine& engine, LevelContent content);
};
