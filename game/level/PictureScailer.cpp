/*
 * Keeps the zoom in camera 1's orthographic size, which both Pinch and the SmoothScale routine
 * change. Update then clamps that size, copies it to camera 2 and derives scale from it, and the
 * indicators are drawn from scale last. A hint starts the routine and sets isLocked, so a pinch
 * cannot work against the return.
 */
#include "game/level/PictureScailer.h"

#include "game/level/LevelTuning.h"
#include "game/level/HintSubscription.h"
#include "game/level/TouchHelper.h"
#include "game/level/ViewHits.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Numeric.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <string>


void PictureScailer::Start() { subscribed_ = SubscribeToHints(*this); }

void PictureScailer::OnDestroy() {
    if (auto* lc = subscribed_.Get()) lc->Unsubscribe(this);
}

void PictureScailer::SetToDefault() {
    locedByRC = LevelTuning::PictureZoom();
    // Camera 2 is not touched here; it takes the size in the next Update that passes the zoom
    // conditions.
    if (auto* c = cam1.Get()) c->orthographicSize = UNZOOMED_SIZE;
}

void PictureScailer::ScaleToDefault() { StartRoutine(SmoothScale()); }

void PictureScailer::HandleOnHintSet(int) {
    StartRoutine(SmoothScale());
    isLocked = true;
}

void PictureScailer::HandleOnAllHintUsed() { isLocked = false; }

Corvel::Routine PictureScailer::SmoothScale() {
    // From 12.5 the return takes about 0.16 s. The last step can pass 25, as 24 plus 80 x 0.02
    // gives 25.6; the clamp in Update trims that.
    while (cam1 && cam1->orthographicSize < UNZOOMED_SIZE) {
        cam1->orthographicSize += RETURN_SPEED * static_cast<float>(engine().DeltaTime());
        co_await Corvel::NextFrame();
    }
}

void PictureScailer::Update() {
    auto* tutorial = tutorialLogic.Get();
    auto* c1 = cam1.Get();
    if (!(tutorial && tutorial->InTap()) && locedByRC && c1) {
        if (!isLocked) {
            const auto touches = TouchHelper::GetTouches();
            // With three or more fingers neither branch runs, so the distance is kept and the
            // pinch later continues from it.
            if (touches.size() == 2)
                Pinch(touches);
            else if (touches.size() < 2)
                priviousDistance = 0;
        }
        c1->orthographicSize = std::clamp(c1->orthographicSize, MAX_ZOOM_SIZE, UNZOOMED_SIZE);
        if (auto* c2 = cam2.Get()) c2->orthographicSize = c1->orthographicSize;
        // The exact comparison works because the clamp returns the limit itself.
        if (c1->orthographicSize == MAX_ZOOM_SIZE && tutorial) tutorial->RemoveZoom();
        scale = UNZOOMED_SIZE / c1->orthographicSize;
    } else {
        // Hides the indicators without changing either camera's size.
        scale = 1;
    }
    UpdateIndicators();
}

// Needs cam1 to be set, which Update checks before calling. Spreading from 200 to 260 pixels adds
// 60 / -60, taking the size from 25 to 24.
void PictureScailer::Pinch(const std::vector<Corvel::Touch>& touches) {
    const auto hits = ViewHits::Under(engine(), touches[0].position);
    if (hits.empty()) return;
    const float distance = Corvel::Vector2::Distance(touches[0].position, touches[1].position);
    if (priviousDistance == 0) priviousDistance = distance;
    deltaDistance = distance - priviousDistance;
    for (int n = ViewHits::Matching(hits, gameObject().Name()); n > 0; --n) {
        cam1->orthographicSize += deltaDistance / PIXELS_PER_SIZE_UNIT;
        if (auto* tutorial = tutorialLogic.Get()) tutorial->RemoveZoom();
    }
    priviousDistance = distance;
}

void PictureScailer::UpdateIndicators() {
    for (auto& ref : scaleIndicators) {
        auto* indicator = ref.Get();
        if (!indicator) continue;
        if (scale != 1) {
            indicator->SetActive(true);
            if (auto* text = indicator->GetComponentInChildren<Corvel::Text>(true))
                text->SetText(std::to_string(Corvel::ToIntSaturated(scale * 100)) + "%");
        } else {
            indicator->SetActive(false);
        }
    }
}
