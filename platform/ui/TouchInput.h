#pragma once
// TouchInput: the touches of the current frame, one set per engine. The front end (or a test)
// feeds fingers between frames; game code reads Touches() during the frame. After the frame's
// updates and routines, ended touches are dropped and the others become Stationary.
//
// A finger lifted within the gesture settings (moved less than swipeLength screen units from where
// it went down, held less than longTapDuration real seconds) is a tap: the UI ray-cast at the
// lifting point is taken, and the TapGesture on the front hit's object or nearest above it hears
// the tap before EndTouch returns. A front hit without a TapGesture above it swallows the tap.

#include "platform/engine/FrameAnimator.h"
#include "platform/ui/Vector2.h"

#include <vector>

namespace Corvel {

class Engine;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;  // movement since the previous frame
    TouchPhase phase = TouchPhase::Began;
    Vector2 startPosition;
    double startTime = 0;  // real seconds since start
};

struct GestureSettings {
    float swipeLength = 200;       // screen units
    double longTapDuration = 1.0;  // real seconds
};

class TouchInput : public FrameAnimator {
public:
    static TouchInput& Of(Engine& engine);
    static TouchInput& Current();

    GestureSettings settings;

    void BeginTouch(int fingerId, Vector2 position);
    void MoveTouch(int fingerId, Vector2 position);
    void EndTouch(int fingerId);
    void CancelTouch(int fingerId);
    // A finger down and up at one point (a tap, when nothing blocks it).
    void Tap(Vector2 position, int fingerId = 0);

    // Two fingers (ids 0 and 1) placed level on both sides of `center`, `distance` apart.
    void BeginPinch(Vector2 center, float distance);
    void MovePinch(Vector2 center, float distance);
    void EndPinch();

    // The touches of this frame in the order the fingers went down.
    const std::vector<Touch>& Touches() const { return touches_; }
    int TouchCount() const { return static_cast<int>(touches_.size()); }

    void Animate(const FrameTime& time) override;

private:
    Touch* FindTouch(int fingerId);
    void Finish(int fingerId, TouchPhase phase, bool recognizeTap);
    std::vector<Touch> touches_;
};

}  // namespace Corvel
