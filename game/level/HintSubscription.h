#pragma once
// The picture view's pan and zoom both lock while a hint shows: each finds the level controller and
// the tutorial at start and hears OnHintSet and OnAllHintUsed through its HandleOnHintSet and
// HandleOnAllHintUsed. Returns the controller subscribed to (for the unsubscription at destroy).

#include "game/level/ILevelController.h"
#include "game/level/SceneLink.h"
#include "platform/runtime/Event.h"

template <class View>
SceneLink<ILevelController> SubscribeToHints(View& view) {
    view.levelController.Find();
    view.tutorialLogic.Find();
    if (auto* lc = view.levelController.Get()) {
        lc->OnHintSet += Corvel::Event<int>::template Bind<&View::HandleOnHintSet>(&view);
        lc->OnAllHintUsed += Corvel::Event<>::template Bind<&View::HandleOnAllHintUsed>(&view);
    }
    return view.levelController;
}
