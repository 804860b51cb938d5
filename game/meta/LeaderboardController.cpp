/*
 * Sends the leaderboard requests and turns their "ok" replies into the player's state. Awake
 * starts a routine that waits for the API module and then sends the first request; its reply ends
 * in OnLeaderboardGet, which stores the record, place and period before raising the event, so
 * listeners can read them. Replies to RequestPortion go to the caller's callback instead and leave
 * Self and UserPlace as they are.
 */
#include "game/meta/LeaderboardController.h"

#include "backend/api/BrivoApi.h"
#include "game/app/IndicationShowPopup.h"
#include "game/services/TimestampUtil.h"
#include "platform/engine/GameObject.h"
#include "platform/runtime/EngineLog.h"

using Corvel::Brivo::BrivoApi;

void LeaderboardController::Awake() {
    // A duplicate returns before the routine starts, so it sends no request and leaves instance_
    // with the first controller.
    if (auto* live = instance_.Get(); live && live != this) {
        Corvel::GameObject::Destroy(&gameObject());
        return;
    }
    instance_ = this;
    StartRoutine(WaitForGameApi());
}

Corvel::Routine LeaderboardController::WaitForGameApi() {
    co_await Corvel::WaitUntil([] { return BrivoApi::Leaderboard() != nullptr; });
    UpdateLeaderBoardData();
}

bool LeaderboardController::GetUserPlace(PlaceCallback callback) {
    const auto& board = BrivoApi::Leaderboard();
    if (!board) return false;
    if (!callback) {
        // The reply may come after this component is destroyed; the Ref then yields null and the
        // reply is ignored.
        Corvel::Ref<LeaderboardController> self = this;
        callback = [self](const std::string& errorCode, const std::string& boardID, int place, int period) {
            if (auto* c = self.Get()) c->OnGetUserPlace(errorCode, boardID, place, period);
        };
    }
    return board->Place(LEADERBOARD_ID, 0, false, std::move(callback));
}

bool LeaderboardController::UpdateLeaderBoardData() {
    const auto& board = BrivoApi::Leaderboard();
    if (!board) return false;
    Corvel::Ref<LeaderboardController> self = this;
    return board->Get(LEADERBOARD_ID, START_MIN_PLACE, REQUEST_PORTION_SIZE, true, false, 0,
                      [self](const std::string& errorCode, const std::string& boardID, const Records& list,
                             const Record& own, float timeLeft, int period, int startTS, int endTS) {
                          if (auto* c = self.Get())
                              c->OnLeaderboardGet(errorCode, boardID, list, own, timeLeft, period, startTS, endTS);
                      });
}

bool LeaderboardController::RequestPortion(int portion, GetCallback callback) {
    // The last portion is PortionOf(100000) = 99999 / 80 = 1249, which asks from place 1249 * 80 +
    // 1 = 99921.
    if (portion < 0 || portion > PortionOf(MAX_PLACE) || RequestedPortions.contains(portion)) return false;
    const auto& board = BrivoApi::Leaderboard();
    if (!board) return false;
    RequestedPortions.insert(portion);
    return board->Get(LEADERBOARD_ID, portion * REQUEST_PORTION_SIZE + 1, REQUEST_PORTION_SIZE, true, false, 0,
                      std::move(callback));
}

void LeaderboardController::OnLeaderboardGet(const std::string& errorCode, const std::string&, const Records&,
                                             const Record& self, float, int, int startTS, int endTS) {
    if (errorCode != "ok") return;
    // The own record and the period come with every "ok" reply, also when the board has no rows
    // from the asked place on: a small board must still give the player a record.
    Self = self;
    UserPlace = self.place;
    LeaderboardStartDate = TimestampUtil::UTCDateTimeFromTimestamp(startTS);
    LeaderboardEndDate = TimestampUtil::UTCDateTimeFromTimestamp(endTS);
    OnLeaderboardDataUpdated.Raise(self);
}

void LeaderboardController::OnGetUserPlace(const std::string& errorCode, const std::string&, int place, int) {
    if (errorCode != "ok") return;
    // UserPlace 0 means that no place is known yet, so the first place shows no popup. A smaller
    // number is a better place: 12 to 3 passes true to Show, 10 to 12 passes false.
    if (UserPlace != 0 && UserPlace != place && leaderBoardMovePopup) {
        if (auto* object = leaderBoardMovePopup.Instantiate())
            if (auto* indicator = object->GetComponentInChildren<IndicationShowPopup>(true))
                indicator->Show(place < UserPlace, std::to_string(place));
    }
    UserPlace = place;
}
