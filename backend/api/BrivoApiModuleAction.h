#pragma once
// BrivoApiModuleAction: the server's game actions, all sent as "action.run" and told apart by
// "actionID": a finished level, a finished game with its points, the championship's state and
// end, the player's display name, and any action by id (Run).
//
// Every operation returns true when the request was handed to the request layer and false when
// no request could be made (then the callback is never called). Main thread only.

#include "backend/api/BrivoApiOperation.h"
#include "backend/api/ChampPlayer.h"

#include <memory>
#include <string>

namespace Corvel::Brivo {

class BrivoCommunicator;

class BrivoApiModuleAction : public std::enable_shared_from_this<BrivoApiModuleAction> {
public:
    using RunRow = BrivoApiOperation<"action.run", Fields<Field::Text<"actionID">>, Reply<From::Text<"actionID">>>;
    using LevelFinishedRow =
        BrivoApiOperation<"action.run", Fields<Field::Fixed<"actionID", "level.finished">>, Reply<>>;
    using ChampGetRow = BrivoApiOperation<"action.run", Fields<Field::Fixed<"actionID", "champ.get">>,
        // "timeLeft" is whole seconds here.
        Reply<From::Int<"state">, From::Int<"place">, From::Int<"timeLeft">, From::List<"players", ChampPlayer>,
              From::TextList<"infos">>>;
    using ChampFinishRow = BrivoApiOperation<"action.run", Fields<Field::Fixed<"actionID", "champ.finish">>,
                                             Reply<From::Int<"reward">, From::Int<"place">>>;
    using UserSetNameRow = BrivoApiOperation<"action.run",
        Fields<Field::Text<"name">, Field::Fixed<"actionID", "user.setName">>, Reply<>>;
    using GameFinishRow = BrivoApiOperation<"action.run",
        Fields<Field::Int<"points">, Field::Fixed<"actionID", "game.finish">>, Reply<>>;

    using RunCallback = RunRow::Callback;
    using LevelFinishedCallback = LevelFinishedRow::Callback;
    using ChampGetCallback = ChampGetRow::Callback;
    using ChampFinishCallback = ChampFinishRow::Callback;
    using UserSetNameCallback = UserSetNameRow::Callback;
    using GameFinishCallback = GameFinishRow::Callback;

    bool Run(const BrivoApiText& actionID, RunCallback callback);
    bool LevelFinished(LevelFinishedCallback callback);
    bool ChampGet(ChampGetCallback callback);
    bool ChampFinish(ChampFinishCallback callback);
    bool UserSetName(const BrivoApiText& name, UserSetNameCallback callback);
    bool GameFinish(std::int32_t points, GameFinishCallback callback);

private:
    friend class BrivoApi;
    struct Private {};

public:
    explicit BrivoApiModuleAction(Private) {}

private:
    static std::shared_ptr<BrivoApiModuleAction> Create(const std::shared_ptr<BrivoCommunicator>& communicator);
    void OnMessageReceived(const std::string& message_type, const std::string& error_code, const BrivoObjectPtr& data,
                           int request_id);
};

}  // namespace Corvel::Brivo
