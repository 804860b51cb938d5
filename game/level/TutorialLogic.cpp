/*
 * Runs the tutorial as a chain in which each step starts the next. A press on the tap pointer
 * finds the zone and spawns the zoom or the hint step; RemoveZoom starts the timed routine that
 * leads from zoom to hint; the hint prompt's press ends the chain. Other code reads the progress
 * through the three flags, while Update applies the zoom flag to the hint button. Button handlers
 * and the routine run later than the code that sets them up, so they look up objects through Refs.
 */
#include "game/level/TutorialLogic.h"

#include "game/app/PlayerPrefsHelper.h"
#include "game/level/LevelTuning.h"
#include "game/services/AnalyticCore.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Preferences.h"
#include "platform/runtime/EngineLog.h"
#include "platform/ui/RectTransform.h"

#include <string>

using Corvel::GameObject;
using Corvel::Ref;
using Corvel::Vector2;

namespace {

void CastTutorial(const char* type) {
    if (auto* analytics = AnalyticCore::Instance()) analytics->CastTutorial(type);
}

// The first `count` buttons of `object` that are active, in hierarchy order.
std::vector<Corvel::Button*> ActiveButtons(GameObject& object, std::size_t count) {
    auto buttons = object.GetComponentsInChildren<Corvel::Button>(false);
    if (buttons.size() > count) buttons.resize(count);
    return buttons;
}

}  // namespace

void TutorialLogic::Awake() {
    inZoom_ = false;
    levelController.Find();
    differenceChecker = engine().FindFirstOfType<DifferenceChecker>(true);
}

// Sets the button on every frame of the tutorial, overriding other changes to it. Once inTutorial_
// is false the button keeps its last state.
void TutorialLogic::Update() {
    if (!inTutorial_) return;
    if (auto* bt = hintBt.Get()) bt->SetInteractable(!inZoom_);
}

// Null when the template yields no object; the tap and hint steps then stop before wiring buttons.
GameObject* TutorialLogic::Spawn(const Corvel::ObjectTemplate& step, Vector2 pos) {
    GameObject* object = step.Instantiate(parentCanvas.Get());
    if (!object) return nullptr;
    auto* rect = object->GetComponent<Corvel::RectTransform>();
    if (rect && rect->useAnchors) rect->anchoredPosition = pos;
    else object->transform().localPosition = {pos.x, pos.y, 0};
    return object;
}

void TutorialLogic::SpawnTapStep(int ind, Vector2 pos) {
    CastTutorial("TAP");
    zoomWanted_ = LevelTuning::PictureZoom();
    inTap_ = true;
    inTutorial_ = true;
    inOffZoom = false;
    GameObject* pointer = Spawn(tutorTapTemplate, pos);
    if (!pointer) return;
    const auto buttons = ActiveButtons(*pointer, 2);
    if (buttons.size() < 2)
        Corvel::EngineLog::Error("[TutorialLogic] the tap pointer has " + std::to_string(buttons.size()) +
                                 " active buttons of 2");
    Vector2 effectPos;
    if (shapePoints.size() >= 2) effectPos = shapePoints[1];
    else Corvel::EngineLog::Error("[TutorialLogic] shapePoints needs two entries; the found effect shows at the centre");
    // Goes by the buttons actually found, so a pointer with a single one still works.
    for (std::size_t b = 0; b < buttons.size(); ++b) {
        buttons[b]->onClick.AddListener([this, life = Ref<TutorialLogic>(this), pointer = Ref<GameObject>(pointer), ind,
                                         effectPos, target = static_cast<int>(b)] {
            // A press may come after either object is gone; `this` may be used only once `life`
            // has been checked.
            if (!life || !pointer) return;
            // The button's position selects the picture: the second button passes target 1, which
            // is picture 2.
            if (auto* checker = differenceChecker.Get()) checker->OnFindClick(ind, effectPos, target);
            GameObject::Destroy(pointer.Get());
            if (zoomWanted_) SpawnZoomStep();
            else SpawnHintStep();
            inTap_ = false;
        });
    }
}

void TutorialLogic::SpawnZoomStep() {
    CastTutorial("ZOOM");
    inZoom_ = true;
    zoom = Spawn(tutorZoomTemplate, {0, 0});
}

void TutorialLogic::RemoveZoom() {
    // `zoom` is null until the zoom step shows, so earlier taps do nothing. inOffZoom swallows
    // repeats, which would otherwise start a second routine and spawn a second hint prompt.
    if (!zoom || inOffZoom) return;
    inOffZoom = true;
    StartRoutine(OffZoomTutorial());
}

Corvel::Routine TutorialLogic::OffZoomTutorial() {
    co_await Corvel::WaitRealSeconds(ZOOM_STEP_END_SECONDS);
    if (auto* z = zoom.Get()) GameObject::Destroy(z);
    inZoom_ = false;
    // Released here too: without the hint step's button the tutorial ends in this same step, and
    // no later frame would release the button held during the zoom step.
    if (auto* bt = hintBt.Get()) bt->SetInteractable(true);
    SpawnHintStep();
}

void TutorialLogic::SpawnHintStep() {
    // Read once and captured by the handler, so the prompt shown and the way the tutorial ends
    // agree even if the switch changes meanwhile.
    const bool useHint = LevelTuning::TutorialUseHint();
    if (useHint) {
        CastTutorial("HINT");
    } else {
        // Stored before the prompt is spawned, so the tutorial counts as done even if the prompt
        // is never pressed.
        StoreTutorialDone();
        inTutorial_ = false;  // the countdown runs while this prompt shows
    }
    GameObject* prompt = Spawn(useHint ? tutorHintTemplate : tutorHintTemplateV2, {0, 0});
    if (!prompt) return;
    const auto buttons = ActiveButtons(*prompt, 1);
    if (buttons.empty()) {
        Corvel::EngineLog::Error("[TutorialLogic] the hint prompt has no active button");
        return;
    }
    buttons[0]->onClick.AddListener([this, life = Ref<TutorialLogic>(this), prompt = Ref<GameObject>(prompt), useHint] {
        if (!life || !prompt) return;
        if (useHint) StoreTutorialDone();
        if (auto* lc = levelController.Get()) lc->OnHintClick(true);
        GameObject::Destroy(prompt.Get());
        // Cleared last, so InTutorial() is still true while OnHintClick runs in this mode.
        if (useHint) inTutorial_ = false;
    });
}

void TutorialLogic::StoreTutorialDone() {
    if (auto* writer = PlayerPrefsHelper::Instance()) {
        writer->SetInt(TUTORIAL_KEY, 1);
        return;
    }
    // Without the helper the value goes directly to the engine's preferences, followed by an
    // explicit Save.
    engine().Prefs().SetInt(TUTORIAL_KEY, 1);
    engine().Prefs().Save();
}
