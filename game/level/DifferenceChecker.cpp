/*
 * Decides whether a tap on the picture finds a difference or counts as a miss. OnTap turns the
 * screen position into picture coordinates through ConvertTap, and CheckClick tests them against
 * the level's zones and goes on to a find or a miss. currentTraget and currentPos carry the tapped
 * place to the methods that spawn the effects. Events of the level controller switch isLocked,
 * which limits finds to hinted zones and suppresses misses.
 */
#include "game/level/DifferenceChecker.h"

#include "game/level/LevelTuning.h"
#include "platform/engine/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Preferences.h"
#include "platform/runtime/EngineLog.h"
#include "platform/ui/GameEvents.h"

using Corvel::Event;
using Corvel::GameObject;
using Corvel::Vector2;

namespace {
constexpr const char* kVibrationKey = "vibration";
constexpr int kVibrationOn = 1;

// Moves `object` under `parent` so that it keeps its place on screen.
void ReparentKeepingPlace(GameObject& object, GameObject& parent) {
    // Read before SetParent, because the new parent changes what the local position means.
    const Corvel::Vector3 world = object.WorldPosition();
    object.SetParent(&parent);
    const Corvel::Vector3 parentWorld = parent.WorldPosition();
    Corvel::Vector3 scale = Corvel::Vector3::One();
    // Multiplies the scales up to the root and undoes scale and offset only, so it holds for
    // parents without rotation. With the object at 10, the parent at 4 and a total scale of 2, the
    // local value is 3.
    for (const GameObject* p = &parent; p; p = p->Parent()) {
        scale.x *= p->transform().localScale.x;
        scale.y *= p->transform().localScale.y;
        scale.z *= p->transform().localScale.z;
    }
    // A zero scale has no inverse, so that axis falls back to 0.
    auto local = [](float w, float pw, float s) { return s != 0 ? (w - pw) / s : 0.0f; };
    object.transform().localPosition = {local(world.x, parentWorld.x, scale.x), local(world.y, parentWorld.y, scale.y),
                                        local(world.z, parentWorld.z, scale.z)};
}
}  // namespace

void DifferenceChecker::Awake() {
    tutorialLogic.Find();
    levelController.Find();
    marksController.Find();
    levelLoader.Find();
    if (cam1) {
        // The camera's resting place, from which ConvertTap measures panning; it has to be read
        // before anything moves the camera.
        const Corvel::Vector3 p = cam1->gameObject().transform().localPosition;
        cam1StartPos = {p.x, p.y};
    }
    Subscribe();
}

void DifferenceChecker::OnDestroy() { Unsubscribe(); }

void DifferenceChecker::Subscribe() {
    // Dropping the old handlers first keeps a repeated call from binding each of them twice.
    Unsubscribe();
    auto* lc = levelController.Get();
    if (!lc) return;
    lc->OnHintSet += Event<int>::Bind<&DifferenceChecker::HandleOnHintSet>(this);
    lc->OnAllHintUsed += Event<>::Bind<&DifferenceChecker::HandleOnAllHintUsed>(this);
    lc->OnLevelComplete += Event<>::Bind<&DifferenceChecker::HandleOnLevelComplete>(this);
    lc->OnLevelStarted += Event<>::Bind<&DifferenceChecker::HandleOnLevelStarted>(this);
    // Remembers the controller that was actually bound, so Unsubscribe reaches it even if
    // levelController is changed later.
    subscribed_ = levelController;
}

void DifferenceChecker::Unsubscribe() {
    if (auto* lc = subscribed_.Get()) lc->Unsubscribe(this);
    subscribed_ = {};
}

void DifferenceChecker::HandleOnHintSet(int) { isLocked = true; }
void DifferenceChecker::HandleOnAllHintUsed() { isLocked = false; }
void DifferenceChecker::HandleOnLevelComplete() { isLocked = true; }
void DifferenceChecker::HandleOnLevelStarted() { isLocked = false; }

// While levelData is null CheckClick finds no zone, so this has to run once the loader has the
// level.
void DifferenceChecker::OnLevelLoaded() {
    if (auto* loader = levelLoader.Get()) levelData = loader->CurrentLevelData();
}

void DifferenceChecker::OnTap(const Corvel::TapInfo& tap) {
    auto* lc = levelController.Get();
    if (!lc || !lc->InLevel()) return;
    auto& engine = this->engine();
    // An unset preference counts as on. The haptic plays before the target is examined, so it also
    // answers taps that hit no picture.
    if (engine.Prefs().GetInt(kVibrationKey, kVibrationOn) == kVibrationOn)
        engine.GetDevice().PlayHaptic(Corvel::HapticPreset::MediumImpact);
    auto* rect = tap.target ? tap.target->GetComponent<Corvel::RectTransform>() : nullptr;
    currentTraget = rect;
    Vector2 local;
    if (!rect || !rect->ScreenPointToLocalPoint(tap.screenPosition, local)) return;
    // The effect uses this local point, while the zone test uses the converted one.
    currentPos = local;
    // Moves the origin from the rect's middle to its corner: in an 800 x 500 rect, local (0, 0)
    // becomes (400, 250).
    const Vector2 input = local + rect->size / 2;
    CheckClick(ConvertTap(input));
}

// Equals cameraPos + (input - center) * k. At half the unzoomed size k is 0.5, so a tap 100 units
// from the centre lands 50 units from the camera's place. Without a camera the input comes back
// unchanged.
Vector2 DifferenceChecker::ConvertTap(Vector2 input) {
    const Vector2 center{PICTURE_CENTER_X, PICTURE_CENTER_Y};
    float k = 1;
    cameraPos = center;
    if (auto* cam = cam1.Get()) {
        const Corvel::Vector3 p = cam->gameObject().transform().localPosition;
        cameraPos = center + (Vector2{p.x, p.y} - cam1StartPos) * PICTURE_UNITS_PER_WORLD_UNIT;
        k = cam->orthographicSize / UNZOOMED_SIZE;
    }
    return input * k + cameraPos - center * k;
}

void DifferenceChecker::CheckClick(Vector2 pos) {
    bool insideFound = false;
    if (levelData) {
        for (auto& shape : levelData->shapes) {
            // The first zone that contains the point decides; later ones that overlap it are not
            // looked at.
            if (!IsPointInsidePolygon(pos, shape.points)) continue;
            if (shape.hasFinded) {
                insideFound = true;
            } else if (!isLocked || shape.hinted) {
                // While locked only a hinted zone gets here. Another unfound zone falls through to
                // the break, and the lock then keeps it from counting as a miss.
                shape.hasFinded = true;
                OnFindClick(shape);
                if (auto* tutorial = tutorialLogic.Get()) tutorial->RemoveZoom();
                return;
            }
            break;
        }
    }
    auto* tutorial = tutorialLogic.Get();
    // Read before RemoveZoom below, so that the tap which ends the tutorial zoom is not counted as
    // a miss.
    const bool inZoom = tutorial && tutorial->InZoom();
    if (!isLocked && !inZoom && (!insideFound || LevelTuning::FoundZoneMissclick())) OnMissClick();
    if (tutorial) tutorial->RemoveZoom();
}

// Counts the edges crossed to the right of the point; an odd number means inside. In a square from
// 0 to 10, the point (5, 5) crosses only the side at x = 10 and is inside, while (15, 5) crosses
// none. Starting from the last vertex includes the closing edge.
bool DifferenceChecker::IsPointInsidePolygon(Vector2 point, const std::vector<PointModel>& polygon) {
    if (polygon.empty()) return false;
    bool inside = false;
    PointModel prev = polygon.back();
    for (const PointModel& v : polygon) {
        const float vx = static_cast<float>(v.x), vy = static_cast<float>(v.y);
        const float px = static_cast<float>(prev.x), py = static_cast<float>(prev.y);
        // The y test first: it guarantees vy != py, so the division is safe.
        if ((point.y < vy) != (point.y < py) && point.x - vx < (px - vx) * (point.y - vy) / (py - vy)) inside = !inside;
        prev = v;
    }
    return inside;
}

void DifferenceChecker::OnFindClick(Shape& shape) {
    // WriteZone comes before the effect, which takes its slot from the found count.
    if (auto* lc = levelController.Get()) lc->WriteZone(shape.index);
    if (auto* marks = marksController.Get()) marks->ShowMark(shape.index);
    Corvel::GameEvents::Of(engine()).Send("OnFindClick");
    SpawnCorrectClick();
}

// A find given by its position in shapes instead of by a tap; truePos is local to the tutorial
// target. WriteZone is not called here, so the found count must already include this find for the
// effect to link to its slot.
void DifferenceChecker::OnFindClick(int ind, Vector2 truePos, int target) {
    if (!levelData || ind < 0 || static_cast<std::size_t>(ind) >= levelData->shapes.size()) {
        Corvel::EngineLog::Error("DifferenceChecker: no zone " + std::to_string(ind) + " to find");
        return;
    }
    currentPos = truePos;
    Shape& shape = levelData->shapes[static_cast<std::size_t>(ind)];
    if (auto* marks = marksController.Get()) marks->ShowMark(shape.index);
    shape.hasFinded = true;
    Corvel::GameEvents::Of(engine()).Send("OnFindClick");
    SpawnCorrectClick(target);
}

void DifferenceChecker::OnMissClick() {
    SpawnMissClick();
    Corvel::GameEvents::Of(engine()).Send("OnMissClick");
}

void DifferenceChecker::SpawnMissClick() {
    auto* target = currentTraget.Get();
    if (!target || !missTemplate) return;
    GameObject* effect = missTemplate.Instantiate(&target->gameObject());
    if (!effect) return;
    // Placed under the tapped rect first, because currentPos is in its coordinates, and only then
    // moved to the view root.
    effect->transform().localPosition = {currentPos.x, currentPos.y, 0};
    if (auto* root = viewRoot.Get()) ReparentKeepingPlace(*effect, *root);
}

void DifferenceChecker::SpawnCorrectClick() {
    if (auto* target = currentTraget.Get()) SpawnCorrectClickUnder(target->gameObject());
}

void DifferenceChecker::SpawnCorrectClick(int target) {
    // A target out of range costs only the effect; the mark and the event have already been
    // handled.
    if (target < 0 || target >= static_cast<int>(tutorialTarget.size())) return;
    if (auto* rect = tutorialTarget[static_cast<std::size_t>(target)].Get()) SpawnCorrectClickUnder(rect->gameObject());
}

void DifferenceChecker::SpawnCorrectClickUnder(GameObject& parent) {
    if (!correctTemplate) return;
    GameObject* effect = correctTemplate.Instantiate(&parent);
    if (!effect) return;
    effect->transform().localPosition = {currentPos.x, currentPos.y, 0};
    // The slot just filled: the find has been counted before the effect is made.
    auto* lc = levelController.Get();
    GameObject* container = lc ? lc->Container() : nullptr;
    if (!container || !linkForceField) return;
    // The third find gives slot 2. A missing container, slot or second child leaves the effect in
    // place without a link.
    const int slot = lc->FoundDiffCount() - 1;
    const auto& slots = container->Children();
    if (slot < 0 || slot >= static_cast<int>(slots.size())) return;
    const auto& slotChildren = slots[static_cast<std::size_t>(slot)]->Children();
    if (slotChildren.size() < 2) return;
    linkForceField(*effect, *slotChildren[1]);
}
