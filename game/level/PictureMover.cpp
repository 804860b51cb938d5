/*
 * Turns finger movement into camera movement, one sample at a time. Update refreshes scale, then
 * picks a handler by the number of touches. The handler passes the cool-down and the hit test,
 * converts touches to local points and hands the change since the last sample to MoveCameras.
 * One-finger and two-finger drags keep separate previous points but share one cool-down.
 */
#include "game/level/PictureMover.h"

#include "game/level/HintSubscription.h"
#include "game/level/TouchHelper.h"
#include "game/level/ViewHits.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"

using Corvel::Touch;
using Corvel::Vector2;

bool PictureMover::SamePoint(Vector2 a, Vector2 b) {
    const Vector2 d = a - b;
    return d.x * d.x + d.y * d.y < 1e-10f;
}

void PictureMover::Start() { subscribed_ = SubscribeToHints(*this); }

void PictureMover::OnDestroy() {
    if (auto* lc = subscribed_.Get()) lc->Unsubscribe(this);
}

void PictureMover::HandleOnHintSet(int) { isLocked = true; }
void PictureMover::HandleOnAllHintUsed() { isLocked = false; }

void PictureMover::Update() {
    if (auto* c = cam1.Get()) scale = UNZOOMED_SIZE / c->orthographicSize;
    if (auto* tutorial = tutorialLogic.Get(); tutorial && tutorial->InTap()) return;
    const auto touches = TouchHelper::GetTouches();
    if (!isLocked) {
        // Another count drops the one-finger sample, so a drag that resumes after a second finger
        // lifts starts afresh instead of jumping.
        if (touches.size() == 1)
            OneFinger(touches);
        else
            priviousPosition = NO_SAMPLE;
        if (touches.size() == 2) {
            TwoFingers(touches);
        } else {
            priviousPosition1 = NO_SAMPLE;
            priviousPosition2 = NO_SAMPLE;
        }
    }
    // Also runs while locked, when the resets above are skipped, so lifting all fingers during a
    // hint still ends the drag.
    if (touches.empty()) priviousPosition = priviousPosition1 = priviousPosition2 = NO_SAMPLE;
    currentMoveCd -= static_cast<float>(engine().DeltaTime());
}

bool PictureMover::CoolDown() {
    if (currentMoveCd > 0) return true;
    // The wait restarts before the hit test, so a touch that hits nothing still uses up its turn.
    // With moveCd at 0, every frame after the initial wait may sample.
    currentMoveCd = moveCd;
    return false;
}

void PictureMover::OneFinger(const std::vector<Touch>& touches) {
    if (CoolDown()) return;
    const auto hits = ViewHits::Under(engine(), touches[0].position);
    if (hits.empty()) return;
    auto* rect = GetComponent<Corvel::RectTransform>();
    Vector2 point;
    if (!rect || !rect->ScreenPointToLocalPoint(touches[0].position, point)) return;
    if (SamePoint(priviousPosition, NO_SAMPLE)) priviousPosition = point;
    deltaPosition = point - priviousPosition;
    for (int n = ViewHits::Matching(hits, gameObject().Name()); n > 0; --n) {
        deltaPosition = deltaPosition * -1;
        MoveCameras(deltaPosition);
    }
    // Stored even when no hit matched, so a finger sliding onto the view from another element does
    // not jump.
    priviousPosition = point;
}

void PictureMover::TwoFingers(const std::vector<Touch>& touches) {
    if (CoolDown()) return;
    const auto hits = ViewHits::Under(engine(), touches[0].position);
    if (hits.empty()) return;
    auto* rect = GetComponent<Corvel::RectTransform>();
    Vector2 point1, point2;
    if (!rect || !rect->ScreenPointToLocalPoint(touches[0].position, point1) ||
        !rect->ScreenPointToLocalPoint(touches[1].position, point2))
        return;
    if (SamePoint(priviousPosition1, NO_SAMPLE)) priviousPosition1 = point1;
    if (SamePoint(priviousPosition2, NO_SAMPLE)) priviousPosition2 = point2;
    deltaPosition1 = point1 - priviousPosition1;
    deltaPosition2 = point2 - priviousPosition2;
    Vector2 d = deltaPosition1 + deltaPosition2;
    for (int n = ViewHits::Matching(hits, gameObject().Name()); n > 0; --n) {
        // Halves the sum and reverses it: movements of (10, 0) and (20, 0) give (-15, 0).
        d = d * -0.5f;
        MoveCameras(d);
    }
    priviousPosition1 = point1;
    priviousPosition2 = point2;
}

void PictureMover::MoveCameras(Vector2 delta) {
    // At scale 2, a delta of -240 becomes a step of -10 world units.
    const Vector2 step = delta / scale / 10 / 1.2f;
    for (auto* cam : {cam1.Get(), cam2.Get()}) {
        if (!cam) continue;
        auto& p = cam->gameObject().transform().localPosition;
        p = {p.x + step.x, p.y + step.y, p.z};
    }
}
