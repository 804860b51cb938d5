#pragma once
// Helpers for the front end's tests and benchmarks: UI elements made in one call and pixel checks
// by meaning (how much of a region is near a colour).

#include "apps/frontend/FrontEnd.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ImageCodec.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Corvel::TestScene {

// An object with a RectTransform of `size` whose pivot (the centre) sits at `position` in its
// parent's units.
GameObject& Element(const std::string& name, GameObject* parent, Vector2 position, Vector2 size);
Image& ColouredImage(const std::string& name, GameObject* parent, Vector2 position, Vector2 size, Color color);

// A square sprite `size` pixels wide: `border` pixels of frame colour around a fill colour.
SpritePtr FramedSprite(int size, int border, Color frame, Color fill);

// The front end on SDL's dummy video driver with the software renderer (as the screenshot mode
// runs), a window of width x height; nullptr with `error` set when it cannot start.
std::unique_ptr<FrontEnd> OpenHeadless(Engine& engine, int width, int height, std::string& error);
// Writes the image as <folder>/<name>.png when the environment names a folder in
// CORVEL_SCREENSHOT_DIR, for a person to look at.
void KeepForViewing(const RgbaImage& image, const std::string& name);

// The texts of the last frame drawn, in drawing order; whether one of them is `text`.
std::vector<std::string> DrawnTexts(const FrontEnd& front);
bool Drew(const FrontEnd& front, const std::string& text);
// Presses the newest active button of that name as a finger would; false when there is none.
bool PressButton(Engine& engine, const std::string& name);
// Whether a popup made from that template is on screen (showing, shown or still hiding).
bool PopupVisible(Engine& engine, const std::string& templateName);

struct Rgba {
    int r = 0, g = 0, b = 0, a = 255;
};
Rgba PixelAt(const RgbaImage& image, int x, int y);
// Share (0..1) of the pixels of the window rectangle (x, y, w, h; y down) within `tolerance` of
// `color` in every channel.
double ShareNear(const RgbaImage& image, int x, int y, int w, int h, Rgba color, int tolerance = 40);

// A screen of a colour of its own on a canvas of its own, to tell an overlay from what lies under
// it; returns the object of the fill (an image stretched over the screen).
GameObject& ColouredScreen(Engine& engine, Rgba color);

}  // namespace Corvel::TestScene
