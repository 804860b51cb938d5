#pragma once
// FirebaseHelper: the game's remote configuration, over the remote-configuration service
// (Corvel::Sdk::RemoteConfig::Shared()). All state is static.
//
// Init builds the configuration map (the built-in defaults overlaid by the values applied at the
// last run, kept in "appconfig.json" in the data folder), races the service's readiness check
// against INITIALIZATION_MIN_TIMEOUT, hands the service the defaults, fetches, and applies the
// fetched values. Initialisation ends once, with one status text (STATUS_*); the callbacks queued
// until then (by Init and StopFetching) run once each, on the main thread, with Fetched().
// StopFetching asks a running initialisation to end soon: a fetch is cut only once
// FETCH_MIN_TIMEOUT has passed since it started; a fetch that completes after the end is logged as
// "FETCHED - LATE" and not applied.
//
// Threads: Init, StopFetching, Reset and the waits (timers on the captured main-thread
// dispatcher's clock) run on the main thread. The fetch's completion, the activation and the
// application of fetched values (which writes the map and "appconfig.json") run on a worker
// thread of the service; a worker that ends initialisation hands the callbacks to the main thread
// and waits until they have run. The map, the flags and the queued callbacks are guarded by one
// lock, so GetConfigValue and the flag getters are safe from any thread; the decision whether a
// completing fetch is in time and the poll's cancellation are taken under that lock, so exactly
// one of them ends initialisation.
//
// Bad outside data never stops the game: an unreadable or corrupt "appconfig.json" is logged, set
// aside as "appconfig.json.bad" and the defaults apply; the cache is written through a temporary
// file and a rename, so an interrupted save leaves the previous one whole.

#include "backend/record/BrivoObject.h"
#include "platform/engine/Ref.h"
#include "platform/runtime/Dispatcher.h"
#include "platform/runtime/Event.h"
#include "platform/sdk/RemoteConfig.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class FirebaseHelper {
public:
    static constexpr int INITIALIZATION_MIN_TIMEOUT = 2000;  // ms
    static constexpr int FETCH_MIN_TIMEOUT = 2000;           // ms
    static constexpr int FETCH_POLL_INTERVAL = 100;          // ms, the poll after FETCH_MIN_TIMEOUT

    static constexpr const char* CONFIG_FILE_NAME = "appconfig.json";
    static constexpr const char* CONFIG_SET_ASIDE_SUFFIX = ".bad";
    static constexpr const char* UPDATABLE_VALUES_KEY = "updatable_values";

    static constexpr const char* STATUS_FETCHED_IN_TIME = "FETCHED - IN TIME";
    static constexpr const char* STATUS_FETCHED_LATE = "FETCHED - LATE";
    static constexpr const char* STATUS_FAILED = "FAILED";
    static constexpr const char* STATUS_DEPENDENCIES_FAILED = "CheckAndFixDependencies Failed";
    static constexpr const char* STATUS_NOT_STARTED = "CANCELLED - Fetching not started";
    static constexpr const char* STATUS_NOT_FINISHED = "CANCELLED - Fetching not finished";

    // A callback taking the fetched flag. Made from any callable (each one its own entry), or with
    // Bind from an object's method: the same object and method are the same callback, queued once,
    // and a callback of an engine object that is gone is skipped.
    class Callback {
    public:
        Callback() = default;
        Callback(std::nullptr_t) {}
        template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Callback> &&
                                                    std::is_invocable_v<F&, bool>>>
        Callback(F fn) : fn_(std::move(fn)) {}

        template <auto Method, class T>
        static Callback Bind(T& object) {
            Callback c([self = &object](bool fetched) { (self->*Method)(fetched); });
            c.owner_ = &object;
            c.method_ = Corvel::MethodId<Method>();
            if constexpr (std::is_base_of_v<Corvel::RefTarget, T>) {
                c.life_ = object.LifeToken();
                c.watchLife_ = true;
            }
            return c;
        }

        explicit operator bool() const { return static_cast<bool>(fn_); }
        // Calls it unless its object is gone.
        void operator()(bool fetched) const {
            if (watchLife_ && life_.expired()) return;
            fn_(fetched);
        }
        bool SameAs(const Callback& other) const {
            return owner_ && owner_ == other.owner_ && method_ == other.method_;
        }

    private:
        std::function<void(bool)> fn_;
        const void* owner_ = nullptr;
        const void* method_ = nullptr;
        std::weak_ptr<const void> life_;
        bool watchLife_ = false;
    };

    FirebaseHelper() = delete;

    // Starts initialisation; `mainThread` is the main thread's dispatcher, captured for the waits
    // and the callbacks. Once initialised, only calls the callback at the next main-thread turn.
    static void Init(const Corvel::BrivoMap& default_values, Callback callback,
                     Corvel::Dispatcher& mainThread = Corvel::Dispatcher::Main());
    static void StopFetching(Callback callback);
    // Also activates and applies a fetch that completes after initialisation ended.
    static void StopFetching(bool activate_fetched_late, Callback callback);

    // Typed reads of the configuration map; instances for bool, int, std::string and
    // std::optional<std::string>. A bool reads numbers as true when not 0, else the words true and
    // false; any other text, an empty one or a missing key gives the default.
    template <class T>
    static T GetConfigValue(std::string_view key, T default_value);

    // Back to the not-initialised state (only when initialised); resetValues drops the map.
    static void Reset(bool resetValues);
    static void SetUserId(const std::string& userId);

    // The service's analytics events, dropped while the service is not available.
    static void LogEvent(const std::string& name, const std::vector<Corvel::Sdk::EventParameter>& parameters);
    static void LogEvent(const std::string& name);
    static void LogEvent(const std::string& name, const std::string& parameterName, int parameterValue);
    static void LogEvent(const std::string& name, const std::string& parameterName, long parameterValue);
    static void LogEvent(const std::string& name, const std::string& parameterName, double parameterValue);
    static void LogEvent(const std::string& name, const std::string& parameterName, const std::string& parameterValue);

    static bool Available();
    static bool Initialized();
    static bool Fetched();
    // A copy of the configuration map (nullptr when there is none).
    static Corvel::BrivoObjectPtr Config();
    // "status", "ceck_dependencies_time", "set_defaults_time", "fetch_time" of the ended
    // initialisation; nullptr until then.
    static Corvel::BrivoObjectPtr FetchStats();
    static bool UpdateByMessageEnabled();
    static void SetUpdateByMessageEnabled(bool enabled);
    // The cache file's full path.
    static std::string GetConfigFilePath();

private:
    static void InitializeFirebase();
    static void OnDependenciesChecked(Corvel::Sdk::DependencyStatus status);
    static void OnInitializationTimeout();
    static void Prepare();
    static void SetDefaults();
    static void OnPrepared();
    static void FetchAsync();
    static void PollFetch();
    static void OnFetchDone(bool completed);
    static void ApplyFetchedValues();
    static void FinishInitialization(const std::string& status);
    static void AddCallback(Callback callback);
    static void QueueCallback(Callback callback);  // with the lock held
    static void InvokeCallbacks();
    static void RunOnNextTurn(Callback callback, const char* logLine);
    static Corvel::BrivoObjectPtr LoadConfig();
    static void SaveConfig();
    static void DoSetUserId(const std::string& userId);
    static void AddFirebaseMessageReceivedListener();
    static void RemoveFirebaseMessageReceivedListener();
    static void OnFirebaseMessageReceived(const Corvel::Sdk::RemoteMessage& message);
};

template <>
bool FirebaseHelper::GetConfigValue<bool>(std::string_view key, bool default_value);
extern template int FirebaseHelper::GetConfigValue<int>(std::string_view, int);
extern template std::string FirebaseHelper::GetConfigValue<std::string>(std::string_view, std::string);
extern template std::optional<std::string> FirebaseHelper::GetConfigValue<std::optional<std::string>>(
    std::string_view, std::optional<std::string>);
