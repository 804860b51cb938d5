/*
 * Assembles the play session from the widgets it is given: loader, marks, tutorial and controller,
 * each on an object of its own. An object is switched off before its component is added, and
 * switched on only when the fields are set. The order matters: the loader comes first because the
 * tutorial's binding refers to it, the marks and the tutorial are made next but stay off, then the
 * controller goes live, and the two neighbours follow it. Last, the game events and the hint
 * button's click are routed to the controller.
 */
#include "apps/game/LevelViewSession.h"

#include "apps/game/LevelPopups.h"
#include "apps/game/LevelView.h"
#include "apps/game/SessionPopups.h"
#include "apps/game/UiArt.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/GameEvents.h"
#include "platform/ui/RectTransform.h"

using namespace Corvel;

namespace {

constexpr Color kOutline{0.3f, 0.95f, 0.4f, 1};  // the found slots' green
constexpr Color kSparkle{1, 0.97f, 0.75f, 1};
constexpr Color kFlight{0.98f, 0.76f, 0.22f, 1};
constexpr float kOutlineWidth = 6;  // picture units

// Zone 0's box centre in a picture's rectangle (800 x 500 units, origin at its centre, y up): where
// the tutorial's find shows its effect.
Vector2 FirstZoneCentre(const Level& level) {
    // A level without zones has no front() to read, so it gets the default point.
    if (level.shapes.empty()) return {};
    const Shape& s = level.shapes.front();
    // With the picture's centre at (400, 250), a 40 x 40 box at (100, 80) gives (100 + 20 - 400,
    // 250 - 80 - 20) = (-280, 150).
    return {static_cast<float>(s.x) + static_cast<float>(s.width) / 2 - MarksController::PICTURE_CENTER_X,
            MarksController::PICTURE_CENTER_Y - static_cast<float>(s.y) - static_cast<float>(s.height) / 2};
}

}  // namespace

void LevelViewSession::AddNeighbours(Engine& engine, const Widgets& widgets) {
    auto& events = GameEvents::Of(engine);

    // The marks: holders over each world picture in picture units (ten to a world unit), so that
    // the cameras film the outlines with the pictures through every pan and zoom.
    auto& marksObject = engine.CreateObject("Marks");
    marksObject.SetActive(false);
    marks = &marksObject.AddComponent<MarksController>();
    for (int i = 0; i < 2; ++i) {
        auto& holder = engine.CreateObject(i == 0 ? "Marks1" : "Marks2");
        holder.transform().localPosition = {LevelView::PICTURE_GAP * static_cast<float>(i), 0, 0};
        // At a tenth of the size, the 800 x 500 picture units cover 80 x 50 world units.
        holder.transform().localScale = {0.1f, 0.1f, 1};
        (i == 0 ? marks->pic1 : marks->pic2) = &holder;
    }
    marks->markTemplate = UiArt::MarkOutline(kOutline, kOutlineWidth, kSparkle);
    marks->particle = UiArt::HintParticle(kFlight);
    // Pictures and hint button may be null in the widgets, so each is tested before its object is
    // taken; a missing one leaves the field at its default.
    if (widgets.pictures[0]) marks->raw1 = &widgets.pictures[0]->gameObject();
    if (widgets.pictures[1]) marks->raw2 = &widgets.pictures[1]->gameObject();
    marks->rootView = widgets.pictureView;
    if (widgets.hintButton) marks->buttonPos = &widgets.hintButton->gameObject();
    // Bound before the controller: a level's marks exist before its start can find a zone.
    events.Bind("OnLevelLoaded", *marks, [target = Ref<MarksController>(marks)] {
        if (auto* m = target.Get()) m->OnLevelLoaded();
    });

    // The tutorial: its steps in the play screen, whose coordinates the controller gives the tap
    // step's place in; the pointer's second button lies over picture 2.
    auto& tutorialObject = engine.CreateObject("Tutorial");
    tutorialObject.SetActive(false);
    tutorial = &tutorialObject.AddComponent<TutorialLogic>();
    GameObject* screen = widgets.levelView;
    // The distance between the pictures as the screen shows it, after the view's scale. It is
    // negated for the pointer's second button because y runs upwards and picture 2 is the lower
    // one.
    const float spacing = LevelView::PICTURE_SPACING * LevelView::VIEW_SCALE;
    Vector2 hintAt;
    if (widgets.hintButton)
        if (auto* rect = widgets.hintButton->gameObject().GetComponent<RectTransform>()) hintAt = rect->anchoredPosition;
    tutorial->tutorTapTemplate = UiArt::TutorialTapPointer({0, -spacing});
    tutorial->tutorZoomTemplate = UiArt::TutorialZoomPrompt();
    tutorial->tutorHintTemplate = UiArt::TutorialHintPrompt("TutorialHint", hintAt, true);
    tutorial->tutorHintTemplateV2 = UiArt::TutorialHintPrompt("TutorialHintV2", hintAt, false);
    tutorial->parentCanvas = screen;
    tutorial->hintBt = widgets.hintButton;
    tutorial->shapePoints = {{0, 0}, {0, 0}};
    // The reference to the loader is taken now, when the handler is bound, so Build has to set the
    // loader before it calls this method.
    events.Bind("OnLevelLoaded", *tutorial, [target = Ref<TutorialLogic>(tutorial), loader = Ref<LevelLoader>(loader)] {
        auto* t = target.Get();
        auto* l = loader.Get();
        // Replaced at each load, since zone 0 lies elsewhere in another level; if the loader has
        // no level data, the former points stay.
        if (t && l && l->currentLevelData) t->shapePoints = {{0, 0}, FirstZoneCentre(*l->currentLevelData)};
    });
}

// Needs AddNeighbours to have run: both pointers are used here without a test.
void LevelViewSession::ActivateNeighbours() {
    marks->gameObject().SetActive(true);
    tutorial->gameObject().SetActive(true);
}

LevelViewSession LevelViewSession::Build(Engine& engine, const Widgets& widgets) {
    LevelViewSession session;
    auto& loaderObject = engine.CreateObject("LevelLoader");
    loaderObject.SetActive(false);
    session.loader = &loaderObject.AddComponent<LevelLoader>();
    LevelPopups::Apply(*session.loader);
    loaderObject.SetActive(true);

    session.AddNeighbours(engine, widgets);

    auto& controllerObject = engine.CreateObject("LevelController");
    controllerObject.SetActive(false);
    auto& c = controllerObject.AddComponent<LevelController>();
    session.controller = &c;
    c.timeText = widgets.timeText;
    for (std::size_t i = 0; i < 2; ++i) {
        c.containers[i] = widgets.slots[i];
        c.marksDoneAnims[i] = widgets.doneAnims[i];
        // A missing picture is passed on as null here, keeping index i the same for pictures,
        // slots and animations.
        c.levelCanvases[i] = widgets.pictures[i] ? &widgets.pictures[i]->gameObject() : nullptr;
    }
    c.timePenaltyAnimObject = widgets.penalty;
    c.hintBt = widgets.hintButton;
    c.hintPriceContainer = widgets.hintPrice;
    c.tipArrow = widgets.tipArrow;
    c.levelView = widgets.levelView;
    c.startupView = widgets.startupView;
    c.pic1 = widgets.pic1;
    // The list is filled only with a real button, so it never receives a null entry from here.
    if (widgets.hintButton) c.uiButtons = {widgets.hintButton};
    c.timeoutPopupTemplate = SessionPopups::TimeOut();
    c.winPopupTemplate = SessionPopups::Win();
    c.policyPopupTemplate = SessionPopups::Terms();
    c.purchasePopupTemplate = SessionPopups::RemoveAds();
    c.levelLoader = session.loader;
    // The controller goes live here, so its fields, the loader and the popup templates among them,
    // have to be set above this line.
    controllerObject.SetActive(true);
    session.ActivateNeighbours();

    auto& events = GameEvents::Of(engine);
    // Passes events on by name; the checked reference turns the handler into a no-op once the
    // controller is gone.
    events.BindAll(c, [target = Ref<LevelController>(&c)](const std::string& name) {
        if (auto* lc = target.Get()) lc->OnGameEvent(name);
    });
    if (widgets.hintButton)
        widgets.hintButton->onClick.AddListener([&engine] { GameEvents::Of(engine).Send("OnHintBtClick"); });
    // The handlers hold references to the components and none to this local struct, so it can be
    // returned by value; its members are plain pointers, and a copy points to the same components.
    return session;
}
