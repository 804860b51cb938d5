#pragma once
// BrivoApi: the static facade of the game API.
//
// Initialize (main thread, after BrivoCommunicator::StartCommunicator) makes, once per
// communicator lifetime, the request modules and the server-table holder, registers the
// mergeable request types on the communicator, and loads the "ChampTour" table at every opened
// connection until it has loaded (at once when the communicator is already connected). It also
// makes the logic manager and the calendar manager (with the "server time" zone, UTC+3); at each
// opened connection until the manager is attached, the "Logic" table is loaded and, once it is
// there, the manager is attached to it and to the communicator, which asks for the player's
// nodes. Later calls return at once. Dispose, raised by the communicator's PreDestroy, drops everything; the
// getters give none before Initialize and after Dispose, and game code treats none as a game API
// that has not started yet.
//
// The modules hold no connection state; reconnections keep the same modules, attributes and
// tables. Reply handlers and message handlers hold their module weakly, so a reply or push that
// arrives after Dispose is dropped.

#include "backend/api/BrivoApiModuleAction.h"
#include "backend/api/BrivoApiModuleLeaderboard.h"
#include "backend/api/BrivoApiModuleUserAttr.h"
#include "backend/api/BrivoApiModuleVars.h"
#include "backend/api/BrivoTables.h"
#include "backend/api/UserAttributes.h"
#include "backend/record/BrivoObject.h"
#include "backend/api/LogicManager.h"
#include "backend/tables/CalendarManager.h"

#include <memory>
#include <vector>

namespace Corvel::Brivo {

class BrivoApi {
public:
    BrivoApi() = delete;

    static void Initialize();
    static void Dispose();
    static bool IsInitialized();

    static const std::shared_ptr<BrivoTables>& Tables();
    static const std::shared_ptr<BrivoApiModuleAction>& Action();
    static const std::shared_ptr<BrivoApiModuleUserAttr>& UserAttr();
    static const std::shared_ptr<BrivoApiModuleVars>& Vars();
    static const std::shared_ptr<BrivoApiModuleLeaderboard>& Leaderboard();
    static const std::shared_ptr<Brivo::LogicManager>& LogicManager();
    static const std::shared_ptr<Brivo::CalendarManager>& CalendarManager();

    // The request types whose equal pending requests share one send, in registration order:
    // the read requests by type alone, and of the actions only the championship query.
    static std::vector<BrivoRequestDescriptor> MergeableRequestTypes();

private:
    static void OnConnectionSucceeded();
    static void AttachLogicManager();
    static void RegisterMergeableRequestTypes(std::vector<BrivoRequestDescriptor>& registered);
};

}  // namespace Corvel::Brivo
