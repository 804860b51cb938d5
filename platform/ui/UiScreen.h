#pragma once
// UiScreen: the size of the screen (the window's drawing area) in pixels, one per engine. The
// front end sets it from the window; tests set it by hand. Screen points have their origin at the
// lower-left corner and y upwards.

#include "platform/ui/Vector2.h"

namespace Corvel {

class Engine;

class UiScreen {
public:
    static UiScreen& Of(Engine& engine);
    static UiScreen& Current();

    Vector2 Size() const { return size_; }
    // Sizes below one pixel are taken as one pixel.
    void SetSize(Vector2 size);

private:
    Vector2 size_{1080, 1920};
};

}  // namespace Corvel
