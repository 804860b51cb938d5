/*
 * Keeps the one shared communicator and runs its connection: connect, authorize, follow login and
 * room state, and reconnect after a loss. StartCommunicator has to come first, because it supplies
 * the dispatcher that the later steps run on. Client events then drive the rest: an opened
 * connection leads to Authorize, a closed one to OnConnectionFailed, and a received message
 * updates the state before it is passed to subscribers. The instance, the random source and the
 * client options are global and share one mutex. Delayed work holds weak references, so a waiting
 * timer does not keep a destroyed communicator alive.
 */
#include "backend/session/BrivoCommunicator.h"

#include "backend/record/DebugLogger.h"
#include "backend/record/ExceptionText.h"
#include "backend/transport/Analytics.h"
#include "backend/session/BrivoAuthCommunicator.h"
#include "backend/session/BrivoCommunicatorRequest.h"
#include "backend/session/EncryptedSharedPrefs.h"
#include "backend/transport/BrivoClient.h"
#include "backend/transport/PackageInfo.h"
#include "backend/session/QuitTerminator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/RandomSource.h"
#include "platform/runtime/CancellationToken.h"

#include <algorithm>
#include <climits>
#include <exception>

namespace Corvel::Brivo {

namespace {

// Recursive because Instance holds it while calling PickRandomSource and Register, which lock it
// again; a plain mutex would deadlock there.
std::recursive_mutex g_instanceMutex;
std::shared_ptr<BrivoCommunicator> g_instance;
std::shared_ptr<RandomSource> g_random;
// Copied when a communicator creates its client, so a later change does not reach a client that
// already exists.
BrivoClient::Options g_clientOptions;

// An explicitly set source wins, then the engine's service; a new seeded one is the last resort
// when there is no engine or it has no such service.
std::shared_ptr<RandomSource> PickRandomSource() {
    std::lock_guard lock(g_instanceMutex);
    if (g_random) return g_random;
    if (auto* engine = Engine::CurrentOrNull(); engine && engine->Services().random) return engine->Services().random;
    return std::make_shared<SeededRandom>();
}

std::string ExceptionText(const std::exception_ptr& error) { return Corvel::ExceptionText(error, "unknown exception"); }

// No exception becomes an empty value, so the property is still present in the event and differs
// from an exception with text.
BrivoValue ExceptionValue(std::exception_ptr error) {
    if (!error) return BrivoValue();
    return BrivoValue(ExceptionText(error));
}

BrivoValue OptionalText(const std::optional<std::string>& text) { return text ? BrivoValue(*text) : BrivoValue(); }

double Ms(Analytics::TimeSpan span) { return Analytics::ToMilliseconds(span); }

// The total minus its measured phases; 0 when the total is not above 0.
double Misc(Analytics::TimeSpan total, std::initializer_list<Analytics::TimeSpan> phases) {
    // Without a measured total the subtraction would turn the phases into a negative remainder.
    if (total <= Analytics::TimeSpan::zero()) return 0.0;
    // A total of 120 ms with phases of 20, 30 and 50 ms leaves 20 ms that no phase accounts for.
    double rest = Ms(total);
    for (auto p : phases) rest -= Ms(p);
    return rest;
}

// The timings of the UDP connection as the connected and the UDP-disconnected events both report them.
BrivoObjectPtr UdpConnectionProperties() {
    auto p = BrivoObject::Create();
    // Read once, so that the reported time and the remainder computed from it use the same total.
    const auto total = Analytics::UdpConnectionTime();
    p->Set("connection_type", "udp")
        .Set("connection_time", Ms(total))
        .Set("connection_url", OptionalText(Analytics::ConnectionUrl()))
        .Set("udp dns resolve", Ms(Analytics::UdpDnsResolveTime()))
        .Set("udp socket connect", Ms(Analytics::UdpSocketConnectTime()))
        .Set("udp handshake request", Ms(Analytics::UdpSendHandshakeTime()))
        .Set("udp misc", Misc(total, {Analytics::UdpDnsResolveTime(), Analytics::UdpSocketConnectTime(),
                                      Analytics::UdpSendHandshakeTime()}));
    return p;
}

}  // namespace

// ---------------------------------------------------------------- instance

std::shared_ptr<BrivoCommunicator> BrivoCommunicator::Instance() {
    // Held until the new instance is registered, so two threads asking at once cannot create two
    // communicators.
    std::lock_guard lock(g_instanceMutex);
    if (g_instance) return g_instance;
    auto random = PickRandomSource();
    auto created = std::make_shared<BrivoCommunicator>(Private{}, random->Range(0, INT_MAX));
    // The restore delay draws from this source later, so the instance keeps it.
    created->_random = std::move(random);
    // Has to follow make_shared: Register calls shared_from_this, which needs an owning pointer
    // and would fail inside the constructor.
    created->Register();
    return created;
}

bool BrivoCommunicator::InstanceInitialized() {
    std::lock_guard lock(g_instanceMutex);
    return static_cast<bool>(g_instance);
}

void BrivoCommunicator::DestroyInstance() {
    std::shared_ptr<BrivoCommunicator> old;
    {
        std::lock_guard lock(g_instanceMutex);
        // The global is emptied under the lock but Dispose runs after it is released. PreDestroy
        // handlers therefore see no instance, and other threads are not held up; the local pointer
        // keeps the object alive until Dispose is done.
        old = std::move(g_instance);
        g_instance.reset();
    }
    if (old) old->Dispose();
}

void BrivoCommunicator::SetRandomSource(std::shared_ptr<RandomSource> random) {
    std::lock_guard lock(g_instanceMutex);
    g_random = std::move(random);
}

void BrivoCommunicator::SetClientOptions(BrivoClient::Options options) {
    std::lock_guard lock(g_instanceMutex);
    g_clientOptions = std::move(options);
}

BrivoCommunicator::BrivoCommunicator(Private, int instance_id) : INSTANCE_ID(instance_id) {}

BrivoCommunicator::~BrivoCommunicator() = default;

void BrivoCommunicator::Register() {
    {
        std::lock_guard lock(g_instanceMutex);
        // A second object must not replace the registered one. It returns before _auth is created,
        // so it cannot authorize.
        if (g_instance && g_instance.get() != this) {
            DebugLogger::LogError("[BrivoCommunicator] There is another instance");
            return;
        }
        g_instance = shared_from_this();
    }
    // Given a weak reference, since the communicator owns the auth object and a strong one back
    // would keep both alive forever.
    _auth = std::make_shared<BrivoAuthCommunicator>(weak_from_this());
    // The device credentials are kept encrypted in the preferences store.
    EncryptedSharedPrefs::Install();
    // Captures nothing and looks up the current instance at each call, so it stays valid after
    // DestroyInstance. Without a connected instance it gives no value rather than a zero time.
    Analytics::SetServerReactionSource([]() -> std::optional<Analytics::TimeSpan> {
        std::shared_ptr<BrivoCommunicator> instance;
        {
            // Locked just long enough to copy the pointer; the copy keeps the instance alive
            // during the queries below.
            std::lock_guard lock(g_instanceMutex);
            instance = g_instance;
        }
        if (!instance || !instance->Connected()) return std::nullopt;
        return instance->ServerReaction();
    });
    DebugLogger::Log(std::string("[BrivoCommunicator] PACKAGE VERSION: ") + PackageInfo::VERSION);
    QuitTerminator::Run();
}

std::string BrivoCommunicator::Tag() const { return "[BrivoCommunicator] (" + std::to_string(INSTANCE_ID) + ")"; }

// ---------------------------------------------------------------- properties

bool BrivoCommunicator::Connected() const { return _client && _client->Connected(); }

// The client's login flag is not enough by itself: a login counts only while the connection is up.
bool BrivoCommunicator::LoggedIn() const { return _client && _client->LoggedIn() && _client->Connected(); }

// Has three states: empty when not logged in or when no join has been answered yet, true after a
// join, false after a refused join or a dead room.
std::optional<bool> BrivoCommunicator::RoomJoined() const {
    if (!LoggedIn()) return std::nullopt;
    return _roomJoined;
}

std::optional<std::string> BrivoCommunicator::ConnectionId() const {
    if (!_client) return std::nullopt;
    return _client->ConnectionId();
}

std::chrono::nanoseconds BrivoCommunicator::ServerReaction() const {
    if (!_client) return std::chrono::nanoseconds::zero();
    return _client->ServerReaction();
}

// Created on demand because DisposeRequests takes the whole list away. A reference obtained here
// must not be kept across that call.
BrivoCommunicator::RequestList& BrivoCommunicator::Requests() {
    if (!_requests) _requests = std::make_shared<RequestList>();
    return *_requests;
}

// The step has finished when this returns, which callers rely on when their lambdas capture locals
// by reference. The dispatcher must have been set by StartCommunicator.
void BrivoCommunicator::RunInMainThread(const std::function<void()>& step) const { _mainThreadScheduler->RunSync(step); }

// Callers with reference parameters spell out the template arguments: deduction would find const
// std::string& from the event but std::string from the value, and fail on the conflict. An
// exception from a handler is logged with the event's name instead of reaching the caller.
template <class... Args>
void BrivoCommunicator::RaiseEvent(const char* name, const Event<Args...>& event, Args... args) {
    event.RaiseEach(
        [&](std::exception_ptr error) {
            DebugLogger::LogError(Tag() + " RaiseEvent - Error in the handler " + name + ": " + ExceptionText(error));
        },
        args...);
}

// ---------------------------------------------------------------- operations

void BrivoCommunicator::StartCommunicator(bool autologin, Dispatcher& mainThread) {
    // Stored before InitClient, which uses it for the client and for tracking. It is kept as a
    // plain pointer, so the dispatcher has to outlive the communicator's use of it.
    _mainThreadScheduler = &mainThread;
    _autoLogin = autologin;
    InitClient();
}

std::shared_ptr<BrivoCommunicatorRequest> BrivoCommunicator::CreateRequest(std::string message_type,
                                                                           BrivoObjectPtr parameters) {
    auto request = BrivoCommunicatorRequest::Create(shared_from_this(), std::move(message_type));
    request->SetData(std::move(parameters));
    return request;
}

// Serves both the first start and the delayed restore. Cancelling first drops a waiting restore
// and also clears its source, without which OnConnectionFailed would not schedule the next one.
void BrivoCommunicator::InitClient() {
    CancelDelayedInitClient();
    if (_client && _client->LoggedIn() && _client->Connected()) {
        DebugLogger::LogWarning(Tag() + " InitClient - already logged in");
        return;
    }
    // The client is created once and reused for reconnects, so its events are subscribed once and
    // not again on every attempt.
    if (!_client) {
        BrivoClient::Options options;
        {
            std::lock_guard lock(g_instanceMutex);
            options = g_clientOptions;
        }
        // A dispatcher given in the options takes precedence over the communicator's own.
        if (!options.mainThread) options.mainThread = _mainThreadScheduler;
        _client = BrivoClient::Create(std::move(options));
        // Comes before Connect, so that an early event of the new connection finds its handler.
        SubscribeClient();
    }
    // Keeps the check and the Connect call together for threads that arrive at the same time.
    std::lock_guard lock(_clientLock);
    if (!_client->Connected()) {
        // A new connection is wanted again, so its loss may be restored even if Disconnect was
        // called earlier.
        _disconnecting = false;
        _client->Connect();
        RunInMainThread([] { Analytics::TrackEvent("Communicator Start Connection"); });
    }
}

void BrivoCommunicator::SubscribeClient() {
    // Handlers are bound weakly: the communicator owns the client, and the client must not keep
    // the communicator alive in turn.
    auto self = weak_from_this();
    _client->ConnectionOpened.Add(Event<>::Bind<&BrivoCommunicator::OnClientConnectionOpened>(self));
    _client->ConnectionClosed.Add(Event<>::Bind<&BrivoCommunicator::OnClientConnectionClosed>(self));
    _client->UdpConnectionFailed.Add(Event<>::Bind<&BrivoCommunicator::OnClientUdpConnectionFailed>(self));
    _client->MessageReceived.Add(
        BrivoClient::MessageReceivedHandler::Bind<&BrivoCommunicator::OnClientMessageReceived>(self));
}

// Has to mirror SubscribeClient: handlers are found by object and method, so one added there
// without a line here would stay subscribed after Dispose.
void BrivoCommunicator::UnsubscribeClient() {
    _client->ConnectionOpened.Remove(this, MethodId<&BrivoCommunicator::OnClientConnectionOpened>());
    _client->ConnectionClosed.Remove(this, MethodId<&BrivoCommunicator::OnClientConnectionClosed>());
    _client->UdpConnectionFailed.Remove(this, MethodId<&BrivoCommunicator::OnClientUdpConnectionFailed>());
    _client->MessageReceived.Remove(this, MethodId<&BrivoCommunicator::OnClientMessageReceived>());
}

void BrivoCommunicator::Authorize() {
    // Makes repeated calls harmless: without an open connection, or once logged in, there is
    // nothing to authorize.
    if (!_client || !_client->Connected() || _client->LoggedIn()) return;
    RunInMainThread([this] {
        DebugLogger::Log(Tag() + " Authorize");
        std::weak_ptr<BrivoCommunicator> weak = weak_from_this();
        _auth->Authorize([weak](const std::string& error_code, int user_id) {
            if (auto self = weak.lock()) self->OnAuthResult(error_code, user_id);
        });
    });
}

void BrivoCommunicator::OnAuthResult(const std::string& error_code, int user_id) {
    // A non-zero id is a success, which subscribers learn from the "user.login" message instead.
    // An id of 0 is reported as final and does not use up a restore attempt.
    if (user_id != 0) return;
    DebugLogger::Log(Tag() + " OnAuthResult - authorization failed");
    RunInMainThread([this] { RaiseEvent<bool>("ConnectionFailed", ConnectionFailed, false); });
}

void BrivoCommunicator::Disconnect() {
    DebugLogger::Log(Tag() + " Disconnect");
    _roomJoined.reset();
    // Set before the client disconnects, so that the resulting close is taken as final in
    // OnConnectionFailed and not restored.
    _disconnecting = true;
    loginWatch_ = 0;
    _userName = std::string();
    // A restore already waiting would otherwise reopen the connection just given up.
    CancelDelayedInitClient();
    if (_client && _client->Connected()) _client->Disconnect(true);
}

void BrivoCommunicator::Dispose() {
    if (_disposed) return;
    // Set first, so a handler that calls Dispose again returns at once and a delayed restore sees
    // that it must not run.
    _disposed = true;
    DebugLogger::Log(Tag() + " Dispose");
    // Unsubscribed before Disconnect, so the close caused below does not come back as a lost
    // connection.
    if (_client) UnsubscribeClient();
    Disconnect();
    DisposeRequests();
    // An exception here must not stop the client from being released.
    try {
        RaiseEvent<>("PreDestroy", PreDestroy);
    } catch (...) {
    }
    _client.reset();
}

void BrivoCommunicator::OnConnectionFailed() {
    // The counter goes back to 0 when a connection opens. With a limit of 3, three failures in a
    // row report true and schedule a restore; the fourth reports false and drops the pending
    // requests. After Disconnect the first failure is already final.
    if (_restoreConnectionAttempt >= RestoreConnectionAttempts || _disconnecting) {
        if (ConnectionFailed.Empty()) return;
        RaiseEvent<bool>("ConnectionFailed", ConnectionFailed, false);
        DisposeRequests();
        return;
    }
    RaiseEvent<bool>("ConnectionFailed", ConnectionFailed, true);
    ++_restoreConnectionAttempt;
    DebugLogger::Log(Tag() + " Attempt to restore connection " + std::to_string(_restoreConnectionAttempt));
    // One restore waits at a time. Another failure during the wait is reported and counted but
    // starts no second timer.
    if (!_delayedInitCancellation) {
        _delayedInitCancellation = std::make_shared<CancellationSource>();
        DelayedInitClient(_restoreConnectionAttempt);
    }
}

void BrivoCommunicator::DelayedInitClient(int counter) {
    DebugLogger::Log(Tag() + " WaitAndInitClient - start delay");
    // The wait grows by one step per attempt, so attempt 2 waits two steps plus a random part. The
    // random part keeps clients that lost the server together from returning at the same moment.
    int delay = counter * RESTORE_DELAY_STEP_MS + _random->Range(0, RESTORE_DELAY_RANDOM_MS);
    // Keeps the result within the fixed bounds however many attempts are allowed.
    delay = std::clamp(delay, RESTORE_DELAY_MIN_MS, RESTORE_DELAY_MAX_MS);
    std::weak_ptr<BrivoCommunicator> weak = weak_from_this();
    // The timer keeps its own token, because cancelling also discards the source held by the
    // communicator.
    const CancellationToken token = _delayedInitCancellation->Token();
    _mainThreadScheduler->PostAfter(std::chrono::milliseconds(delay), [weak, token] {
        // Checked when the timer fires, since a posted task is not taken back: it may have been
        // cancelled, or the communicator destroyed, in the meantime.
        if (token.IsCancelled()) return;
        auto self = weak.lock();
        if (!self || self->_disposed) return;
        DebugLogger::Log(self->Tag() + " WaitAndInitClient - delay finished");
        self->InitClient();
    });
}

void BrivoCommunicator::CancelDelayedInitClient() {
    if (!_delayedInitCancellation) return;
    _delayedInitCancellation->Cancel();
    _delayedInitCancellation.reset();
}

void BrivoCommunicator::DisposeRequests() {
    DebugLogger::Log(Tag() + " DisposeRequests");
    // The list is detached before the loop, so a request that touches Requests while being
    // disposed works on a new list and does not disturb the iteration.
    auto detached = std::move(_requests);
    _requests.reset();
    if (!detached) return;
    for (auto& request : *detached) request->Dispose();
}

void BrivoCommunicator::DisposeRoomRequests(const std::string* failedJoinCode, const BrivoObjectPtr& data,
                                            int request_id) {
    DebugLogger::Log(Tag() + " DisposeRoomRequests");
    // Null when the room died, as no join is waiting for a reason in that case.
    if (failedJoinCode) {
        // The failed join's own caller learns why, before its fellow room requests are dropped.
        const RequestList joins = Requests();
        for (const auto& request : joins) {
            // The id has to match as well, so a different join still waiting does not receive this
            // failure.
            if (request->MessageType() == BrivoCommunicatorRequest::ROOM_JOIN && request->IsWaitingForResponse() &&
                request->IsAnswer(BrivoCommunicatorRequest::ROOM_JOIN, request_id)) {
                request->DeliverFinalAnswer(BrivoCommunicatorRequest::ROOM_JOIN, *failedJoinCode, data, request_id);
            }
        }
    }
    // Copied anew after the delivery above, so requests that its handlers added or removed are
    // taken into account.
    const RequestList pending = Requests();
    // Searching backwards from position 0 can match at the start only, which makes this a test for
    // the prefix.
    for (const auto& request : pending)
        if (request->MessageType().rfind(BrivoCommunicatorRequest::ROOM_PREFIX, 0) == 0) request->Dispose();
}

// ---------------------------------------------------------------- client events

void BrivoCommunicator::OnClientConnectionOpened() {
    DebugLogger::Log(Tag() + " Client connection opened");
    // An opened connection restores the full number of attempts, whether or not the login then
    // succeeds.
    _restoreConnectionAttempt = 0;
    _disconnecting = false;
    // The login leaves before any subscriber hears of the connection.
    if (_autoLogin) Authorize();
    RunInMainThread([this] {
        TrackConnected();
        RaiseEvent<>("ConnectionSucceeded", ConnectionSucceeded);
    });
}

void BrivoCommunicator::WatchLogin() {
    // Every watch gets its own number and loginWatch_ names the current one, with 0 for none. If
    // watch 2 replaces watch 1, the timer of watch 1 finds 2 instead of 1 and does nothing, so old
    // timers need no cancelling.
    const std::uint64_t watch = ++loginWatchCount_;
    loginWatch_ = watch;
    std::weak_ptr<BrivoCommunicator> weak = weak_from_this();
    MainThread().PostAfter(LoginTimeout, [weak, watch] {
        auto self = weak.lock();
        if (!self || self->loginWatch_ != watch) return;
        self->loginWatch_ = 0;
        // The answer may have come or the connection may have ended by now; closing is meant for a
        // login that is still open.
        if (!self->_client || !self->_client->Connected() || self->_client->LoggedIn()) return;
        DebugLogger::Log(self->Tag() + " user.login - no answer in " + std::to_string(self->LoginTimeout.count()) +
                         " ms, closing the connection");
        // Goes to the client directly. This class's own Disconnect would set _disconnecting, and
        // the close could not lead to a restore.
        self->_client->Disconnect(true);
    });
}

void BrivoCommunicator::OnClientConnectionClosed() {
    DebugLogger::Log(Tag() + " [" + (_client ? _client->ConnectionId() : std::string()) + "] Client connection closed");
    // Disarms the timer, so a login sent on this connection cannot close the next one.
    loginWatch_ = 0;
    _roomJoined.reset();
    // The loss is tracked with the ended connection's timings before a restore is considered.
    RunInMainThread([this] {
        TrackDisconnected();
        OnConnectionFailed();
    });
}

void BrivoCommunicator::OnClientUdpConnectionFailed() {
    // A failed UDP connection is tracked and nothing more: it raises no ConnectionFailed and uses
    // up no restore attempt.
    RunInMainThread([this] { TrackDisconnectedUdp(); });
}

void BrivoCommunicator::OnClientMessageReceived(const std::string& message_type, const std::string& error_code,
                                                const BrivoObjectPtr& data, int request_id) {
    if (message_type == "user.login") {
        // Any answer ends the watch, a refusal included, because it guards against silence and not
        // against failure.
        loginWatch_ = 0;
        if (AuthProvider::IsLoginSuccess(error_code)) {
            _userName = data ? data->SafeGetString("name", "") : std::string();
            // After one successful login a restored connection logs in by itself, even if the
            // start was made without autologin.
            _autoLogin = true;
            RaiseEvent<>("LoginSucceeded", LoginSucceeded);
        } else if (error_code == "userOnline" || error_code == "logoutInProgress") {
            // The login provider retries.
        } else if (error_code == "gameServersOffline") {
            // Handled like a lost connection, so the login is tried again after the growing delay.
            OnConnectionFailed();
        } else if (error_code == "wrongToken" || error_code == "userNotFound") {
            // Tried again at once on the same connection, without a delay or a ConnectionFailed
            // event.
            Authorize();
        } else {
            DebugLogger::Log(Tag() + " " + message_type + " - Unexpected error code: " + error_code);
            OnConnectionFailed();
        }
    }
    if (message_type == BrivoCommunicatorRequest::ROOM_JOIN) {
        // The answer "alreadyInRoom" describes the wanted state, so it counts as joined and the
        // room requests live on.
        if (error_code == "ok" || error_code == "alreadyInRoom") {
            _roomJoined = true;
        } else {
            // Set before the requests are answered and disposed, so their handlers already read
            // RoomJoined as false.
            _roomJoined = false;
            DisposeRoomRequests(&error_code, data, request_id);
        }
    } else if (message_type == "room.dead") {
        _roomJoined = false;
        DisposeRoomRequests(nullptr, data, request_id);
    }
    // Raised after the login and room handling above, so subscribers see the updated state. For a
    // successful login LoginSucceeded therefore comes first.
    RaiseEvent<const std::string&, const std::string&, const BrivoObjectPtr&, int>("MessageReceived", MessageReceived,
                                                                                    message_type, error_code, data,
                                                                                    request_id);
    // Codes that were handled as harmless above, such as "userOnline" or "alreadyInRoom", are
    // tracked here as well.
    if (error_code != "ok") {
        RunInMainThread([&] { Analytics::TrackErrorCodeNotOk(message_type, error_code, data); });
    }
}

// ---------------------------------------------------------------- analytics

void BrivoCommunicator::TrackConnected() {
    // The event has one name for both transports; connection_type tells them apart, and the
    // timings sent are those of the transport in use.
    if (_client && _client->UdpClientConnected()) {
        Analytics::TrackEvent("Communicator Connected", UdpConnectionProperties());
        return;
    }
    auto p = BrivoObject::Create();
    const auto total = Analytics::ConnectionEstablishmentTime();
    p->Set("connection_type", "websocket")
        .Set("connection_time", Ms(total))
        .Set("connection_url", OptionalText(Analytics::ConnectionUrl()))
        .Set("ws tcp client connection", Ms(Analytics::WebSocketTcpClientConnectionTime()))
        .Set("ws ssl auth", Ms(Analytics::WebSocketSslAuthenticateTime()))
        .Set("ws upgrade request", Ms(Analytics::WebSocketHandshakeTime()))
        .Set("ws misc", Misc(total, {Analytics::WebSocketTcpClientConnectionTime(),
                                     Analytics::WebSocketSslAuthenticateTime(), Analytics::WebSocketHandshakeTime()}));
    Analytics::TrackEvent("Communicator Connected", p);
}

void BrivoCommunicator::TrackDisconnected() {
    auto p = BrivoObject::Create();
    // Carries both the websocket and the UDP timings, since the closed connection no longer tells
    // which transport served it.
    p->Set("connection_id", _client ? BrivoValue(_client->ConnectionId()) : BrivoValue())
        .Set("connection_url", OptionalText(Analytics::ConnectionUrl()))
        .Set("ws tcp client connection", Ms(Analytics::WebSocketTcpClientConnectionTime()))
        .Set("ws ssl auth", Ms(Analytics::WebSocketSslAuthenticateTime()))
        .Set("ws upgrade request", Ms(Analytics::WebSocketHandshakeTime()))
        .Set("ws disconnect reason", OptionalText(Analytics::WebSocketDisconnectReason()))
        .Set("udp connection_time", Ms(Analytics::UdpConnectionTime()))
        .Set("udp dns resolve", Ms(Analytics::UdpDnsResolveTime()))
        .Set("udp socket connect", Ms(Analytics::UdpSocketConnectTime()))
        .Set("udp handshake request", Ms(Analytics::UdpSendHandshakeTime()))
        .Set("udp exception", ExceptionValue(Analytics::UdpException()))
        .Set("udp dns resolved", Analytics::UdpDnsResolved());
    Analytics::TrackEvent("Communicator Disconnected", p);
}

void BrivoCommunicator::TrackDisconnectedUdp() {
    // Starts from the same properties as the connected event, so both can be compared field by
    // field, and adds what went wrong.
    auto p = UdpConnectionProperties();
    p->Set("udp exception", ExceptionValue(Analytics::UdpException()))
        .Set("udp dns resolved", Analytics::UdpDnsResolved());
    Analytics::TrackEvent("Communicator Disconnected UDP", p);
}

}  // namespace Corvel::Brivo
