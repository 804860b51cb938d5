/*
 * Sends the game actions. The methods hand their row's Send a weak reference to the module, the
 * moved callback and then the caller's values, while fixed fields such as "champ.get" come from
 * the row type.
 */
#include "backend/api/BrivoApiModuleAction.h"

#include "backend/api/BrivoApiListener.h"

#include <utility>

namespace Corvel::Brivo {

// make_shared gives the module the shared owner that weak_from_this needs. The subscription is
// weak, so the caller must keep the returned pointer.
std::shared_ptr<BrivoApiModuleAction> BrivoApiModuleAction::Create(
    const std::shared_ptr<BrivoCommunicator>& communicator) {
    // The module listens to the server's messages but no push is meant for it.
    return ListenToMessages<&BrivoApiModuleAction::OnMessageReceived>(communicator,
                                                     std::make_shared<BrivoApiModuleAction>(Private{}));
}

void BrivoApiModuleAction::OnMessageReceived(const std::string&, const std::string&, const BrivoObjectPtr&, int) {}

// Run("champ.get", ...) would name the same action as ChampGet, but this row's reply reads only
// "actionID", so the place and players would not reach the callback.
bool BrivoApiModuleAction::Run(const BrivoApiText& actionID, RunCallback callback) {
    return RunRow::Send(weak_from_this(), std::move(callback), actionID);
}

bool BrivoApiModuleAction::LevelFinished(LevelFinishedCallback callback) {
    return LevelFinishedRow::Send(weak_from_this(), std::move(callback));
}

bool BrivoApiModuleAction::ChampGet(ChampGetCallback callback) {
    return ChampGetRow::Send(weak_from_this(), std::move(callback));
}

bool BrivoApiModuleAction::ChampFinish(ChampFinishCallback callback) {
    return ChampFinishRow::Send(weak_from_this(), std::move(callback));
}

bool BrivoApiModuleAction::UserSetName(const BrivoApiText& name, UserSetNameCallback callback) {
    return UserSetNameRow::Send(weak_from_this(), std::move(callback), name);
}

bool BrivoApiModuleAction::GameFinish(std::int32_t points, GameFinishCallback callback) {
    return GameFinishRow::Send(weak_from_this(), std::move(callback), points);
}

}  // namespace Corvel::Brivo
