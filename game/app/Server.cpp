/*
 * Runs the backend connection as a repeating cycle: StartServer subscribes the handlers, starts
 * the communicator and arms the login glue, and messages then pass through ProcessBrivoMessage to
 * the event bus and the login handling. A final connection failure, or a Disconnect message
 * carrying false on the bus, ends in OnConnectionFailed, which schedules Reconnect and so leads
 * back to StartServer. A handler added in Init needs its counterpart in Unsubscribe, or it piles
 * up with each reconnection; the registration handler is the exception, since Init removes it
 * before adding it.
 */
#include "game/app/Server.h"

#include "backend/api/BrivoApi.h"
#include "backend/session/BindProvider.h"
#include "backend/session/BrivoAuthCommunicator.h"
#include "backend/session/BrivoCommunicator.h"
#include "backend/session/FacebookAuthProvider.h"
#include "game/app/AnalyticsReports.h"
#include "game/app/CoroutineController.h"
#include "game/app/EventController.h"
#include "game/app/Network.h"
#include "game/app/PlayerPrefsHelper.h"
#include "game/app/ServerLogin.h"
#include "game/app/TestLogic.h"
#include "platform/engine/GameObject.h"
#include "platform/runtime/EngineLog.h"

using Corvel::EngineLog;
using Corvel::Brivo::BrivoApi;
using Corvel::Brivo::BrivoAuthCommunicator;
using Corvel::Brivo::BrivoCommunicator;

namespace {

using Communicator = BrivoCommunicator;
using RegisterEvent = Corvel::Event<const std::string&, int>;
using CollisionEvent = Corvel::Event<const std::shared_ptr<Corvel::Brivo::BindProvider>&, const std::string&>;

// Adding and removing both build their listener here, so the two always name the same method and
// object.
EventListener<bool> DisconnectListener(Server& server) {
    return EventListener<bool>::Bind<&Server::OnConnectionFailed>(server);
}

}  // namespace

void Server::Awake() {
    MonoSingleton<Server>::Awake();
    if (Enabled()) gameObject().KeepAcrossScenes();  // a duplicate has disabled itself
}

void Server::OnDestroy() {
    // The communicator may outlive this object (it ends at quit): leave nothing of ours behind.
    Unsubscribe();
    // Unsubscribe leaves the registration handler in place, so it has to be removed separately
    // here; otherwise the communicator would keep a binding to a destroyed object.
    if (Communicator::InstanceInitialized())
        Communicator::Instance()->Auth()->AccountRegisterResponse.Remove(
            RegisterEvent::Bind<&Server::OnAccountRegisterResponded>(this));
    MonoSingleton<Server>::OnDestroy();
}

// ---- start

void Server::StartServer() {
    // Numbers and dates are written and read culture-independently throughout the code already.
    if (auto* stale = engine().Find(COMMUNICATOR_OBJECT)) Corvel::GameObject::Destroy(stale);
    ServerInit();
}

// Init comes before StartCommunicator so that the handlers are in place before the communicator
// can report anything.
void Server::ServerInit() {
    Init();
    auto communicator = Communicator::Instance();
    communicator->StartCommunicator(true, engine().GetDispatcher());
    BrivoApi::Initialize();
    ServerLogin::Instance()->LoginInit();
    communicator->AllowRequestsToWaitForLogin = true;
    // Every closed connection then reaches OnConnectionFailed as final; the game reconnects itself.
    communicator->RestoreConnectionAttempts = 0;
}

void Server::Init() {
    auto communicator = Communicator::Instance();
    communicator->MessageReceived.Add(Communicator::MessageReceivedEvent::Bind<&Server::ProcessBrivoMessage>(this));
    communicator->ConnectionSucceeded.Add(Corvel::Event<>::Bind<&Server::OnConnectionSucceeded>(this));
    communicator->ConnectionFailed.Add(Corvel::Event<bool>::Bind<&Server::OnConnectionFailed>(this));
    auto& auth = *communicator->Auth();
    auth.AccountBindingCollision.Add(CollisionEvent::Bind<&Server::OnAccountBindingCollision>(this));
    EventController::AddListener(EventMessage::Disconnect, DisconnectListener(*this), false);
    BrivoAuthCommunicator::AddAuthProvider<FacebookAuthProvider>();
    const auto registered = RegisterEvent::Bind<&Server::OnAccountRegisterResponded>(this);
    auth.AccountRegisterResponse.Remove(registered);
    auth.AccountRegisterResponse.Add(registered);
}

// The bus listener goes first because it exists independently of the communicator; the early
// return below must not skip it.
void Server::Unsubscribe() {
    EventController::RemoveListener(EventMessage::Disconnect, DisconnectListener(*this));
    if (!Communicator::InstanceInitialized()) return;
    auto communicator = Communicator::Instance();
    communicator->MessageReceived.Remove(Communicator::MessageReceivedEvent::Bind<&Server::ProcessBrivoMessage>(this));
    communicator->ConnectionSucceeded.Remove(Corvel::Event<>::Bind<&Server::OnConnectionSucceeded>(this));
    communicator->ConnectionFailed.Remove(Corvel::Event<bool>::Bind<&Server::OnConnectionFailed>(this));
    communicator->Auth()->AccountBindingCollision.Remove(CollisionEvent::Bind<&Server::OnAccountBindingCollision>(this));
}

// ---- messages

void Server::ProcessBrivoMessage(const std::string& messageType, const std::string& errorCode,
                                 const Corvel::BrivoObjectPtr& data, int requestID) {
    // A message without data gets an empty record, so bus listeners and the code below can read
    // fields without a null check.
    const Corvel::BrivoObjectPtr record = data ? data : Corvel::BrivoObject::Create();
    // The bus hears the message before this class handles it: during a "user.login" message,
    // listeners still see the previous ConnectionID and stored player id.
    EventController::Invoke(EventMessage::OnServerResponse, messageType, errorCode, record, requestID);
    if (messageType == "user.login") {
        // Set before the error code is looked at, and an absent field yields an empty string
        // rather than nullopt. ServerLogin waits for has_value(), so even such a reply ends its
        // wait.
        ConnectionID = record->SafeGetString("connectionID", "");
        OnUserLogin(errorCode, record);
    } else if (messageType == "user.level") {
        EngineLog::Error("User level");
    }
}

void Server::OnUserLogin(const std::string& errorCode, const Corvel::BrivoObjectPtr& data) {
    if (errorCode != "ok") return;
    // Kept optional to tell a missing id from an empty one: only a missing id leaves the stored
    // preference untouched. A numeric id such as 1001 is stored as the text "1001".
    const std::optional<std::string> id =
        data && data->ContainsKey("id") ? std::optional(data->SafeGetString("id", "")) : std::nullopt;
    if (id) Network::SetPreference(PLAYER_ID_KEY, *id);
    else EngineLog::Error("[Server] the login reply carries no player id; the stored id is kept");
    Network::Instance()->OnLogin();
    if (id) AnalyticsReports::Send<&AnalyticsReports::SetUserId>(*id);
}

// ---- attributes and game variables

void Server::UpdateUserData() {
    const auto& module = BrivoApi::UserAttr();
    if (!module) return;
    // The reply can arrive after this object is gone, so the callback holds a Ref and tests it
    // instead of capturing this.
    Corvel::Ref<Server> self(this);
    module->GetAll([self](const std::string& errorCode, std::shared_ptr<Corvel::Brivo::UserAttributes> data) {
        if (self) self->OnUserDataUpdated(errorCode, std::move(data));
    });
}

// The error code is not consulted: a failed reply also replaces UserData, sets the flag and lets
// Network continue.
void Server::OnUserDataUpdated(const std::string& errorCode, std::shared_ptr<Corvel::Brivo::UserAttributes> data) {
    UserData = std::move(data);
    AttrebutesRecieved = true;
    Network::Instance()->OnDataUpdated();
}

void Server::UpdateGameVars() {
    if (const auto& vars = BrivoApi::Vars()) vars->GetAll(nullptr);
}

// ---- connection events

void Server::OnConnectionSucceeded() {
    AnalyticsReports::Send<&AnalyticsReports::CastServerConnect>("success");
    // The remote value is tested first and defaults to false, so without it no forced reload takes
    // place.
    if (TestLogic::GetConfigValue<bool>(AD_LOAD_FORCE_KEY, false) && PlayerPrefsHelper::CheckAdsAllowed())
        EventController::Invoke(EventMessage::ForceLoadAD);
}

void Server::OnAccountRegisterResponded(const std::string& errorCode, int userId) {
    if (errorCode == "ok") AnalyticsReports::Send<&AnalyticsReports::CastServerRegister>("success");
    else AnalyticsReports::Error("Server register failed", "");
}

void Server::OnAccountBindingCollision(const std::shared_ptr<Corvel::Brivo::BindProvider>& provider,
                                       const std::string& userName) {
    EngineLog::Error("===========ACCOUNT BIND COLLISION==========");
    // The device's own account is dropped: the next login goes through the colliding provider,
    // into the account that already holds that social login.
    Communicator::Instance()->Auth()->ClearAuthDataAndSetCurrentProvider(provider);
    BrivoAuthCommunicator::RebindAllProvidersAfterAuthorization();
    // Reaches OnConnectionFailed(false) through the listener added in Init. It comes last because
    // the restart must already find the new provider selected.
    EventController::Invoke(EventMessage::Disconnect, false);
}

void Server::OnConnectionFailed(bool willRestore) {
    if (willRestore) return;
    // Ends a reconnection wait that is still pending, which keeps two failures in a row from
    // causing two restarts. It also stops the other routines on the shared controller, including a
    // login wait.
    CoroutineController::StopAllCoroutines();
    // Closing a connection that is still open (a failed login, a collision) reports one more final
    // failure from inside this call; its reconnection wait is replaced by the one started below.
    Communicator::Instance()->Disconnect();
    AnalyticsReports::Send<&AnalyticsReports::CastServerDisconnect>();
    EngineLog::Error("OnConnectionFailed");
    // The argument is evaluated first, so Reconnect has already dropped the subscriptions when the
    // routine is handed over.
    CoroutineController::StartCoroutine(Reconnect(), RECONNECT_ROUTINE);
}

// An ordinary function, not a coroutine: with no co_await in its body, Unsubscribe runs during the
// call and only the returned routine waits. Adding a co_await here would change when the handlers
// are removed.
Corvel::Routine Server::Reconnect() {
    Unsubscribe();
    return ReconnectAfterDelay(Corvel::Ref<Server>(this));
}

// Static, with the Ref passed by value, so the suspended routine owns its reference and can notice
// after the wait that the server has been destroyed.
Corvel::Routine Server::ReconnectAfterDelay(Corvel::Ref<Server> self) {
    co_await Corvel::WaitSeconds(RECONNECT_DELAY_SECONDS);
    if (!self) co_return;
    EngineLog::Error("Reconnect");
    self->StartServer();
}
