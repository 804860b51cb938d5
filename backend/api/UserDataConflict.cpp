/*
 * Logs the choice, then passes the kept level pair to the callback; without a callback the choice
 * is only logged.
 */
#include "backend/api/UserDataConflict.h"

#include "platform/runtime/EngineLog.h"

namespace Corvel {

void UserDataConflict::Choose(Choice choice, const ResolveCallback& callback) const {
    const bool stay = choice == Choice::Stay;
    EngineLog::Log(stay ? STAY_LOG : REPLACE_LOG);
    if (!callback) return;
    if (stay) callback(currentLevel, currentTrueLevel);
    else callback(loadedDataLevel, loadedDataTrueLevel);
}

}  // namespace Corvel
