#pragma once
// RemoteConfig: the remote-configuration service as the game sees it. Besides the configuration
// values it carries the service's own analytics (user id, user properties, events) and a
// push-message channel whose data messages can mark the configuration stale.
//
// Contract:
// - Calls are made on the main thread; reads (Keys, GetValue, LastFetchStatus) are safe from any
//   thread, because the game reads fetched values on the thread that handled the fetch.
// - Asynchronous operations never call back before they return. Their completions may come on
//   any thread; Fetch's and Activate's always come on a worker thread of the service, never on the
//   main thread. Each completion is called exactly once.
// - Values are texts: numbers and booleans as the service writes them ("14400", "true"); a key
//   the service does not know reads as "". Keys() lists the default keys and the fetched ones,
//   each once, sorted by name.
// - Activate makes the values of the last successful fetch the ones GetValue reads; until then
//   defaults (and earlier activated values) stay.
// - MessageReceived is raised on a worker thread of the service.
// Shared()/SetShared are safe from any thread. Until SetShared installs one, Shared() is the
// program's stand-in, which answers from a local JSON file (FileRemoteConfig.h).

#include "platform/runtime/Event.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Corvel::Sdk {

// Outcome of the readiness check.
enum class DependencyStatus { Available, UnavailableDisabled, UnavailableInvalid, UnavailableMissing, UnavailableOther };
std::string DependencyStatusName(DependencyStatus status);

enum class LastFetchStatus { Success, Failure, Pending };

// One parameter of an analytics event.
struct EventParameter {
    std::string name;
    std::variant<std::int64_t, double, std::string> value;
};

// A push message: its sender and its data pairs, in the order they came.
struct RemoteMessage {
    std::string from;
    std::vector<std::pair<std::string, std::string>> data;
    // "RemoteMessage(from, [key=value, ...])".
    std::string Text() const;
};

class RemoteConfig {
public:
    using CheckDone = std::function<void(DependencyStatus)>;
    using Done = std::function<void()>;
    // completed: false when the task itself faulted or was cancelled (no fetch status then).
    using TaskDone = std::function<void(bool completed)>;

    virtual ~RemoteConfig() = default;

    virtual void CheckAndFixDependencies(CheckDone done) = 0;
    virtual void SetDefaults(const std::map<std::string, std::string>& defaults, Done done) = 0;
    // cacheExpiration zero: always ask the server.
    virtual void Fetch(std::chrono::milliseconds cacheExpiration, TaskDone done) = 0;
    virtual LastFetchStatus GetLastFetchStatus() const = 0;
    virtual void Activate(TaskDone done) = 0;
    virtual std::vector<std::string> Keys() const = 0;
    virtual std::string GetValue(const std::string& key) const = 0;

    virtual void SetUserId(const std::string& userId) = 0;
    virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
    virtual void LogEvent(const std::string& name, const std::vector<EventParameter>& parameters) = 0;

    Event<const RemoteMessage&> MessageReceived;

    static std::shared_ptr<RemoteConfig> Shared();
    // nullptr puts the program's stand-in back.
    static void SetShared(std::shared_ptr<RemoteConfig> service);
};

// The text forms of recorded and logged values: defaults as {key: "value", ...} sorted by key,
// event parameters as [name=value, ...] (texts quoted).
namespace RemoteConfigText {
std::string Defaults(const std::map<std::string, std::string>& defaults);
std::string Parameters(const std::vector<EventParameter>& parameters);
}  // namespace RemoteConfigText

}  // namespace Corvel::Sdk
