/*
 * Keeps one process-wide set of backend modules and managers behind static functions. Initialize
 * builds them around the communicator and subscribes to its events. Once there is a connection the
 * tables are loaded, and a callback then attaches the logic manager to them. Dispose takes
 * everything down again, either called directly or through the communicator's PreDestroy event.
 */
#include "backend/api/BrivoApi.h"

#include "backend/session/BrivoCommunicator.h"

#include <algorithm>

namespace Corvel::Brivo {

namespace {

// The pointers are filled by Initialize and null again after Dispose.
struct State {
    bool initialized = false;
    std::shared_ptr<BrivoTables> tables;
    std::shared_ptr<BrivoApiModuleAction> action;
    std::shared_ptr<BrivoApiModuleUserAttr> userAttr;
    std::shared_ptr<BrivoApiModuleVars> vars;
    std::shared_ptr<BrivoApiModuleLeaderboard> leaderboard;
    std::shared_ptr<LogicManager> logicManager;
    std::shared_ptr<CalendarManager> calendarManager;
};

// Built on first use, so it does not depend on the order in which other static objects start up.
State& Api() {
    static State state;
    return state;
}

// Identity of the facade's handlers on the communicator's events.
const void* HandlerOwner() { return &Api(); }
// Only the address matters. Together with the owner it names one handler, so that a later Remove
// can refer to what Add registered; the lambdas themselves cannot be compared.
const void* ConnectionSucceededTag() {
    static const char tag = 0;
    return &tag;
}
const void* PreDestroyTag() {
    static const char tag = 0;
    return &tag;
}

}  // namespace

void BrivoApi::Initialize() {
    State& api = Api();
    if (api.initialized) return;
    // Set before anything is built, so a nested or repeated call returns at once until Dispose
    // clears it.
    api.initialized = true;

    auto communicator = BrivoCommunicator::Instance();
    api.action = BrivoApiModuleAction::Create(communicator);
    api.userAttr = BrivoApiModuleUserAttr::Create(communicator);
    api.vars = std::make_shared<BrivoApiModuleVars>(BrivoApiModuleVars::Private{});
    api.leaderboard = std::make_shared<BrivoApiModuleLeaderboard>(BrivoApiModuleLeaderboard::Private{});
    api.tables = BrivoTables::Create(communicator->MainThread());
    api.logicManager = LogicManager::Create(communicator->MainThread());
    api.calendarManager = std::make_shared<Brivo::CalendarManager>();
    api.calendarManager->SetServerTimeZone(CalendarManager::MakeServerTimeZone());

    // This must come after the tables and the logic manager are created: OnConnectionSucceeded
    // returns without loading when the tables are null.
    if (communicator->Connected()) {
        OnConnectionSucceeded();
    } else {
        // Removing first keeps a single subscription if one is already there.
        communicator->ConnectionSucceeded.Remove(HandlerOwner(), ConnectionSucceededTag());
        communicator->ConnectionSucceeded.Add(
            Event<>::Make(HandlerOwner(), ConnectionSucceededTag(), [] { OnConnectionSucceeded(); }));
    }
    communicator->PreDestroy.Remove(HandlerOwner(), PreDestroyTag());
    communicator->PreDestroy.Add(Event<>::Make(HandlerOwner(), PreDestroyTag(), [] { Dispose(); }));

    RegisterMergeableRequestTypes(communicator->MergeableRequestTypes);
}

void BrivoApi::Dispose() {
    State& api = Api();
    api.initialized = false;
    if (BrivoCommunicator::InstanceInitialized()) {
        auto communicator = BrivoCommunicator::Instance();
        communicator->ConnectionSucceeded.Remove(HandlerOwner(), ConnectionSucceededTag());
        communicator->PreDestroy.Remove(HandlerOwner(), PreDestroyTag());
    }
    api.action.reset();
    api.userAttr.reset();
    api.vars.reset();
    api.leaderboard.reset();
    api.tables.reset();
    // reset() drops only this reference, and a caller may hold a copy of the pointer, so the
    // manager is shut down explicitly first.
    if (api.logicManager) api.logicManager->Dispose();
    api.logicManager.reset();
    if (api.calendarManager) api.calendarManager->Dispose();
    api.calendarManager.reset();
}

bool BrivoApi::IsInitialized() { return Api().initialized; }
// The accessors return a reference to the slot itself, which turns null on Dispose. Copy the
// pointer to keep the object longer.
const std::shared_ptr<BrivoTables>& BrivoApi::Tables() { return Api().tables; }
const std::shared_ptr<BrivoApiModuleAction>& BrivoApi::Action() { return Api().action; }
const std::shared_ptr<BrivoApiModuleUserAttr>& BrivoApi::UserAttr() { return Api().userAttr; }
const std::shared_ptr<BrivoApiModuleVars>& BrivoApi::Vars() { return Api().vars; }
const std::shared_ptr<BrivoApiModuleLeaderboard>& BrivoApi::Leaderboard() { return Api().leaderboard; }
const std::shared_ptr<LogicManager>& BrivoApi::LogicManager() { return Api().logicManager; }
const std::shared_ptr<CalendarManager>& BrivoApi::CalendarManager() { return Api().calendarManager; }

// Most entries name a message type alone. action.run also carries data, which narrows the entry to
// the champ.get action.
std::vector<BrivoRequestDescriptor> BrivoApi::MergeableRequestTypes() {
    return {
        "attr.get",   "attr.getAll",       "attr.getMulti", "attr.getPrivate",
        "attr.getPublic", "badge.get",     "logic.get",     "vars.getAll",
        "leaderboard.get", "leaderboard.place", "chat.last", "clan.last",
        "clan.get",   "clan.info",         "clan.search",
        BrivoRequestDescriptor("action.run", BrivoObject::Create({{"actionID", "champ.get"}})),
    };
}

void BrivoApi::RegisterMergeableRequestTypes(std::vector<BrivoRequestDescriptor>& registered) {
    // Once per communicator: an entry that is already there (an Initialize after a Dispose of the
    // same communicator) is not appended again.
    for (auto& entry : MergeableRequestTypes()) {
        // Type and data must both match, so action.run entries with different data count as
        // separate.
        const bool present = std::any_of(registered.begin(), registered.end(), [&](const BrivoRequestDescriptor& r) {
            return r.MessageType == entry.MessageType && BrivoObject::ContentEquals(r.Data, entry.Data);
        });
        if (!present) registered.push_back(std::move(entry));
    }
}

void BrivoApi::OnConnectionSucceeded() {
    const auto& tables = Api().tables;
    if (!tables) return;
    // ChampTour stands for the whole set here: once it is loaded, a new connection does not load
    // the tables again.
    if (!tables->ChampTour || !tables->ChampTour->Loaded()) tables->Load(false);
    if (Api().logicManager && !Api().logicManager->Attached()) tables->LoadLogic(AttachLogicManager);
}

// Runs as the callback of LoadLogic, by which time Dispose may have cleared the state or another
// call may have attached the manager. Every condition is therefore checked again.
void BrivoApi::AttachLogicManager() {
    const State& api = Api();
    if (!api.logicManager || !api.tables || api.logicManager->Attached()) return;
    if (!BrivoCommunicator::InstanceInitialized()) return;
    api.logicManager->Attach(api.tables->Logic, BrivoCommunicator::Instance());
}

}  // namespace Corvel::Brivo
