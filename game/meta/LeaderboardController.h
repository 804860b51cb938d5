#pragma once
// LeaderboardController: the player's record on the board of finished levels. At creation it
// waits, once per frame, for the game API's leaderboard module and asks once for the board (from
// place 81, with the player's own record); an "ok" reply gives Self, UserPlace and the board's
// period and raises OnLeaderboardDataUpdated, also when the board has no rows there (the own
// record comes all the same). After a won level GetUserPlace follows the player's place and
// shows the place-change indicator. The table page asks its portions of 80 rows through
// RequestPortion, each portion once until ClearRequestedPortion.
//
// Instance is the live controller (null once it is destroyed); a second controller destroys its
// own object at creation. Main thread only.

#include "backend/api/BrivoApiModuleLeaderboard.h"
#include "backend/api/LeaderboardRecord.h"
#include "platform/engine/Component.h"
#include "platform/engine/ObjectTemplate.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/runtime/Event.h"

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

class LeaderboardController : public Corvel::Component {
public:
    using Record = Corvel::Brivo::LeaderboardRecord;
    using Records = std::vector<Record>;
    using GetCallback = Corvel::Brivo::BrivoApiModuleLeaderboard::GetCallback;
    using PlaceCallback = Corvel::Brivo::BrivoApiModuleLeaderboard::PlaceCallback;
    using TimePoint = std::chrono::system_clock::time_point;

    static constexpr const char* LEADERBOARD_ID = "levelsFinished";
    static constexpr int REQUEST_PORTION_SIZE = 80;
    static constexpr int START_MIN_PLACE = 81;
    // Places beyond this are not shown: a reply naming one is taken as a broken reply.
    static constexpr int MAX_PLACE = 100000;

    static LeaderboardController* Instance() { return instance_.Get(); }
    // The portion holding place n (place 0 and below in portion 0).
    static int PortionOf(int place) { return place > 0 ? (place - 1) / REQUEST_PORTION_SIZE : 0; }

    static inline Corvel::Event<const Record&> OnLeaderboardDataUpdated;

    std::optional<Record> Self;
    int UserPlace = 0;
    std::optional<TimePoint> LeaderboardStartDate, LeaderboardEndDate;
    std::set<int> RequestedPortions;

    // ---- scene-set
    Corvel::ObjectTemplate leaderBoardMovePopup;  // carries an IndicationShowPopup; may be empty

    // "leaderboard.place" to `callback`, or to OnGetUserPlace when it is empty.
    bool GetUserPlace(PlaceCallback callback = nullptr);
    bool UpdateLeaderBoardData();
    // False, sending nothing, for a portion already asked for or outside the board.
    bool RequestPortion(int portion, GetCallback callback);
    void ClearRequestedPortion() { RequestedPortions.clear(); }

    void OnLeaderboardGet(const std::string& errorCode, const std::string& boardID, const Records& list,
                          const Record& self, float timeLeft, int period, int startTS, int endTS);
    void OnGetUserPlace(const std::string& errorCode, const std::string& boardID, int place, int period);

protected:
    void Awake() override;

private:
    Corvel::Routine WaitForGameApi();

    static inline Corvel::Ref<LeaderboardController> instance_;
};
