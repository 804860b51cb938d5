#pragma once
// Analytics: the backend client's one door to the game's analytics.
//
// - Every event goes to the tracker as "Brivo Event", with the client's event name in
//   "event_type" and the library version in "brivo_package_version"; "ping_time" (ms) when a ping
//   time is known and "server_reaction" (ms) while a connected client reports one. The caller's
//   map is changed in place.
// - Errors go to the tracker unchanged. A server error code is reported as "ErrorCode not ok"
//   unless the tracker declines it; its "data" is the answer's JSON text with the values of
//   "ckey", "auth", "authInt" and "password" masked.
// - Until a tracker is set and initialised (and while IsEnabled is off) every report is dropped.
// - A user id set early waits and reaches the tracker at the first moment it is ready (by
//   SetTracker, SetUserId or any report), followed by the user property "debugID".
// - The connection metrics are values that the transports record and the connection events read.
//
// Threads: reports come from any thread. The tracker's TrackEvent and TrackError run on the main
// thread captured by SetTracker: inline there, otherwise the reporting thread waits until the main
// thread has run the call (a shut-down main queue drops it). IsInitialized, CheckErrorCodeTracking,
// SetUserId and SetUserProperty run on the reporting thread; the waiting user id is handed over
// under a lock, so an id set during a hand-over is not lost. Every metric is safe to write and read
// from any thread.

#include "backend/record/BrivoObject.h"
#include "backend/transport/IAnalyticsTracker.h"
#include "platform/runtime/Dispatcher.h"

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Corvel::Brivo {

class Analytics {
public:
    using TimeSpan = std::chrono::nanoseconds;

    static constexpr const char* BRIVO_EVENT_NAME = "Brivo Event";
    static constexpr const char* ERROR_CODE_NOT_OK_EVENT = "ErrorCode not ok";
    static constexpr const char* SOCKET_START_CONNECTION_EVENT = "Socket Start Connection";

    // Master switch (on); nothing in the client turns it off.
    static bool IsEnabled();
    static void SetIsEnabled(bool enabled);

    // Stores the tracker (null removes it) and captures `mainThread` for the tracker's event calls.
    // A user id waiting is handed over when the tracker is ready.
    static void SetTracker(std::shared_ptr<IAnalyticsTracker> tracker, Dispatcher& mainThread = Dispatcher::Main());
    // True when a tracker is set, initialised and IsEnabled is on; hands over a waiting user id.
    static bool CheckReady();
    static void SetUserId(const std::string& uid);

    static void TrackEvent(const std::string& name, BrivoObjectPtr properties = nullptr);
    static void TrackError(const std::string& name, std::exception_ptr error, BrivoObjectPtr properties = nullptr);
    static void TrackErrorCodeNotOk(const std::string& messageType, const std::string& errorCode,
                                    const BrivoObjectPtr& data);
    static void TrackSocketStartConnection(const std::string& socketName);

    // Runs the action on the captured main thread and returns when it has run (inline when there is
    // none captured yet). False when the main queue is shut down and it did not run.
    static bool InvokeInMainThread(const std::function<void()>& action);

    // Where "server_reaction" comes from: the communicator installs a source that gives its
    // client's reaction time while an instance exists and its client is connected, and nothing
    // otherwise. No source: no "server_reaction".
    using ServerReactionSource = std::function<std::optional<TimeSpan>()>;
    static void SetServerReactionSource(ServerReactionSource source);

    // A time span in milliseconds, as the reports carry it.
    static double ToMilliseconds(TimeSpan span) { return std::chrono::duration<double, std::milli>(span).count(); }

    // ---- connection metrics ----
    static TimeSpan PingTime();
    static void SetPingTime(TimeSpan value);
    static TimeSpan ConnectionEstablishmentTime();
    static void SetConnectionEstablishmentTime(TimeSpan value);
    static TimeSpan WebSocketTcpClientConnectionTime();
    static void SetWebSocketTcpClientConnectionTime(TimeSpan value);
    static TimeSpan WebSocketSslAuthenticateTime();
    static void SetWebSocketSslAuthenticateTime(TimeSpan value);
    static TimeSpan WebSocketHandshakeTime();
    static void SetWebSocketHandshakeTime(TimeSpan value);
    static std::optional<std::string> WebSocketDisconnectReason();  // none while open
    static void SetWebSocketDisconnectReason(std::optional<std::string> value);
    static std::optional<std::string> ConnectionUrl();
    static void SetConnectionUrl(std::optional<std::string> value);
    static std::exception_ptr UdpException();
    static void SetUdpException(std::exception_ptr value);
    static bool UdpDnsResolved();
    static void SetUdpDnsResolved(bool value);
    static TimeSpan UdpConnectionTime();
    static void SetUdpConnectionTime(TimeSpan value);
    static TimeSpan UdpDnsResolveTime();
    static void SetUdpDnsResolveTime(TimeSpan value);
    static TimeSpan UdpSocketConnectTime();
    static void SetUdpSocketConnectTime(TimeSpan value);
    // Nothing records the UDP handshake phase; always zero.
    static TimeSpan UdpSendHandshakeTime();
};

}  // namespace Corvel::Brivo
