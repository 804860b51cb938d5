#pragma once
// The per-frame animator hook: tweens, popup animations and anything else that moves once per
// frame plugs in here without the engine knowing it. The engine calls every registered animator
// in registration order, after the routines and before LateUpdate, on the main thread.

#include <cstdint>

namespace Corvel {

struct FrameTime {
    double deltaTime = 0;          // scaled seconds of this frame (0 while the time scale is 0)
    double unscaledDeltaTime = 0;  // real seconds of this frame
    double time = 0;               // scaled game seconds since start
    double realtime = 0;           // real seconds since start
    std::int64_t frame = 0;        // frame number, 1 for the first frame
};

class FrameAnimator {
public:
    virtual ~FrameAnimator() = default;
    virtual void Animate(const FrameTime& time) = 0;
};

}  // namespace Corvel
