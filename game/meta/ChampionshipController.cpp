/*
 * Turns "champ.get" replies into the player's stored place, the on/off flag and the popups. A
 * request without a callback ends in OnChampGet, which compares the reply with the place and flag
 * kept from earlier replies before it overwrites them. A request with a callback goes past
 * OnChampGet, so its caller has to handle the reply and none of the state here changes.
 */
#include "game/meta/ChampionshipController.h"

#include "backend/api/BrivoApi.h"
#include "game/app/IndicationShowPopup.h"
#include "game/meta/TournamentFinishPopup.h"
#include "game/services/AnalyticCore.h"
#include "platform/engine/GameObject.h"
#include "platform/runtime/EngineLog.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupManager.h"

using Corvel::Brivo::BrivoApi;

bool ChampionshipController::IsSwitchedOff(const std::string& errorCode) {
    return errorCode == EVENT_LOCKED || errorCode == MODULE_DISABLED;
}

int ChampionshipController::RewardForPlace(int place) {
    const auto& tables = BrivoApi::Tables();
    if (!tables || !tables->ChampTour) return 0;
    std::shared_ptr<const Corvel::Brivo::BrivoTableChampTourItem> row;
    return tables->ChampTour->TryGetValue(place, row) ? row->reward() : 0;
}

void ChampionshipController::Awake() {
    // The return comes before instance_ is set and the routine starts, so a duplicate neither
    // replaces the live controller nor sends a request.
    if (auto* live = instance_.Get(); live && live != this) {
        Corvel::GameObject::Destroy(&gameObject());
        return;
    }
    instance_ = this;
    StartRoutine(WaitForGameApi());
}

Corvel::Routine ChampionshipController::WaitForGameApi() {
    co_await Corvel::WaitUntil([] { return BrivoApi::Action() != nullptr; });
    GetChampionshipData();
}

bool ChampionshipController::GetChampionshipData(ChampGetCallback callback) {
    const auto& action = BrivoApi::Action();
    if (!action) return false;
    if (callback) return action->ChampGet(std::move(callback));
    // The reply may come after this controller is destroyed; the Ref is then empty and the reply
    // is dropped.
    Corvel::Ref<ChampionshipController> self = this;
    return action->ChampGet([self](const std::string& errorCode, int state, int place, int timeLeft,
                                   const Players& players, const Infos& infos) {
        if (auto* c = self.Get()) c->OnChampGet(errorCode, state, place, timeLeft, players, infos);
    });
}

bool ChampionshipController::GetRewardAndFinish(ChampFinishCallback callback) {
    const auto& action = BrivoApi::Action();
    return action && action->ChampFinish(std::move(callback));
}

void ChampionshipController::OnChampGet(const std::string& errorCode, int state, int place, int, const Players&,
                                        const Infos&) {
    if (IsSwitchedOff(errorCode)) {
        ChampinshipIsEnable = false;
        return;
    }
    if (errorCode != "ok") return;
    Corvel::EngineLog::Log("[ChampionshipController] OnChampGet Called");
    ChampinshipIsEnable = true;
    // Raised ahead of the state checks, so the plate gets the place even when an open finish popup
    // ends the method early.
    OnChampUserPlaceUpdated.Raise(place);

    if (state == STATE_RUNNING && ChampionshipIsFinished) {
        Corvel::PopupManager::Of(engine()).Enqueue(START_POPUP);
        if (auto* analytics = AnalyticCore::Instance()) analytics->TrackEvent(BEGIN_EVENT, nullptr);
        // Cleared once the popup is queued, so later running replies of the same tournament don't
        // queue another.
        ChampionshipIsFinished = false;
    }
    if (state == STATE_FINISHED) {
        // One finish popup at a time: while it is there, further replies leave everything alone.
        if (_finishPopupInstance) return;
        OpenFinishPopup(place);
    }
    // UserPlace 0 means no earlier place to compare with. A smaller number is a better place: from
    // 7 to 5 the indicator shows "5" as a move up.
    if (UserPlace != 0 && UserPlace != place && state == STATE_RUNNING && championshipMovePopup) {
        if (auto* object = championshipMovePopup.Instantiate())
            if (auto* indicator = object->GetComponentInChildren<IndicationShowPopup>(true))
                indicator->Show(place < UserPlace, std::to_string(place));
    }
    UserPlace = place;
}

void ChampionshipController::OpenFinishPopup(int place) {
    auto* popup = finishPopup.Instantiate();
    if (!popup) return;
    auto* finish = popup->FindFirst<TournamentFinishPopup>();
    if (!finish) {
        Corvel::EngineLog::Error("[ChampionshipController] the finish popup has no TournamentFinishPopup");
        // _finishPopupInstance is still empty here, so the next finished reply tries again.
        Corvel::GameObject::Destroy(&popup->gameObject());
        return;
    }
    _finishPopupInstance = finish;
    StartRoutine(finish->ShowPopup(place));
}
