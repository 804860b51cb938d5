/*
 * Runs one outline through its states: hidden, sparkling after a hint, and shown once its zone is
 * found. The first frame fixes the start point and puts the sparkle there, so the points must be
 * set before it. A hint starts a coroutine that moves the sparkle from point to point with one
 * tween per leg. Finding the zone sets the flag which that coroutine tests between legs, and tells
 * the level controller.
 */
#include "game/level/Mark.h"

#include "platform/engine/GameObject.h"
#include "platform/runtime/EngineLog.h"
#include "platform/ui/Tween.h"

#include <memory>
#include <string>

using Corvel::Vector2;
using Corvel::Vector3;

void Mark::Start() {
    if (!levelController) levelController.Find();
    TakeParts();
    if (auto* line = lineRenderer_.Get()) {
        if (auto* c = child.Get()) {
            const Vector2 p0 = line->GetPosition(0);
            c->transform().localPosition = {p0.x, p0.y, 0};
        }
        initialPositions = line->Positions();
    }
    SetStartPoint();
}

void Mark::TakeParts() {
    // The parts are looked up once, by whichever of Start, Init and ShowHint comes first, so a
    // hint or a find may arrive before the first frame.
    if (partsTaken_) return;
    partsTaken_ = true;
    lineRenderer_ = GetComponent<Corvel::LineRenderer>();
    const auto& children = gameObject().Children();
    child = children.empty() ? nullptr : children.front();
    hintEffect_ = child ? child->GetComponent<Corvel::ParticleSystem>() : nullptr;
}

void Mark::SetStartPoint() {
    startPoint_ = {};
    startPointIndex_ = 0;
    if (auto* line = lineRenderer_.Get()) FindStartPoint(*line, startPoint_, startPointIndex_);
    if (auto* c = child.Get()) c->transform().localPosition = startPoint_;
}

void Mark::FindStartPoint(const Corvel::LineRenderer& line, Vector3& point, int& pointIndex) {
    point = {};
    pointIndex = 0;
    const auto& positions = line.Positions();
    for (std::size_t i = 0; i < positions.size(); ++i)
        if (i == 0 || positions[i].x < point.x) {
            point = {positions[i].x, positions[i].y, 0};
            pointIndex = static_cast<int>(i);
        }
}

void Mark::ShowMark() {
    Init();
    if (auto* line = lineRenderer_.Get()) line->startWidth = line->endWidth = shownWidth;
}

void Mark::Init() {
    TakeParts();
    // This flag is what ends HintRoutine: it is read between legs, so a leg under way still runs
    // to its end point while the particles stop at once.
    isClicked_ = true;
    isHintClicked_ = true;
    if (auto* sparkle = hintEffect_.Get()) sparkle->Stop();
    isHintActivated_ = false;
    SetLocalZ(SHOWN_Z);
    if (auto* lc = levelController.Get()) lc->HintUsed(index);
}

void Mark::ShowHint() {
    TakeParts();
    // A zone found while its hint flew keeps its sparkle off: the run would end at once anyway.
    if (auto* sparkle = hintEffect_.Get(); sparkle && !isClicked_) sparkle->Play();
    isHintClicked_ = true;
    isHintActivated_ = true;
    SetLocalZ(SHOWN_Z);
    StartRoutine(HintRoutine());
}

void Mark::SetLocalZ(float z) { transform().localPosition.z = z; }

Corvel::Routine Mark::HintRoutine() {
    int pointNumber = startPointIndex_;
    while (!isClicked_ && child) {
        auto* line = lineRenderer_.Get();
        const int count = line ? line->PositionCount() : 0;
        if (count == 0) {
            // Nothing to run along (a zone without points): the sparkle stays where it is.
            Corvel::EngineLog::Warning("[Mark] the outline of zone " + std::to_string(index) +
                                       " has no points; the sparkle does not run");
            co_return;
        }
        Vector2 target;
        // Past the last point the run wraps. With five points or more the last one repeats point
        // 0, so the next target is point 1; with four, the sparkle goes from point 3 back to point
        // 0.
        if (pointNumber < count) {
            target = line->GetPosition(pointNumber);
        } else {
            target = line->GetPosition(count >= CLOSED_OUTLINE_MIN_POINTS ? 1 : 0);
            pointNumber = 0;
        }
        const Vector3 from = child->transform().localPosition;
        const float distance = Vector2::Distance({from.x, from.y}, target);
        // The tween's callback shares ownership of the flag, so it can still write to it after
        // this coroutine's frame is gone.
        auto arrived = std::make_shared<bool>(false);
        Corvel::Tween::Move(*child, {target.x, target.y, 0}, distance * SPARKLE_SECONDS_PER_UNIT)
            ->SetEase(Corvel::Ease::Linear)
            ->OnComplete([arrived] { *arrived = true; });
        // By reference: GCC 12 destroys a temporary lambda that owns captures in co_await twice.
        co_await Corvel::WaitUntil([&arrived, this] { return *arrived || !child; });
        ++pointNumber;
    }
}
