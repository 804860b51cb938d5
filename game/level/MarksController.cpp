/*
 * Builds the outlines of a level and flies hint particles to them. A load clears the old set, then
 * appends two outlines per zone, so the position in the list alone tells zone and picture. A hint
 * runs one coroutine per picture, which moves a particle leg by leg and wakes the sparkle of the
 * outline it held from its start. The events that end a level empty the list, while flights
 * already started go on and clean up their own particles.
 */
#include "game/level/MarksController.h"

#include "game/level/MathParabola.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/runtime/EngineLog.h"
#include "platform/ui/LineRenderer.h"
#include "platform/ui/Tween.h"

#include <string>

using Corvel::Event;
using Corvel::GameObject;
using Corvel::Ref;
using Corvel::Vector2;
using Corvel::Vector3;

namespace {

// The product of the local scales from the object up to its root: a holder scaled 0.1 under an
// unscaled parent gives 0.1. A null object gives one on each axis.
Vector3 WorldScale(const GameObject* o) {
    Vector3 scale = Vector3::One();
    for (; o; o = o->Parent()) {
        scale.x *= o->transform().localScale.x;
        scale.y *= o->transform().localScale.y;
        scale.z *= o->transform().localScale.z;
    }
    return scale;
}

// Moves `object` under `parent` so that it keeps its place on screen.
void MoveUnderKeepingPlace(GameObject& object, GameObject& parent) {
    // The world position has to be read before SetParent, since the local position is then taken
    // relative to another parent. The new one undoes the parent's offset and scale: world 30 under
    // a parent at 10 with scale 0.1 becomes 200. An axis with scale 0 has no inverse and gets 0.
    const Vector3 world = object.WorldPosition();
    object.SetParent(&parent);
    const Vector3 origin = parent.WorldPosition();
    const Vector3 scale = WorldScale(&parent);
    auto local = [](float w, float o, float s) { return s != 0 ? (w - o) / s : 0.0f; };
    object.transform().localPosition = {local(world.x, origin.x, scale.x), local(world.y, origin.y, scale.y),
                                        local(world.z, origin.z, scale.z)};
}

}  // namespace

void MarksController::Awake() {
    levelController.Find();
    levelLoader.Find();
    Subscribe();
}

void MarksController::OnDestroy() { Unsubscribe(); }

void MarksController::Subscribe() {
    // Dropping the earlier binding first keeps a repeated call from binding the handlers twice.
    Unsubscribe();
    auto* lc = levelController.Get();
    if (!lc) return;
    lc->OnLevelEnded += Event<bool>::Bind<&MarksController::HandleOnLevelEnded>(this);
    lc->OnLevelReloaded += Event<>::Bind<&MarksController::HandleOnLevelReloaded>(this);
    lc->OnLevelExit += Event<>::Bind<&MarksController::HandleOnLevelReloaded>(this);
    // Remembers the controller actually bound, so that Unsubscribe reaches that one even if
    // levelController has been linked to another since.
    subscribed_ = levelController;
}

void MarksController::Unsubscribe() {
    if (auto* lc = subscribed_.Get()) lc->Unsubscribe(this);
    subscribed_ = {};
}

void MarksController::HandleOnLevelEnded(bool) { RemoveMarks(); }
void MarksController::HandleOnLevelReloaded() { RemoveMarks(); }

void MarksController::RemoveMarks() {
    for (auto& mark : marks)
        if (auto* m = mark.Get()) GameObject::Destroy(&m->gameObject());
    marks.clear();
}

void MarksController::OnLevelLoaded() {
    // A load that no end event preceded must not leave the old set in front of the new one.
    RemoveMarks();
    auto* loader = levelLoader.Get();
    levelData = loader ? loader->CurrentLevelData() : nullptr;
    // Without a level the list stays empty and the count is 0, so later ShowMark calls find no
    // entry and do nothing.
    if (!levelData) {
        Corvel::EngineLog::Error("[MarksController] no level to mark");
        shapeCount = 0;
        return;
    }
    shapeCount = static_cast<int>(levelData->shapes.size());
    for (int i = 0; i < shapeCount; ++i) {
        const auto& points = levelData->shapes[static_cast<std::size_t>(i)].points;
        InitMark(points, pic1.Get(), i);
        InitMark(points, pic2.Get(), i);
    }
}

void MarksController::InitMark(const std::vector<PointModel>& path, GameObject* target, int index) {
    GameObject* object = markTemplate.Instantiate(target);
    auto* line = object ? object->GetComponent<Corvel::LineRenderer>() : nullptr;
    if (!line) {
        Corvel::EngineLog::Error("[MarksController] the outline template makes no line");
        if (object) GameObject::Destroy(object);
        marks.emplace_back();  // keeps entry 2i + p on zone i, picture p
        return;
    }
    auto* mark = object->GetComponent<Mark>();
    // A template may bring its own Mark, with shownWidth set for its scale; one added here keeps
    // the default width of 1.
    if (!mark) mark = &object->AddComponent<Mark>();
    mark->index = index;
    mark->levelController = levelController;
    line->startWidth = line->endWidth = 0;
    std::vector<Vector2> points;
    points.reserve(path.size());
    // Moves the origin from the picture's corner to its centre: (500, 300) becomes (100, 50).
    for (const PointModel& p : path)
        points.push_back({static_cast<float>(p.x) - PICTURE_CENTER_X, static_cast<float>(p.y) - PICTURE_CENTER_Y});
    line->SetPositions(std::move(points));
    // Simplifying comes before closing, because the count that decides is the one left afterwards.
    // Closing overwrites the last point instead of adding one, so five remaining corners become
    // four plus a repeat of the first. Mark::HintRoutine wraps by the same limit, so the two must
    // stay equal.
    line->Simplify(SIMPLIFY_TOLERANCE);
    if (line->PositionCount() >= CLOSE_OUTLINE_MIN_POINTS)
        line->SetPosition(line->PositionCount() - 1, line->GetPosition(0));
    marks.emplace_back(mark);
}

Mark* MarksController::Entry(int index) const {
    if (index < 0 || index >= static_cast<int>(marks.size())) return nullptr;
    return marks[static_cast<std::size_t>(index)].Get();
}

void MarksController::ShowMark(int shapeIndex) {
    for (int entry : {2 * shapeIndex, 2 * shapeIndex + 1})
        if (auto* mark = Entry(entry)) mark->ShowMark();
}

void MarksController::ShowHint(int ind) {
    StartParticles(2 * ind, raw1.Get());
    StartParticles(2 * ind + 1, raw2.Get());
}

Vector3 MarksController::GetFirstPointPos(int index) const {
    const Mark* mark = Entry(index);
    // The start point is known only after the mark's first frame; until then, as for a missing
    // entry, it is the picture's centre.
    Vector3 p = mark ? mark->StartPoint() : Vector3{};
    p.z += FLIGHT_Z;
    return p;
}

void MarksController::StartParticles(int index, GameObject* raw) {
    GameObject* root = rootView.Get();
    if (!root || !raw || !Entry(index)) {
        Corvel::EngineLog::Error("[MarksController] no flight for outline " + std::to_string(index));
        return;
    }
    // part1 starts at the hint button's place on screen; part2 marks the destination.
    GameObject* part1 = particle.Instantiate(nullptr);
    if (!part1) return;
    // Without a parent the local position is the world position, so the button's place can be
    // assigned directly.
    part1->transform().localPosition = buttonPos ? buttonPos->WorldPosition() : Vector3{};
    MoveUnderKeepingPlace(*part1, *root);
    part1->transform().localEulerAngles = {};
    part1->transform().localPosition.z += FLIGHT_Z;

    GameObject* part2 = particle.Instantiate(raw);
    if (!part2) {
        GameObject::Destroy(part1);
        return;
    }
    // The start point is in picture units, so it is set while the particle is still a child of the
    // on-screen picture and only then carried over to the root view.
    part2->transform().localPosition = GetFirstPointPos(index);
    MoveUnderKeepingPlace(*part2, *root);
    StartRoutine(HintRoutine(part1, part2, index));
}

std::vector<Vector3> MarksController::FlightLegs(Vector3 from, Vector3 to) {
    std::vector<Vector3> legs;
    // The first leg, at t = 0, is the starting place itself and the eleventh, at t close to 1, is
    // the destination.
    for (float t = 0; t < FLIGHT_END; t += FLIGHT_STEP) {
        const Vector3 p = MathParabola::Parabola1(from, to, FLIGHT_HEIGHT, t);
        legs.push_back({p.x, p.y, FLIGHT_Z});
    }
    return legs;
}

Corvel::Routine MarksController::HintRoutine(Ref<GameObject> part1, Ref<GameObject> part2, int index) {
    // The outline is held from the start: a flight still going when its level ends lands on nothing.
    const Ref<Mark> target = Entry(index);
    if (!part1 || !part2) co_return;
    // Both particles are children of the root view by now, so their local positions share one
    // space.
    const auto legs = FlightLegs(part1->transform().localPosition, part2->transform().localPosition);
    for (const Vector3& p : legs) {
        if (!part1) break;
        const Vector3 at = part1->transform().localPosition;
        const float distance = Vector2::Distance({at.x, at.y}, {p.x, p.y});
        auto arrived = std::make_shared<bool>(false);
        Corvel::Tween::Move(*part1, p, distance * FLIGHT_SECONDS_PER_UNIT)
            ->SetEase(Corvel::Ease::Linear)
            ->OnComplete([arrived] { *arrived = true; });
        // By reference: GCC 12 destroys a temporary lambda that owns captures in co_await twice.
        co_await Corvel::WaitUntil([&arrived, &part1] { return *arrived || !part1; });
    }
    // A flight whose particle was destroyed on the way gives no hint, but still reaches the
    // clean-up of the destination particle below.
    if (auto* mark = target.Get(); mark && part1) mark->ShowHint();
    co_await Corvel::WaitSeconds(PARTICLE_LINGER_SECONDS);
    if (auto* p = part1.Get()) GameObject::Destroy(p);
    if (auto* p = part2.Get()) GameObject::Destroy(p);
}
