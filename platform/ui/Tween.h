#pragma once
// Tweens: values moved over time, stepped once per frame by the TweenRunner (the engine's
// per-frame animator step, after routines and before LateUpdate).
//
//   auto t = Tween::Int(0, 120, 1.0, [&](int v) { label.SetText(std::to_string(v)); })
//                ->SetEase(Ease::InOutCubic)
//                ->OnComplete([&] { updating = false; });
//   t->Kill();          // stop where it is, no completion
//   t->Kill(true);      // jump to the end value, run the update and completion callbacks
//
// Contract:
// - A tween is first stepped in the frame after the one it was made in, so it completes no
//   earlier than the next frame, even with a duration of 0.
// - Each step applies the eased value, then runs the update callback; the last step applies the
//   exact end value and runs the update callback and then the completion callback, once.
// - Time is scaled game time (standing still at time scale 0) unless SetUnscaledTime.
// - A tween linked to an engine object (object tweens are linked to their object) is killed
//   without completing as soon as that object is destroyed.
// - A callback that throws is logged at Exception level and kills its tween.
// - Main thread only; tweens belong to Engine::Current() at the time they are made.

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Ease.h"

#include <functional>
#include <memory>

namespace Corvel {

class Slider;
class TweenRunner;
class Tween;
using TweenPtr = std::shared_ptr<Tween>;

class Tween : public std::enable_shared_from_this<Tween> {
public:
    // ---- makers (each tween starts at the given or current value)
    static TweenPtr Float(float from, float to, double seconds, std::function<void(float)> setter);
    // Whole values: the eased value rounded to the nearest integer (halves to even).
    static TweenPtr Int(int from, int to, double seconds, std::function<void(int)> setter);
    static TweenPtr Scale(GameObject& object, Vector3 to, double seconds);
    static TweenPtr Move(GameObject& object, Vector3 to, double seconds);      // local position
    static TweenPtr Rotate(GameObject& object, Vector3 toEuler, double seconds);  // local angles
    static TweenPtr SliderValue(Slider& slider, float to, double seconds);

    // ---- settings (chainable)
    TweenPtr SetEase(Ease ease);
    TweenPtr SetUnscaledTime(bool unscaled = true);
    TweenPtr OnUpdate(std::function<void()> fn);
    TweenPtr OnComplete(std::function<void()> fn);
    TweenPtr SetLink(const RefTarget& target);

    // Ends the tween. With complete: the end value is applied and the update and completion
    // callbacks run (nothing when the tween had already ended).
    void Kill(bool complete = false);
    void Complete() { Kill(true); }

    bool IsActive() const { return !ended_; }
    bool IsCompleted() const { return completed_; }
    double Duration() const { return duration_; }
    double Elapsed() const { return elapsed_; }
    Ease GetEase() const { return ease_; }
    const RefTarget* Link() const { return linkPtr_; }

    // Use the makers above.
    Tween(double seconds, std::function<void(double eased)> apply);

private:
    friend class TweenRunner;
    // Moves the tween by dt seconds of its own time; returns false once it has ended.
    bool Step(double dt);
    void Finish();
    bool LinkGone() const { return linked_ && link_.expired(); }

    double duration_;
    double elapsed_ = 0;
    Ease ease_ = Ease::Linear;
    bool unscaled_ = false;
    bool ended_ = false;
    bool completed_ = false;
    std::int64_t createdFrame_ = 0;
    std::function<void(double)> apply_;
    std::function<void()> onUpdate_;
    std::function<void()> onComplete_;
    bool linked_ = false;
    std::weak_ptr<const void> link_;
    const RefTarget* linkPtr_ = nullptr;
};

}  // namespace Corvel
