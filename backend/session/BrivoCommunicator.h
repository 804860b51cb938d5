#pragma once
// BrivoCommunicator: the backend client's one connection object.
//
// It owns the request client (one BrivoClient for its whole life), connects, has Auth log the
// device account in as soon as the transport opens, follows the login and room results, restores
// a lost connection RestoreConnectionAttempts times with a randomised back-off, keeps the pending
// requests and the mergeable request types, and republishes all of it as five events:
//   ConnectionSucceeded()          the transport opened (with auto-login: after "user.login" left)
//   ConnectionFailed(will_restore) a close, a failed login or a login error; true while an
//                                  automatic reconnection follows
//   LoginSucceeded()               "user.login" answered "ok" or "alreadyLoggedIn"
//   MessageReceived(type, code, data, id)  every message, after the communicator's own handling
//                                  (for a login answer after LoginSucceeded)
//   PreDestroy()                   once, while the instance is disposed
//
// A "user.login" that gets no answer within LoginTimeout (30 s by default) is logged and its
// connection closed, so that the close is handled as any lost connection (restored or final).
//
// Threads: everything runs on the main thread captured by StartCommunicator (Dispatcher::Main()
// until then): the client raises its events there, and the delayed reconnection, the requests'
// delayed steps and the providers' retries are posted to it. Events are raised on a snapshot of
// their handlers; each handler is called apart, and one that throws is logged and does not stop
// the next. Subscribing is safe from any thread.
//
// Seams for tests and the host: SetRandomSource (INSTANCE_ID and the back-off; the engine's
// source or a seeded one otherwise) and SetClientOptions (how the one client is made), read when
// an instance is made and when its client is made.

#include "backend/record/BrivoObject.h"
#include "backend/transport/BrivoClient.h"
#include "platform/runtime/Dispatcher.h"
#include "platform/runtime/Event.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Corvel {
class RandomSource;
class CancellationSource;
}  // namespace Corvel

namespace Corvel::Brivo {

class BrivoAuthCommunicator;
class BrivoCommunicatorRequest;

class BrivoCommunicator : public std::enable_shared_from_this<BrivoCommunicator> {
public:
    static constexpr int DEFAULT_RESTORE_CONNECTION_ATTEMPTS = 3;
    static constexpr int RESTORE_DELAY_STEP_MS = 500;       // per failure counted
    static constexpr int RESTORE_DELAY_RANDOM_MS = 500;     // drawn from 0..499 and added
    static constexpr int RESTORE_DELAY_MIN_MS = 500;
    static constexpr int RESTORE_DELAY_MAX_MS = 10000;
    static constexpr std::chrono::milliseconds DEFAULT_LOGIN_TIMEOUT{30000};

    using MessageReceivedEvent =
        Event<const std::string& /*message_type*/, const std::string& /*error_code*/, const BrivoObjectPtr& /*data*/,
              int /*request_id*/>;
    using RequestList = std::vector<std::shared_ptr<BrivoCommunicatorRequest>>;

    // ---- the single instance ----
    static std::shared_ptr<BrivoCommunicator> Instance();
    static bool InstanceInitialized();
    // Clears the instance, then disposes it; nothing when there is none.
    static void DestroyInstance();

    static void SetRandomSource(std::shared_ptr<RandomSource> random);
    // Options of the one client (transport factories, clocks); its main thread is the one
    // StartCommunicator captured, unless the options name one.
    static void SetClientOptions(BrivoClient::Options options);

    ~BrivoCommunicator();
    BrivoCommunicator(const BrivoCommunicator&) = delete;
    BrivoCommunicator& operator=(const BrivoCommunicator&) = delete;

    const int INSTANCE_ID;

    Event<> ConnectionSucceeded;
    Event<bool> ConnectionFailed;
    Event<> LoginSucceeded;
    MessageReceivedEvent MessageReceived;
    Event<> PreDestroy;

    // Captures `mainThread`, stores the auto-login flag and starts connecting.
    void StartCommunicator(bool autologin, Dispatcher& mainThread = Dispatcher::Main());
    // Ends the connection at the caller's request; the close that follows is final.
    void Disconnect();
    // A new request bound to this communicator (in Requests()), with Data = parameters.
    std::shared_ptr<BrivoCommunicatorRequest> CreateRequest(std::string message_type, BrivoObjectPtr parameters);
    // Unsubscribes from the client, disconnects, drops the pending requests, raises PreDestroy
    // and drops the client.
    virtual void Dispose();

    // ---- properties ----
    const std::shared_ptr<BrivoAuthCommunicator>& Auth() const { return _auth; }
    // The "name" of the last successful login; empty after Disconnect; none before a login.
    const std::optional<std::string>& UserName() const { return _userName; }
    const std::shared_ptr<BrivoClient>& Client() const { return _client; }
    bool Connected() const;
    bool LoggedIn() const;
    // No value unless logged in; else the stored room state.
    std::optional<bool> RoomJoined() const;
    std::optional<std::string> ConnectionId() const;
    std::chrono::nanoseconds ServerReaction() const;
    // The pending requests, in creation order (created empty when absent).
    RequestList& Requests();
    bool Disposed() const { return _disposed; }

    // Set by the app shell and the game API.
    int RestoreConnectionAttempts = DEFAULT_RESTORE_CONNECTION_ATTEMPTS;
    bool AllowRequestsToWaitForLogin = true;
    std::chrono::milliseconds LoginTimeout = DEFAULT_LOGIN_TIMEOUT;
    std::vector<BrivoRequestDescriptor> MergeableRequestTypes;

    // ---- steps other parts of the session layer use ----
    Dispatcher& MainThread() const { return *_mainThreadScheduler; }
    // Runs the step on the main thread and returns when it has run.
    void RunInMainThread(const std::function<void()>& step) const;
    int RestoreConnectionAttempt() const { return _restoreConnectionAttempt; }
    bool AutoLogin() const { return _autoLogin; }
    bool DelayedReconnectionPending() const { return static_cast<bool>(_delayedInitCancellation); }
    // A login provider's "user.login" has left: its answer is awaited for LoginTimeout.
    void WatchLogin();

private:
    struct Private {};

public:
    BrivoCommunicator(Private, int instance_id);

private:
    std::string Tag() const;  // "[BrivoCommunicator] (id)"
    void Register();
    void InitClient();
    void SubscribeClient();
    void UnsubscribeClient();
    void Authorize();
    void OnAuthResult(const std::string& error_code, int user_id);
    void OnConnectionFailed();
    void DelayedInitClient(int counter);
    void CancelDelayedInitClient();
    void DisposeRequests();
    void DisposeRoomRequests(const std::string* failedJoinCode, const BrivoObjectPtr& data, int request_id);
    template <class... Args>
    void RaiseEvent(const char* name, const Event<Args...>& event, Args... args);

    // Client events.
    void OnClientConnectionOpened();
    void OnClientConnectionClosed();
    void OnClientUdpConnectionFailed();
    void OnClientMessageReceived(const std::string& message_type, const std::string& error_code,
                                 const BrivoObjectPtr& data, int request_id);

    void TrackConnected();
    void TrackDisconnected();
    void TrackDisconnectedUdp();

    std::shared_ptr<BrivoAuthCommunicator> _auth;
    std::optional<std::string> _userName;
    std::shared_ptr<BrivoClient> _client;
    std::recursive_mutex _clientLock;
    int _restoreConnectionAttempt = 0;
    bool _autoLogin = true;
    std::shared_ptr<RequestList> _requests;
    std::optional<bool> _roomJoined;
    bool _disconnecting = false;
    std::uint64_t loginWatch_ = 0;       // the login watch in force; 0: none
    std::uint64_t loginWatchCount_ = 0;  // watches started
    bool _disposed = false;
    Dispatcher* _mainThreadScheduler = &Dispatcher::Main();
    std::shared_ptr<CancellationSource> _delayedInitCancellation;
    std::shared_ptr<RandomSource> _random;
};

}  // namespace Corvel::Brivo
