#pragma once
// ChampionshipController: the player's side of the server-run championship. It asks the server
// for the tournament's state ("champ.get"), tells the player plate the player's place
// (OnChampUserPlaceUpdated), shows the place-change indicator while a tournament runs, queues the
// start popup when a new tournament follows a collected prize, and opens the finish popup once a
// tournament is over; the finish popup collects the prize ("champ.finish").
//
// At creation it waits, once per frame, for the game API's action module and then asks for the
// state once. Instance is the live controller (null once it is destroyed); a second controller
// destroys its own object at creation. Main thread only.

#include "backend/api/BrivoApiModuleAction.h"
#include "backend/api/ChampPlayer.h"
#include "platform/engine/Component.h"
#include "platform/engine/ObjectTemplate.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/runtime/Event.h"
#include "platform/ui/PopupTemplate.h"

#include <string>
#include <vector>

class TournamentFinishPopup;

// One row of the championship table: the participant ({id, pts}; the player's own entry has id
// 0), its profile JSON as the server sent it, and the prize for the row's place (0 without one).
struct ChampPlayerFullInfo {
    Corvel::Brivo::ChampPlayer Player;
    std::string PlayerInfo;
    int Reward = 0;
};

class ChampionshipController : public Corvel::Component {
public:
    using ChampGetCallback = Corvel::Brivo::BrivoApiModuleAction::ChampGetCallback;
    using ChampFinishCallback = Corvel::Brivo::BrivoApiModuleAction::ChampFinishCallback;
    using Players = std::vector<Corvel::Brivo::ChampPlayer>;
    using Infos = std::vector<Corvel::Brivo::BrivoApiText>;

    // Tournament states of a "champ.get" reply.
    static constexpr int STATE_RUNNING = 1;
    static constexpr int STATE_FINISHED = 2;   // over, prize not collected
    static constexpr int STATE_COLLECTED = 3;  // over; the page treats it like 2
    static constexpr const char* START_POPUP = "TournamentStartPopup";
    static constexpr const char* BEGIN_EVENT = "Championship begin";
    static constexpr const char* EVENT_LOCKED = "eventLocked";
    static constexpr const char* MODULE_DISABLED = "champTour.moduleDisabled";

    static ChampionshipController* Instance() { return instance_.Get(); }
    // Whether a reply's error code says the championship is switched off for the player.
    static bool IsSwitchedOff(const std::string& errorCode);
    // The prize in coins for a place from the prize table; 0 without a row or a loaded table.
    static int RewardForPlace(int place);

    static inline Corvel::Event<int> OnChampUserPlaceUpdated;

    int UserPlace = 0;
    bool ChampinshipIsEnable = false;
    bool ChampionshipIsFinished = false;

    // ---- scene-set
    Corvel::PopupTemplate finishPopup;             // carries a TournamentFinishPopup
    Corvel::ObjectTemplate championshipMovePopup;  // carries an IndicationShowPopup; may be empty
    Corvel::Ref<TournamentFinishPopup> _finishPopupInstance;

    // Sends one "champ.get"; the reply goes to `callback`, or to OnChampGet when it is empty.
    // False when no request could be made.
    bool GetChampionshipData(ChampGetCallback callback = nullptr);
    // Sends "champ.finish" to `callback` (error code, reward, place).
    bool GetRewardAndFinish(ChampFinishCallback callback);

    void OnChampGet(const std::string& errorCode, int state, int place, int timeLeft, const Players& players,
                    const Infos& infos);

protected:
    void Awake() override;

private:
    Corvel::Routine WaitForGameApi();
    void OpenFinishPopup(int place);

    static inline Corvel::Ref<ChampionshipController> instance_;
};
