#include "apps/game/LevelViewSession.h"

#include "apps/game/LevelPopups.h"
#include "apps/game/SessionPopups.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/GameEvents.h"

using namespace Corvel;

void LevelViewSession::AddNeighbours(Engine& engine, const Widgets& widgets) {
    auto& marksObject = engine.CreateObject("Marks");
    marksObject.SetActive(false);
    marks = &marksObject.AddComponent<LevelViewMarks>();
    marks->pictures = {widgets.pictures[0], widgets.pictures[1]};
    marks->cam1 = widgets.cam1;
    // The first-level tutorial joins the scene here.
}

LevelViewSession LevelViewSession::Build(Engine& engine, const Widgets& widgets) {
    LevelViewSession session;
    auto& loaderObject = engine.CreateObject("LevelLoader");
    loaderObject.SetActive(false);
    session.loader = &loaderObject.AddComponent<LevelLoader>();
    session.loader->shutterPopupTemplate = LevelPopups::Shutter();
    session.loader->disconnectPopupTemplate = LevelPopups::Disconnect();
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
        c.levelCanvases[i] = widgets.pictures[i] ? &widgets.pictures[i]->gameObject() : nullptr;
    }
    c.timePenaltyAnimObject = widgets.penalty;
    c.hintBt = widgets.hintButton;
    c.hintPriceContainer = widgets.hintPrice;
    c.tipArrow = widgets.tipArrow;
    c.levelView = widgets.levelView;
    c.startupView = widgets.startupView;
    c.pic1 = widgets.pic1;
    if (widgets.hintButton) c.uiButtons = {widgets.hintButton};
    c.timeoutPopupTemplate = SessionPopups::TimeOut();
    c.winPopupTemplate = SessionPopups::Win();
    c.policyPopupTemplate = SessionPopups::Terms();
    c.purchasePopupTemplate = SessionPopups::RemoveAds();
    c.levelLoader = session.loader;
    controllerObject.SetActive(true);
    session.marks->levelController = &c;
    session.marks->gameObject().SetActive(true);

    auto& events = GameEvents::Of(engine);
    events.BindAll(c, [target = Ref<LevelController>(&c)](const std::string& name) {
        if (auto* lc = target.Get()) lc->OnGameEvent(name);
    });
    if (widgets.hintButton)
        widgets.hintButton->onClick.AddListener([&engine] { GameEvents::Of(engine).Send("OnHintBtClick"); });
    return session;
}
