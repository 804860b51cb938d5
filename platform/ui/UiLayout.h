#pragma once
// UiLayout: fits every root canvas (a Canvas with no canvas above it) to the screen and places the
// anchored rectangles under it. A root canvas's rectangle covers the screen: its pivot at the
// screen's centre, its scale the canvas's ScaleFor(screen), its size the screen in canvas units.
// Children are placed parent first, so a stretched parent passes its new size down. The front end
// runs it before each frame is drawn and after the window changes size.

namespace Corvel {

class Engine;

class UiLayout {
public:
    static void Apply(Engine& engine);
};

}  // namespace Corvel
