/*
 * Feeds pointer, wheel, keyboard and window events into the UI model. Handle decodes an SDL event
 * and calls the matching public method. The mouse methods hit-test the pointer, remember the
 * pressed control until release and keep finger 0 in TouchInput in step with it. Wheel queues
 * notches and may open a pinch, which BeforeFrame then moves, lifts or restarts. BeforeFrame has
 * to run once before each frame, since it supplies the clock and counts the restart delay in
 * calls.
 */
#include "apps/frontend/SdlInput.h"

#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/TouchInput.h"
#include "platform/ui/UiRaycaster.h"
#include "platform/ui/UiScreen.h"

#include <SDL.h>

#include <algorithm>

namespace Corvel {

namespace {

constexpr int kMouseFinger = 0;

// The nearest object at or above `o` that carries a control.
GameObject* ControlAt(GameObject* o) {
    // Whether a control is interactable is not looked at here, so a disabled one still takes the
    // press instead of passing it to a control further up.
    for (; o; o = o->Parent())
        if (o->GetComponent<Button>() || o->GetComponent<Toggle>() || o->GetComponent<Slider>() ||
            o->GetComponent<InputField>())
            return o;
    return nullptr;
}

bool Within(const GameObject* node, const GameObject* control) {
    for (; node; node = node->Parent())
        if (node == control) return true;
    return false;
}

void Drag(Slider& slider, Vector2 screen) {
    auto* rect = slider.GetComponent<RectTransform>();
    if (!rect || !slider.interactable) return;
    const ScreenRect r = rect->GetScreenRect();
    if (r.Width() <= 0) return;
    // Pointer x 150 on a slider from 100 to 300 gives (150 - 100) / 200 = 0.25. A drag goes on
    // outside the rectangle, so the fraction can fall below 0 or pass 1.
    slider.SetValue(slider.ValueAt((screen.x - r.xMin) / r.Width()));
}

}  // namespace

Vector2 SdlInput::ToScreen(Vector2 windowPoint) const {
    // Window y grows downwards and screen y upwards: in a window 100 high, y 30 becomes 70. Resize
    // must have stored the current height first.
    return {windowPoint.x, UiScreen::Of(engine_).Size().y - windowPoint.y};
}

GameObject* SdlInput::FrontHit(Vector2 screen) const {
    auto hits = UiRaycaster::RaycastAll(engine_, screen);
    return hits.empty() ? nullptr : hits.front().object;
}

PointerState SdlInput::Pointer() const {
    PointerState state;
    if (hasPointer_) state.hovered = FrontHit(pointer_);
    state.pressed = pressed_.Get();
    return state;
}

void SdlInput::Focus(InputField* field) {
    // A click in the field that already has the focus leaves its edit running; only a change of
    // focus ends it.
    if (focused_.Get() == field) return;
    if (auto* previous = focused_.Get()) previous->EndEdit();
    focused_ = field;
    // SDL's text input is switched only when video is running, so focus also works without a
    // window.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (field)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
}

void SdlInput::MouseDown(Vector2 windowPoint) {
    pointer_ = ToScreen(windowPoint);
    hasPointer_ = true;
    mouseDown_ = true;
    auto& touches = TouchInput::Of(engine_);
    if (!pinching_) touches.BeginTouch(kMouseFinger, pointer_);
    GameObject* control = ControlAt(FrontHit(pointer_));
    pressed_ = control;
    InputField* field = control ? control->GetComponent<InputField>() : nullptr;
    // Anything but an interactable input field, empty space included, takes the focus away.
    Focus(field && field->IsInteractable() ? field : nullptr);
    if (!control) return;
    if (auto* button = control->GetComponent<Button>()) button->PointerDown();
    if (auto* slider = control->GetComponent<Slider>()) Drag(*slider, pointer_);
}

void SdlInput::MouseMove(Vector2 windowPoint) {
    pointer_ = ToScreen(windowPoint);
    hasPointer_ = true;
    if (!mouseDown_) return;
    if (!pinching_) TouchInput::Of(engine_).MoveTouch(kMouseFinger, pointer_);
    if (auto* control = pressed_.Get())
        if (auto* slider = control->GetComponent<Slider>()) Drag(*slider, pointer_);
}

void SdlInput::MouseUp(Vector2 windowPoint) {
    pointer_ = ToScreen(windowPoint);
    mouseDown_ = false;
    if (!pinching_) {
        auto& touches = TouchInput::Of(engine_);
        // The touch is brought to the release point first, so that it ends there.
        touches.MoveTouch(kMouseFinger, pointer_);
        touches.EndTouch(kMouseFinger);
    }
    GameObject* control = pressed_.Get();
    // Cleared before the click handlers run, so Pointer() already reports no press inside them.
    pressed_.Reset();
    // A release over the control it went down on clicks it.
    if (!control || !Within(FrontHit(pointer_), control)) return;
    if (auto* button = control->GetComponent<Button>()) button->Click();
    if (auto* toggle = control->GetComponent<Toggle>()) toggle->Press();
}

void SdlInput::Wheel(Vector2 windowPoint, float notches) {
    lastWheel_ = now_;
    pendingNotches_ += notches;
    if (pinching_ || restartIn_ > 0) return;
    auto& touches = TouchInput::Of(engine_);
    // The mouse finger is lifted (not as a tap) while two fingers pinch.
    if (mouseDown_) touches.CancelTouch(kMouseFinger);
    pinchCentre_ = ToScreen(windowPoint);
    // Wheel up starts at 20 with room to spread, wheel down at 180 with room to close.
    BeginWheelPinch(notches > 0 ? kPinchMinDistance : kPinchMaxDistance);
}

void SdlInput::BeginWheelPinch(float distance) {
    pinchDistance_ = distance;
    TouchInput::Of(engine_).BeginPinch(pinchCentre_, pinchDistance_);
    pinching_ = true;
    pinchBegunThisFrame_ = true;
}

void SdlInput::BeforeFrame(double now) {
    now_ = now;
    if (restartIn_ > 0) {
        // Set to 2, the counter lets the frame of the lift and the next one run without fingers,
        // then reopens the pinch before the third.
        if (--restartIn_ == 0) BeginWheelPinch(restartDistance_);
        return;
    }
    if (!pinching_) return;
    auto& touches = TouchInput::Of(engine_);
    // The fingers rest for the frame they went down in, so the first notch is seen as a change.
    if (pinchBegunThisFrame_) {
        pinchBegunThisFrame_ = false;
        return;
    }
    if (pendingNotches_ != 0) {
        // One notch a frame, so every step is seen by the frame's pinch sample.
        const float notch = pendingNotches_ > 0 ? std::min(pendingNotches_, 1.0f) : std::max(pendingNotches_, -1.0f);
        // Pending 2.5 is spent as 1, 1 and 0.5 over three frames: 40, 40 and 20 pixels.
        const float next = pinchDistance_ + notch * kPinchStepPerNotch;
        // From 20, four notches reach exactly 180; a fifth would give 220, so the pinch is lifted
        // and restarts at 20. That notch stays in pendingNotches_ and is applied after the
        // restart.
        if (next > kPinchMaxDistance || next < kPinchMinDistance) {
            touches.EndPinch();
            pinching_ = false;
            restartIn_ = 2;
            restartDistance_ = notch > 0 ? kPinchMinDistance : kPinchMaxDistance;
            return;
        }
        pendingNotches_ -= notch;
        pinchDistance_ = next;
        touches.MovePinch(pinchCentre_, pinchDistance_);
        return;
    }
    // Reached only with no notch left to apply, so the rest time does not cut a long queue short.
    if (now - lastWheel_ >= kPinchRestSeconds) {
        touches.EndPinch();
        pinching_ = false;
    }
}

void SdlInput::Resize(int width, int height) {
    UiScreen::Of(engine_).SetSize({static_cast<float>(width), static_cast<float>(height)});
}

void SdlInput::TextTyped(const char* utf8) {
    if (auto* field = focused_.Get()) field->Edit(field->Text() + utf8);
}

void SdlInput::Backspace() {
    auto* field = focused_.Get();
    if (!field || field->Text().empty()) return;
    std::string text = field->Text();
    // Drop the last code point with its continuation bytes.
    std::size_t cut = text.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    // The cut lands on the lead byte: for a two-byte letter it has moved back one step, for an
    // ASCII character none.
    text.resize(cut);
    field->Edit(std::move(text));
}

void SdlInput::Return() { Focus(nullptr); }

void SdlInput::Close() {
    quit_ = true;
    if (!engine_.IsQuitting()) engine_.Quit();
}

void SdlInput::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: Close(); break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Resize(event.window.data1, event.window.data2);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT)
                MouseDown({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT)
                MouseUp({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
            break;
        case SDL_MOUSEMOTION: MouseMove({static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)}); break;
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            Wheel({static_cast<float>(x), static_cast<float>(y)}, event.wheel.preciseY);
            break;
        }
        case SDL_TEXTINPUT: TextTyped(event.text.text); break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_BACKSPACE) Backspace();
            if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) Return();
            break;
        default: break;
    }
}

}  // namespace Corvel
