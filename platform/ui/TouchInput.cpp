/*
 * Keeps the list of touches that the front end feeds and the game reads. Begin, move and end calls
 * edit the list between frames, and Animate later drops the finished entries and resets the
 * others. Lifting or cancelling goes through Finish, which marks the touch and, for a plain lift,
 * decides whether it was a tap and delivers it at once.
 */
#include "platform/ui/TouchInput.h"

#include "platform/engine/Engine.h"
#include "platform/ui/TapGesture.h"
#include "platform/ui/UiRaycaster.h"

namespace Corvel {

namespace {
double Now() {
    auto* e = Engine::CurrentOrNull();
    return e ? e->RealtimeSinceStartup() : 0;
}
}  // namespace

TouchInput& TouchInput::Of(Engine& engine) { return engine.Animator<TouchInput>(); }

TouchInput& TouchInput::Current() { return Of(Engine::Current()); }

// Finished touches stay listed until Animate, so one id can occur twice; skipping them finds the
// live finger.
Touch* TouchInput::FindTouch(int fingerId) {
    for (auto& t : touches_)
        if (t.fingerId == fingerId && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
    return nullptr;
}

void TouchInput::BeginTouch(int fingerId, Vector2 position) {
    // A finger that goes down again without having been lifted restarts.
    if (FindTouch(fingerId)) Finish(fingerId, TouchPhase::Canceled, false);
    touches_.push_back({fingerId, position, {}, TouchPhase::Began, position, Now()});
}

void TouchInput::MoveTouch(int fingerId, Vector2 position) {
    Touch* t = FindTouch(fingerId);
    if (!t) return;
    // Summed, since several moves may arrive before one frame: 10 to 12 to 14 gives 4.
    t->deltaPosition = t->deltaPosition + (position - t->position);
    t->position = position;
    // A finger that moves in the frame it went down stays Began, or the game would miss its start.
    if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
}

void TouchInput::EndTouch(int fingerId) { Finish(fingerId, TouchPhase::Ended, true); }

void TouchInput::CancelTouch(int fingerId) { Finish(fingerId, TouchPhase::Canceled, false); }

void TouchInput::Finish(int fingerId, TouchPhase phase, bool recognizeTap) {
    Touch* t = FindTouch(fingerId);
    if (!t) return;
    t->phase = phase;
    if (!recognizeTap) return;
    // Both limits are exclusive: with swipeLength 200, a lift exactly 200 units away is no tap.
    const bool tap = Vector2::Distance(t->position, t->startPosition) < settings.swipeLength &&
                     Now() - t->startTime < settings.longTapDuration;
    auto* engine = Engine::CurrentOrNull();
    if (!tap || !engine) return;
    // Copied because a listener may begin another touch, which can reallocate touches_ and leave t
    // dangling.
    const Touch touch = *t;
    auto hits = UiRaycaster::RaycastAll(*engine, touch.position);
    if (hits.empty()) return;
    for (GameObject* o = hits.front().object; o; o = o->Parent()) {
        // A disabled gesture is passed over and the climb goes on to the parent.
        if (auto* g = o->GetComponent<TapGesture>(); g && g->IsActiveAndEnabled()) {
            g->onTap.Invoke(TapInfo{o, hits.front().object, touch.position, touch.fingerId});
            return;
        }
    }
}

void TouchInput::Tap(Vector2 position, int fingerId) {
    BeginTouch(fingerId, position);
    EndTouch(fingerId);
}

void TouchInput::BeginPinch(Vector2 center, float distance) {
    BeginTouch(0, {center.x - distance / 2, center.y});
    BeginTouch(1, {center.x + distance / 2, center.y});
}

void TouchInput::MovePinch(Vector2 center, float distance) {
    MoveTouch(0, {center.x - distance / 2, center.y});
    MoveTouch(1, {center.x + distance / 2, center.y});
}

void TouchInput::EndPinch() {
    // Lifting two fingers is not a tap.
    Finish(0, TouchPhase::Ended, false);
    Finish(1, TouchPhase::Ended, false);
}

void TouchInput::Animate(const FrameTime&) {
    // Must come before the reset below, which would turn finished touches back into live ones.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
}

}  // namespace Corvel
