#pragma once
// SdlInput: the window's events turned into the engine's input, between frames.
// - Left mouse button: a touch of finger 0 (down, moves while held, up; a short one is a tap);
//   the control under it is pressed (a button clicks and a toggle flips when released over the
//   same control, a slider follows the pointer, an input field takes the keyboard).
// - Mouse wheel: a pinch made of two synthetic touches around the pointer, spread (wheel up) or
//   closed by each notch from the next frame on, lifted when the wheel has rested for a quarter
//   second.
// - Keyboard text, Backspace and Return go to the focused input field.
// - A new window size becomes the screen size; closing the window quits the engine.
// Main thread only.

#include "apps/frontend/DrawListBuilder.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Vector2.h"

#include <optional>

union SDL_Event;

namespace Corvel {

class Engine;

class SdlInput {
public:
    // The fingers stay within this spread (pixels) around the pointer, so both stay on what is
    // under it: a pinch that would leave it is lifted and a new one starts at the other end.
    static constexpr float kPinchMinDistance = 20, kPinchMaxDistance = 180;
    static constexpr float kPinchStepPerNotch = 40;     // pixels of spread per wheel notch
    static constexpr double kPinchRestSeconds = 0.25;   // wheel rest that lifts the fingers

    explicit SdlInput(Engine& engine) : engine_(engine) {}

    // Handles one event; window pixels are turned into screen points with the window's height.
    void Handle(const SDL_Event& event);
    // Before each frame (`now` in real seconds): applies the wheel notches due and lifts a rested pinch.
    void BeforeFrame(double now);
    bool QuitRequested() const { return quit_; }
    PointerState Pointer() const;

    // The same input without SDL events, for scripted frames (tests, screenshots).
    void MouseDown(Vector2 windowPoint);
    void MouseMove(Vector2 windowPoint);
    void MouseUp(Vector2 windowPoint);
    void Wheel(Vector2 windowPoint, float notches);
    void Resize(int width, int height);
    void TextTyped(const char* utf8);
    void Backspace();
    void Return();
    void Close();

private:
    Vector2 ToScreen(Vector2 windowPoint) const;
    GameObject* FrontHit(Vector2 screen) const;
    void Focus(InputField* field);
    void BeginWheelPinch(float distance);

    Engine& engine_;
    bool quit_ = false;
    bool mouseDown_ = false;
    Vector2 pointer_;  // screen point
    bool hasPointer_ = false;
    Ref<GameObject> pressed_;  // the control the pointer went down on
    Ref<InputField> focused_;
    double now_ = 0;  // real seconds, as BeforeFrame last gave them
    // Pinch of the wheel.
    bool pinching_ = false;
    bool pinchBegunThisFrame_ = false;
    Vector2 pinchCentre_;
    float pinchDistance_ = 0;
    float pendingNotches_ = 0;
    // Frames until a lifted pinch starts again (the view must see a frame without fingers, or it
    // would take the new spread for a change of the old one), and the spread it starts at.
    int restartIn_ = 0;
    float restartDistance_ = 0;
    double lastWheel_ = 0;
};

}  // namespace Corvel
