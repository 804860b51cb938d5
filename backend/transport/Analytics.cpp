/*
 * Keeps one process-wide state behind static functions and passes reports on to whichever tracker
 * is installed. A report first goes through CheckReady, which also delivers a waiting user id;
 * TrackEvent then completes the property map on the calling thread, and InvokeInMainThread carries
 * the tracker call over. The tracker and the reaction source share one lock, the user id has a
 * second and the metric texts a third, while times and flags are atomics. Tracker and source are
 * copied out under their lock and called after its release.
 */
#include "backend/transport/Analytics.h"

#include "backend/record/SecretMask.h"
#include "backend/transport/BrivoConfig.h"
#include "backend/transport/PackageInfo.h"

#include <atomic>
#include <mutex>

namespace Corvel::Brivo {

namespace {

struct State {
    std::atomic<bool> isEnabled{true};
    // Not owned: the dispatcher has to stay alive for as long as a report may still load this
    // pointer.
    std::atomic<Dispatcher*> mainThread{nullptr};

    std::mutex trackerMutex;  // guards tracker and serverReaction
    std::shared_ptr<IAnalyticsTracker> tracker;
    Analytics::ServerReactionSource serverReaction;

    std::mutex userIdMutex;  // guards the writing and the hand-over of userId
    std::string userId;

    // Times are held as nanosecond counts, which Load and Store convert. Each is atomic by itself,
    // so two read one after the other need not belong to the same connection.
    std::atomic<Analytics::TimeSpan::rep> pingTime{0};
    std::atomic<Analytics::TimeSpan::rep> connectionEstablishmentTime{0};
    std::atomic<Analytics::TimeSpan::rep> webSocketTcpClientConnectionTime{0};
    std::atomic<Analytics::TimeSpan::rep> webSocketSslAuthenticateTime{0};
    std::atomic<Analytics::TimeSpan::rep> webSocketHandshakeTime{0};
    std::atomic<Analytics::TimeSpan::rep> udpConnectionTime{0};
    std::atomic<Analytics::TimeSpan::rep> udpDnsResolveTime{0};
    std::atomic<Analytics::TimeSpan::rep> udpSocketConnectTime{0};
    std::atomic<bool> udpDnsResolved{false};

    std::mutex metricsMutex;  // guards the texts and the exception below
    std::optional<std::string> webSocketDisconnectReason;
    std::optional<std::string> connectionUrl;
    std::exception_ptr udpException;
};

State& Shared() {
    // Built on first use, which the language makes thread-safe, so even a call made during static
    // initialisation finds it ready.
    static State state;
    return state;
}

// The returned copy keeps the tracker alive through the caller's use of it, even if SetTracker
// replaces it meanwhile.
std::shared_ptr<IAnalyticsTracker> CurrentTracker() {
    State& s = Shared();
    std::lock_guard lock(s.trackerMutex);
    return s.tracker;
}

Analytics::TimeSpan Load(const std::atomic<Analytics::TimeSpan::rep>& field) { return Analytics::TimeSpan(field.load()); }
void Store(std::atomic<Analytics::TimeSpan::rep>& field, Analytics::TimeSpan value) { field.store(value.count()); }

template <class T>
T LoadGuarded(const T& field) {
    // The return value is copied before the lock is released, so a caller cannot see a
    // half-written string.
    std::lock_guard lock(Shared().metricsMutex);
    return field;
}
template <class T>
void StoreGuarded(T& field, T value) {
    std::lock_guard lock(Shared().metricsMutex);
    field = std::move(value);
}

}  // namespace

bool Analytics::IsEnabled() { return Shared().isEnabled.load(); }
void Analytics::SetIsEnabled(bool enabled) { Shared().isEnabled.store(enabled); }

void Analytics::SetTracker(std::shared_ptr<IAnalyticsTracker> tracker, Dispatcher& mainThread) {
    State& s = Shared();
    {
        std::lock_guard lock(s.trackerMutex);
        s.tracker = std::move(tracker);
    }
    s.mainThread.store(&mainThread);
    bool waiting;
    {
        std::lock_guard lock(s.userIdMutex);
        waiting = !s.userId.empty();
    }
    // CheckReady locks userIdMutex itself, so it may be called only after the block above has
    // released it.
    if (waiting) CheckReady();
}

bool Analytics::CheckReady() {
    State& s = Shared();
    auto tracker = CurrentTracker();
    if (!tracker || !tracker->IsInitialized() || !s.isEnabled.load()) return false;
    // Held across the tracker's calls so that two reporting threads cannot both deliver the same
    // id. A tracker must therefore not report back into Analytics from SetUserId or
    // SetUserProperty.
    std::lock_guard lock(s.userIdMutex);
    // Empty means that no id waits, so setting an empty id discards one not yet delivered and
    // sends nothing.
    if (!s.userId.empty()) {
        tracker->SetUserId(s.userId);
        s.userId.clear();
        const auto debugId = BrivoConfig::DebugId();
        // Sent only together with a user id: if the debug id is missing at this moment, it is not
        // tried again until another user id is handed over.
        if (debugId && !debugId->empty()) tracker->SetUserProperty("debugID", *debugId);
    }
    return true;
}

void Analytics::SetUserId(const std::string& uid) {
    {
        std::lock_guard lock(Shared().userIdMutex);
        Shared().userId = uid;
    }
    // The result can be ignored: when the tracker is not ready, the id stays stored for a later
    // CheckReady.
    CheckReady();
}

void Analytics::TrackEvent(const std::string& name, BrivoObjectPtr properties) {
    // Leaves before the map is touched, so a dropped event does not alter the caller's properties.
    if (!CheckReady()) return;
    if (!properties) properties = BrivoObject::Create();
    properties->Set("event_type", name);
    properties->Set("brivo_package_version", PackageInfo::VERSION);
    const TimeSpan ping = PingTime();
    // Zero is the starting value and counts as unknown. A ping of 1,500,000 ns is reported as 1.5.
    if (ping > TimeSpan::zero()) properties->Set("ping_time", ToMilliseconds(ping));
    ServerReactionSource source;
    {
        std::lock_guard lock(Shared().trackerMutex);
        source = Shared().serverReaction;
    }
    // Called without trackerMutex, so a source may take its own locks or even replace itself
    // without deadlocking here.
    if (source) {
        if (auto reaction = source()) properties->Set("server_reaction", ToMilliseconds(*reaction));
    }
    // Read again because another thread may have removed the tracker since CheckReady.
    auto tracker = CurrentTracker();
    if (!tracker) return;
    // Capturing by reference works because the call blocks until the action has run or been
    // dropped, so the locals outlive it.
    InvokeInMainThread([&] { tracker->TrackEvent(BRIVO_EVENT_NAME, properties); });
}

void Analytics::TrackError(const std::string& name, std::exception_ptr error, BrivoObjectPtr properties) {
    if (!CheckReady()) return;
    auto tracker = CurrentTracker();
    if (!tracker) return;
    InvokeInMainThread([&] { tracker->TrackError(name, error, properties); });
}

void Analytics::TrackErrorCodeNotOk(const std::string& messageType, const std::string& errorCode,
                                    const BrivoObjectPtr& data) {
    if (!CheckReady()) return;
    auto tracker = CurrentTracker();
    if (!tracker || !tracker->CheckErrorCodeTracking(messageType, errorCode)) return;
    // Built here rather than from the answer, so the entries TrackEvent adds do not end up in the
    // caller's data.
    auto properties = BrivoObject::Create({{"message_type", messageType}, {"error_code", errorCode}});
    // Server answers may echo credentials; they never go to the tracker in clear.
    if (data)
        properties->Set("data", MaskSecrets(data)->ToJSONString());
    else
        properties->Set("data", nullptr);
    TrackEvent(ERROR_CODE_NOT_OK_EVENT, properties);
}

void Analytics::TrackSocketStartConnection(const std::string& socketName) {
    // The url is read at the time of the call, so SetConnectionUrl has to come first; until then
    // the entry is present but null.
    TrackEvent(SOCKET_START_CONNECTION_EVENT,
               BrivoObject::Create({{"socket", socketName}, {"connection_url", ConnectionUrl()}}));
}

bool Analytics::InvokeInMainThread(const std::function<void()>& action) {
    Dispatcher* mainThread = Shared().mainThread.load();
    if (!mainThread) {
        action();
        return true;
    }
    return mainThread->RunSync(action);
}

void Analytics::SetServerReactionSource(ServerReactionSource source) {
    std::lock_guard lock(Shared().trackerMutex);
    Shared().serverReaction = std::move(source);
}

Analytics::TimeSpan Analytics::PingTime() { return Load(Shared().pingTime); }
void Analytics::SetPingTime(TimeSpan value) { Store(Shared().pingTime, value); }
Analytics::TimeSpan Analytics::ConnectionEstablishmentTime() { return Load(Shared().connectionEstablishmentTime); }
void Analytics::SetConnectionEstablishmentTime(TimeSpan value) { Store(Shared().connectionEstablishmentTime, value); }
Analytics::TimeSpan Analytics::WebSocketTcpClientConnectionTime() {
    return Load(Shared().webSocketTcpClientConnectionTime);
}
void Analytics::SetWebSocketTcpClientConnectionTime(TimeSpan value) {
    Store(Shared().webSocketTcpClientConnectionTime, value);
}
Analytics::TimeSpan Analytics::WebSocketSslAuthenticateTime() { return Load(Shared().webSocketSslAuthenticateTime); }
void Analytics::SetWebSocketSslAuthenticateTime(TimeSpan value) { Store(Shared().webSocketSslAuthenticateTime, value); }
Analytics::TimeSpan Analytics::WebSocketHandshakeTime() { return Load(Shared().webSocketHandshakeTime); }
void Analytics::SetWebSocketHandshakeTime(TimeSpan value) { Store(Shared().webSocketHandshakeTime, value); }
std::optional<std::string> Analytics::WebSocketDisconnectReason() {
    return LoadGuarded(Shared().webSocketDisconnectReason);
}
void Analytics::SetWebSocketDisconnectReason(std::optional<std::string> value) {
    StoreGuarded(Shared().webSocketDisconnectReason, std::move(value));
}
std::optional<std::string> Analytics::ConnectionUrl() { return LoadGuarded(Shared().connectionUrl); }
void Analytics::SetConnectionUrl(std::optional<std::string> value) {
    StoreGuarded(Shared().connectionUrl, std::move(value));
}
std::exception_ptr Analytics::UdpException() { return LoadGuarded(Shared().udpException); }
void Analytics::SetUdpException(std::exception_ptr value) { StoreGuarded(Shared().udpException, std::move(value)); }
bool Analytics::UdpDnsResolved() { return Shared().udpDnsResolved.load(); }
void Analytics::SetUdpDnsResolved(bool value) { Shared().udpDnsResolved.store(value); }
Analytics::TimeSpan Analytics::UdpConnectionTime() { return Load(Shared().udpConnectionTime); }
void Analytics::SetUdpConnectionTime(TimeSpan value) { Store(Shared().udpConnectionTime, value); }
Analytics::TimeSpan Analytics::UdpDnsResolveTime() { return Load(Shared().udpDnsResolveTime); }
void Analytics::SetUdpDnsResolveTime(TimeSpan value) { Store(Shared().udpDnsResolveTime, value); }
Analytics::TimeSpan Analytics::UdpSocketConnectTime() { return Load(Shared().udpSocketConnectTime); }
void Analytics::SetUdpSocketConnectTime(TimeSpan value) { Store(Shared().udpSocketConnectTime, value); }
Analytics::TimeSpan Analytics::UdpSendHandshakeTime() { return TimeSpan::zero(); }

}  // namespace Corvel::Brivo
