/*
 * Creates tweens for floats, whole numbers, transform fields and sliders, and steps them to their
 * end. A maker captures the start and end values in an apply function and registers the tween with
 * the current engine's runner. The runner's Animate calls Step, which feeds the eased progress to
 * that function, or Finish once the time is up. An ended flag is what stops a tween; the runner
 * clears flagged ones from its list after stepping.
 */
#include "platform/ui/Tween.h"

#include "platform/engine/Engine.h"
#include "platform/runtime/EngineLog.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TweenRunner.h"

#include <cmath>
#include <exception>

namespace Corvel {

namespace {

TweenPtr Register(TweenPtr tween) {
    // The runner shares ownership, so the tween keeps running when the caller drops the returned
    // pointer.
    TweenRunner::Of(Engine::Current()).Add(tween);
    return tween;
}

float Lerp(float a, float b, double k) { return static_cast<float>(a + (b - a) * k); }

Vector3 Lerp(Vector3 a, Vector3 b, double k) { return {Lerp(a.x, b.x, k), Lerp(a.y, b.y, k), Lerp(a.z, b.z, k)}; }

// A tween of one Vector3 field of an object's transform, linked to the object.
TweenPtr TransformTween(GameObject& object, Vector3 Transform::*field, Vector3 to, double seconds) {
    Ref<GameObject> ref(object);
    // The start is read at creation, not at the first step, so changes made to the field in
    // between are overwritten.
    const Vector3 from = object.transform().*field;
    auto t = std::make_shared<Tween>(seconds, [ref, field, from, to](double k) {
        if (auto* o = ref.Get()) o->transform().*field = k >= 1 ? to : Lerp(from, to, k);
    });
    t->SetLink(object);
    return Register(t);
}

}  // namespace

// A negative, infinite or NaN length becomes 0, and such a tween finishes on its first step.
Tween::Tween(double seconds, std::function<void(double)> apply)
    : duration_(std::isfinite(seconds) && seconds > 0 ? seconds : 0), apply_(std::move(apply)) {
    if (auto* e = Engine::CurrentOrNull()) createdFrame_ = e->FrameCount();
}

TweenPtr Tween::Float(float from, float to, double seconds, std::function<void(float)> setter) {
    return Register(std::make_shared<Tween>(seconds, [from, to, setter = std::move(setter)](double k) {
        if (setter) setter(k >= 1 ? to : Lerp(from, to, k));
    }));
}

TweenPtr Tween::Int(int from, int to, double seconds, std::function<void(int)> setter) {
    return Register(std::make_shared<Tween>(seconds, [from, to, setter = std::move(setter)](double k) {
        if (!setter) return;
        if (k >= 1) return setter(to);
        // Widening `to` first keeps the subtraction from overflowing int. From 0 to 5 at k = 0.5
        // gives 2.5, which rounds to 2.
        setter(static_cast<int>(std::nearbyint(from + (static_cast<double>(to) - from) * k)));
    }));
}

TweenPtr Tween::Scale(GameObject& object, Vector3 to, double seconds) {
    return TransformTween(object, &Transform::localScale, to, seconds);
}

TweenPtr Tween::Move(GameObject& object, Vector3 to, double seconds) {
    return TransformTween(object, &Transform::localPosition, to, seconds);
}

TweenPtr Tween::Rotate(GameObject& object, Vector3 toEuler, double seconds) {
    return TransformTween(object, &Transform::localEulerAngles, toEuler, seconds);
}

TweenPtr Tween::SliderValue(Slider& slider, float to, double seconds) {
    Ref<Slider> ref(slider);
    const float from = slider.Value();
    auto t = std::make_shared<Tween>(seconds, [ref, from, to](double k) {
        if (auto* s = ref.Get()) s->SetValue(k >= 1 ? to : Lerp(from, to, k));
    });
    t->SetLink(slider);
    return Register(t);
}

TweenPtr Tween::SetEase(Ease ease) {
    ease_ = ease;
    return shared_from_this();
}

TweenPtr Tween::SetUnscaledTime(bool unscaled) {
    unscaled_ = unscaled;
    return shared_from_this();
}

TweenPtr Tween::OnUpdate(std::function<void()> fn) {
    onUpdate_ = std::move(fn);
    return shared_from_this();
}

TweenPtr Tween::OnComplete(std::function<void()> fn) {
    onComplete_ = std::move(fn);
    return shared_from_this();
}

// The token tells when the target has died, while the raw pointer serves KillLinked as an identity
// to compare. A second call replaces the earlier link.
TweenPtr Tween::SetLink(const RefTarget& target) {
    linked_ = true;
    link_ = target.LifeToken();
    linkPtr_ = &target;
    return shared_from_this();
}

bool Tween::Step(double dt) {
    if (ended_) return false;
    if (LinkGone()) {
        ended_ = true;
        return false;
    }
    // A zero, negative or non-finite dt adds no time, so elapsed_ never runs backwards; the
    // current value is still applied again.
    if (std::isfinite(dt) && dt > 0) elapsed_ += dt;
    // Catching a zero duration here also keeps it out of the division below.
    if (duration_ <= 0 || elapsed_ >= duration_) {
        Finish();
        return false;
    }
    apply_(EvaluateEase(ease_, elapsed_ / duration_));
    if (onUpdate_) onUpdate_();
    // The callbacks above may have killed this tween.
    return !ended_;
}

void Tween::Finish() {
    // Marked ended first, so that a callback that kills or completes this tween again does nothing.
    ended_ = true;
    completed_ = true;
    elapsed_ = duration_;
    apply_(1.0);
    if (onUpdate_) onUpdate_();
    if (onComplete_) {
        // Taken out of the member so that whatever it captured, perhaps this very tween, is
        // released after the call.
        auto fn = std::move(onComplete_);
        onComplete_ = nullptr;
        fn();
    }
}

void Tween::Kill(bool complete) {
    if (ended_) return;
    // With the linked object gone, even a completing kill just stops: no end value, no callbacks.
    if (complete && !LinkGone()) {
        Finish();
        return;
    }
    ended_ = true;
}

// ---------------------------------------------------------------- runner

TweenRunner& TweenRunner::Of(Engine& engine) { return engine.Animator<TweenRunner>(); }

void TweenRunner::Add(TweenPtr tween) {
    if (tween) tweens_.push_back(std::move(tween));
}

void TweenRunner::KillLinked(const RefTarget& target, bool complete) {
    // Walks a copy because callbacks run by Kill may add tweens, which would invalidate iterators
    // into tweens_.
    for (auto& t : std::vector<TweenPtr>(tweens_))
        if (t->Link() == &target) t->Kill(complete);
}

void TweenRunner::KillAll(bool complete) {
    for (auto& t : std::vector<TweenPtr>(tweens_)) t->Kill(complete);
}

// Killed tweens stay listed until the next Animate, so the list's size could be too high.
std::size_t TweenRunner::ActiveCount() const {
    std::size_t n = 0;
    for (auto& t : tweens_)
        if (t->IsActive()) ++n;
    return n;
}

void TweenRunner::Animate(const FrameTime& time) {
    // Tweens made during this step (by callbacks) wait for the next frame, as all new ones do.
    const auto snapshot = tweens_;
    for (auto& t : snapshot) {
        // Checked per tween because an earlier one's callback may have killed this one. A tween
        // made in frame 7 is first stepped in frame 8.
        if (!t->IsActive() || t->createdFrame_ >= time.frame) continue;
        try {
            t->Step(t->unscaled_ ? time.unscaledDeltaTime : time.deltaTime);
        } catch (const std::exception& e) {
            EngineLog::Exception(std::string("Tween callback failed: ") + e.what());
            // Otherwise a tween that threw midway would stay active and be stepped again next
            // frame.
            t->ended_ = true;
        } catch (...) {
            EngineLog::Exception("Tween callback failed");
            t->ended_ = true;
        }
    }
    // Done after the loop, so tweens killed by callbacks during it go too.
    std::erase_if(tweens_, [](const TweenPtr& t) { return !t->IsActive(); });
}

}  // namespace Corvel
