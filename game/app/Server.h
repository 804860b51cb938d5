#pragma once
// Server: the game's side of the backend connection. StartServer starts the communicator with
// automatic login, initialises the game API and subscribes to the communicator: every server
// message goes to the event bus (OnServerResponse), a login stores the player id and starts the
// progress synchronisation (Network), the attributes are requested after each login, and the
// connection is reported to analytics.
//
// The communicator's own restoring is switched off (0 attempts): every closed connection reaches
// OnConnectionFailed as final, which drops the subscriptions of that start, waits 3 s of scaled
// game time (held while the game is paused) and starts everything again, without limit. At most
// one reconnection wait is pending, so each start holds exactly one set of subscriptions; the
// registration listener alone is kept across starts (removed before it is added).
//
// The player never sees a lost connection: failures are logged and reported, nothing is shown.
// Lives for the whole run (its object is kept across scene changes). Main thread only.

#include "backend/api/UserAttributes.h"
#include "backend/record/BrivoObject.h"
#include "platform/engine/MonoSingleton.h"
#include "platform/engine/Routine.h"

#include <memory>
#include <optional>
#include <string>

namespace Corvel::Brivo {
class BindProvider;
}

class Server : public Corvel::MonoSingleton<Server> {
public:
    static constexpr const char* RECONNECT_ROUTINE = "Reconnect";
    static constexpr double RECONNECT_DELAY_SECONDS = 3.0;
    static constexpr const char* COMMUNICATOR_OBJECT = "BrivoCommunicator";
    static constexpr const char* PLAYER_ID_KEY = "id";            // preference
    static constexpr const char* AD_LOAD_FORCE_KEY = "ad_loadForce";  // remote value

    // The connection id of the last "user.login" reply; never cleared.
    std::optional<std::string> ConnectionID;
    // The player's attributes (the attribute module's object), set at every "attr.getAll" reply.
    std::shared_ptr<Corvel::Brivo::UserAttributes> UserData;
    // An "attr.getAll" reply has arrived in this run; never cleared.
    bool AttrebutesRecieved = false;

    void StartServer();
    void ServerInit();
    void Init();

    void ProcessBrivoMessage(const std::string& messageType, const std::string& errorCode,
                             const Corvel::BrivoObjectPtr& data, int requestID);
    void OnUserLogin(const std::string& errorCode, const Corvel::BrivoObjectPtr& data);
    void OnConnectionSucceeded();
    void OnConnectionFailed(bool willRestore);
    void OnAccountBindingCollision(const std::shared_ptr<Corvel::Brivo::BindProvider>& provider,
                                   const std::string& userName);
    void OnAccountRegisterResponded(const std::string& errorCode, int userId);

    void UpdateUserData();
    void OnUserDataUpdated(const std::string& errorCode, std::shared_ptr<Corvel::Brivo::UserAttributes> data);
    void UpdateGameVars();

    // The reconnection routine: drops this start's subscriptions at once, then waits and starts again.
    Corvel::Routine Reconnect();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // Everything Init subscribed but the registration listener.
    void Unsubscribe();
    static Corvel::Routine ReconnectAfterDelay(Corvel::Ref<Server> self);
};
