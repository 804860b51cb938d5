/*
 * Drives the remote configuration as a chain of short steps, most of them on the main thread. Init
 * starts the readiness race or, when the service is already available, goes straight to Prepare;
 * then follow SetDefaults, OnPrepared, FetchAsync and OnFetchDone, while PollFetch watches for a
 * cancellation. Each path that ends initialisation goes through ClaimInitialization, which lets
 * one of them win, and then through InvokeCallbacks. The steps share one State behind a
 * non-recursive mutex, so helpers that lock it, such as Now, MainThread and Fetched, must be
 * called with the lock released.
 */
#include "game/app/FirebaseHelper.h"

#include "backend/record/ExceptionText.h"
#include "backend/record/InvariantNumber.h"
#include "platform/engine/DataFolder.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/EngineLog.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <regex>

using Corvel::BrivoMap;
using Corvel::BrivoObject;
using Corvel::BrivoObjectPtr;
using Corvel::BrivoValue;
using Corvel::Clock;
using Corvel::Dispatcher;
using Corvel::EngineLog;
using Corvel::InvariantNumber;
namespace Sdk = Corvel::Sdk;

namespace {

struct State {
    std::mutex mutex;  // guards everything below
    // Set once the dependency check succeeds and kept by Reset, so a later Init skips the
    // readiness race.
    bool available = false;
    bool initialized = false;
    // True only after fetched values have been put into the map; a fetch that completes without
    // being applied leaves it false.
    bool fetched = false;
    bool activateFetchedLate = false;
    // Set while a completed fetch is being handled; it keeps PollFetch from cancelling that fetch
    // during its activation.
    bool fetchingFinished = false;
    bool cancelFetching = false;
    // Decides how much ApplyFetchedValues copies: every key while false, only the updatable ones
    // once true.
    bool fetchedValuesApplied = false;
    bool updateByMessageEnabled = false;
    BrivoObjectPtr config;
    std::vector<FirebaseHelper::Callback> callbacks;
    // Start of the step being timed: first the dependency check, then the fetch, which restarts
    // it. OnFetchDone clears it.
    std::optional<Clock::TimePoint> fetchingStopwatch;
    double checkDependenciesSeconds = 0;
    double setDefaultsSeconds = 0;
    double fetchSeconds = 0;
    BrivoObjectPtr fetchStats;
    std::string userId;
    Dispatcher* mainThread = nullptr;

    // Main-thread steps of the preparation.
    bool raceDecided = false;
    // Like raceDecided, read and written without the lock, so the steps that use it must stay on
    // the main thread.
    Clock::TimePoint preparationStart{};
};

// A function-local static is built at first use and its construction is thread-safe, so a call
// made during static initialisation of other code also finds it ready.
State& S() {
    static State state;
    return state;
}

// The dispatcher captured by Init, or the process-wide one before that.
Dispatcher& MainThread() {
    // Takes the lock itself: calling this, or anything that uses it, with the mutex held would
    // lock a non-recursive mutex twice.
    std::lock_guard lock(S().mutex);
    return S().mainThread ? *S().mainThread : Dispatcher::Main();
}

// Uses the dispatcher's own clock where it has one, so measured times and the PostAfter timers
// follow the same time. It locks through MainThread, which is why callers read the time before
// they take the lock.
Clock::TimePoint Now() {
    auto clock = MainThread().GetClock();
    return clock ? clock->Now() : Clock::Default()->Now();
}

double SecondsSince(Clock::TimePoint start) { return std::chrono::duration<double>(Now() - start).count(); }

std::shared_ptr<Sdk::RemoteConfig> Service() { return Sdk::RemoteConfig::Shared(); }

void Log(const std::string& line) { EngineLog::Log("[FirebaseHelper] " + line); }

// The address of the static serves as the listener's identity for adding and removing; its value
// is not used.
const void* MessageListenerTag() {
    static const char tag = 0;
    return &tag;
}

// The service's defaults: every value as text (texts as they are, other values in their JSON
// form); a null default means "none" and is not handed over.
std::map<std::string, std::string> DefaultsForService(const BrivoMap& config) {
    std::map<std::string, std::string> out;
    for (const auto& [key, value] : config) {
        if (value.IsNull()) continue;
        if (const std::string* text = value.AsString()) out[key] = *text;
        else out[key] = BrivoObject::ConvertToJSONString(value);
    }
    return out;
}

// Every maximal run of word characters is a key ("a, b c" names a, b and c).
std::vector<std::string> UpdatableKeys(const std::string& text) {
    // Compiled once and reused. A word is made of letters, digits and underscores, so any other
    // character splits a key: "ad.rate" gives "ad" and "rate".
    static const std::regex word("\\w+");
    std::vector<std::string> keys;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it)
        keys.push_back(it->str());
    return keys;
}

// Takes initialisation's end under the lock; false when it had already ended.
bool ClaimInitialization(State& s, const std::string& status) {
    // The caller must hold the lock, since the test and the set have to be one step. The caller
    // that gets true logs the end; a later one gets false and leaves the status and the stats as
    // they are.
    if (s.initialized) return false;
    s.initialized = true;
    // The times are copied at this moment, so a fetch that completes after the end does not change
    // the stats. An end before any fetch reports the fetch time still held in the state, 0 on a
    // first run.
    s.fetchStats = BrivoObject::Create({{"status", status},
                                        {"ceck_dependencies_time", s.checkDependenciesSeconds},
                                        {"set_defaults_time", s.setDefaultsSeconds},
                                        {"fetch_time", s.fetchSeconds}});
    return true;
}

// Holds the result of an asynchronous service call for a worker that waits for it; a completion
// the service drops without calling counts as not completed.
class Completion {
public:
    Completion() : future_(promise_.get_future()) {}
    ~Completion() {
        // Without this the promise would break and the waiting get() would throw instead of
        // returning false.
        if (!set_) promise_.set_value(false);
    }
    void Set(bool completed) {
        // A second set_value on a promise throws, so only the first result counts.
        if (set_) return;
        set_ = true;
        promise_.set_value(completed);
    }
    std::future<bool> TakeFuture() { return std::move(future_); }

private:
    // Must stay declared before future_: members are initialised in declaration order, and the
    // constructor takes the future from this promise.
    std::promise<bool> promise_;
    std::future<bool> future_;
    bool set_ = false;
};

}  // namespace

// ---- start-up

void FirebaseHelper::Init(const BrivoMap& default_values, Callback callback, Dispatcher& mainThread) {
    State& s = S();
    bool initialized;
    {
        std::lock_guard lock(s.mutex);
        initialized = s.initialized;
        if (!initialized) {
            s.mainThread = &mainThread;
            // Drops a cancellation asked for before this start, so that it cannot cut the new
            // fetch. Callbacks already queued stay and run at the end of this initialisation.
            s.cancelFetching = false;
            s.fetchStats = nullptr;
        }
    }
    if (initialized) {
        RunOnNextTurn(std::move(callback), "Init - Already initialized. Invoke callback");
        return;
    }

    // Built without the lock because LoadConfig reads a file. Cached values are laid over the
    // defaults key by key: with defaults a=1, b=2 and a cached b=5, the map holds a=1, b=5.
    auto config = BrivoObject::CopyOf(default_values);
    if (auto cached = LoadConfig())
        for (const auto& [key, value] : *cached) config->Set(key, value);
    {
        std::lock_guard lock(s.mutex);
        s.config = std::move(config);
    }
    // Queued before any step that can end initialisation, so the end finds the callback.
    AddCallback(std::move(callback));

    s.preparationStart = Now();
    if (!Available()) {
        // Opens the race: whichever of OnDependenciesChecked and OnInitializationTimeout comes
        // first sets the flag, and the other then does not continue the preparation.
        s.raceDecided = false;
        InitializeFirebase();
        MainThread().PostAfter(Clock::Duration(INITIALIZATION_MIN_TIMEOUT), [] { OnInitializationTimeout(); });
        return;
    }
    Prepare();
}

void FirebaseHelper::InitializeFirebase() {
    if (Available()) return;
    Log("CheckAndFixDependenciesAsync - start");
    const auto now = Now();
    {
        std::lock_guard lock(S().mutex);
        S().fetchingStopwatch = now;
    }
    // The answer may come on any thread; it is handled on the main thread.
    Dispatcher* mainThread = &MainThread();
    Service()->CheckAndFixDependencies([mainThread](Sdk::DependencyStatus status) {
        mainThread->Post([status] { OnDependenciesChecked(status); });
    });
}

void FirebaseHelper::OnDependenciesChecked(Sdk::DependencyStatus status) {
    State& s = S();
    const auto now = Now();
    {
        std::lock_guard lock(s.mutex);
        if (s.fetchingStopwatch) s.checkDependenciesSeconds = std::chrono::duration<double>(now - *s.fetchingStopwatch).count();
    }
    if (status != Sdk::DependencyStatus::Available) {
        EngineLog::Error("[FirebaseHelper] Could not resolve all dependencies: " + Sdk::DependencyStatusName(status));
        // Ends initialisation, but Prepare below still runs if the race is open; with the service
        // unavailable it skips the user id and the defaults and goes on to the fetch, whose result
        // then counts as late.
        FinishInitialization(STATUS_DEPENDENCIES_FAILED);
    } else {
        Log("CheckAndFixDependenciesAsync - done");
        bool listen;
        {
            std::lock_guard lock(s.mutex);
            s.available = true;
            listen = s.updateByMessageEnabled;
        }
        if (listen) AddFirebaseMessageReceivedListener();
    }
    // The check ended within the race: preparation goes on (also after a failed check).
    if (!s.raceDecided) {
        // With an answer after 2500 ms the timeout has already decided the race at 2000 ms, so the
        // answer only marks the service available and starts no fetch.
        s.raceDecided = true;
        Prepare();
    }
}

void FirebaseHelper::OnInitializationTimeout() {
    State& s = S();
    // The timer is not cancelled when the check answers first; it still fires and stops here.
    if (s.raceDecided) return;
    s.raceDecided = true;
    Log("Initialization timeout - cancelling");
    FinishInitialization(STATUS_NOT_STARTED);
}

void FirebaseHelper::Prepare() {
    if (!Available()) {
        OnPrepared();
        return;
    }
    std::string userId;
    {
        std::lock_guard lock(S().mutex);
        userId = S().userId;
    }
    // Hands over an id that SetUserId stored while the service was not yet available.
    if (!userId.empty()) DoSetUserId(userId);
    SetDefaults();
}

void FirebaseHelper::SetDefaults() {
    Log("SetDefaultsAsync - start");
    std::map<std::string, std::string> defaults;
    {
        std::lock_guard lock(S().mutex);
        // The defaults are copied under the lock and handed to the service after it is released.
        if (S().config) defaults = DefaultsForService(*S().config);
    }
    const auto start = Now();
    Dispatcher* mainThread = &MainThread();
    Service()->SetDefaults(defaults, [mainThread, start] {
        // Brings the chain back to the main thread, because OnPrepared reads preparationStart
        // without the lock.
        mainThread->Post([start] {
            const double seconds = SecondsSince(start);
            {
                std::lock_guard lock(S().mutex);
                S().setDefaultsSeconds = seconds;
            }
            Log("SetDefaultsAsync - done");
            OnPrepared();
        });
    });
}

void FirebaseHelper::OnPrepared() {
    State& s = S();
    const double preparationMs = SecondsSince(s.preparationStart) * 1000.0;
    bool cancel;
    {
        std::lock_guard lock(s.mutex);
        cancel = s.cancelFetching;
    }
    // A cancellation ends things here only once the minimum time is used up. If StopFetching came
    // at 500 ms and the defaults are set at 2300 ms, initialisation ends now; if they are set at
    // 1500 ms, the fetch gets its own minimum and PollFetch can cut it from 3500 ms on.
    if (cancel && preparationMs >= INITIALIZATION_MIN_TIMEOUT) FinishInitialization(STATUS_NOT_STARTED);
    // The fetch starts in any case; after an end above its result only counts as late.
    FetchAsync();
}

// ---- fetch

void FirebaseHelper::FetchAsync() {
    Log("FetchConfig");
    const auto now = Now();
    {
        std::lock_guard lock(S().mutex);
        S().fetchingStopwatch = now;
        // Cleared for the new fetch; a value left from an earlier one would stop PollFetch from
        // ever cancelling this one.
        S().fetchingFinished = false;
    }
    // OnFetchDone is not posted to the main thread, since it blocks until the activation has
    // finished.
    Service()->Fetch(std::chrono::milliseconds(0), [](bool completed) { OnFetchDone(completed); });
    MainThread().PostAfter(Clock::Duration(FETCH_MIN_TIMEOUT), [] { PollFetch(); });
}

void FirebaseHelper::PollFetch() {
    State& s = S();
    bool claimed = false;
    {
        std::lock_guard lock(s.mutex);
        // Ends the polling once any path has finished initialisation; otherwise each poll posts
        // the next one.
        if (s.initialized) return;
        // A fetch whose completion is being handled is never cancelled: its own status ends it.
        if (s.cancelFetching && !s.fetchingFinished) claimed = ClaimInitialization(s, STATUS_NOT_FINISHED);
    }
    if (claimed) {
        Log(std::string("FinishInitialization - ") + STATUS_NOT_FINISHED);
        // Called after the lock is released, since the callbacks are given Fetched(), which locks.
        // For a fetch started at 0 ms and StopFetching at 2050 ms, the poll at 2100 ms gets here.
        InvokeCallbacks();
        return;
    }
    MainThread().PostAfter(Clock::Duration(FETCH_POLL_INTERVAL), [] { PollFetch(); });
}

void FirebaseHelper::OnFetchDone(bool completed) {
    State& s = S();
    const auto now = Now();
    double check, defaults, fetch;
    {
        std::lock_guard lock(s.mutex);
        if (s.fetchingStopwatch) {
            s.fetchSeconds = std::chrono::duration<double>(now - *s.fetchingStopwatch).count();
            s.fetchingStopwatch.reset();
        }
        check = s.checkDependenciesSeconds;
        defaults = s.setDefaultsSeconds;
        fetch = s.fetchSeconds;
    }
    Log("OnFetchDone " + InvariantNumber::FormatDouble(check) + " + " + InvariantNumber::FormatDouble(defaults) +
        " + " + InvariantNumber::FormatDouble(fetch));

    // Stays in force both when the fetch did not complete and when it completed without success.
    std::string status = STATUS_FAILED;
    if (!completed) {
        Log("Fetching task failed");
    } else {
        const bool success = Service()->GetLastFetchStatus() == Sdk::LastFetchStatus::Success;
        bool apply;
        {
            std::lock_guard lock(s.mutex);
            s.fetchingFinished = true;
            // Timeliness is decided in the same locked step that sets fetchingFinished. PollFetch
            // either claimed the end before this, which makes the fetch late, or can no longer
            // claim it.
            if (success) status = s.initialized ? STATUS_FETCHED_LATE : STATUS_FETCHED_IN_TIME;
            // A late fetch is applied only if the StopFetching overload with the flag asked for
            // it.
            apply = success && (!s.initialized || s.activateFetchedLate);
        }
        Log("Fetching task completed - status: " + status);
        if (apply) {
            auto completion = std::make_shared<Completion>();
            auto activated = completion->TakeFuture();
            Service()->Activate([completion](bool done) { completion->Set(done); });
            // Gives up this function's own reference. If the service then drops the handler
            // uncalled, the last reference goes with it and the destructor delivers false; keeping
            // it here would make get() wait forever.
            completion.reset();
            if (!activated.get()) Log("Activation did not complete");
            ApplyFetchedValues();
            std::lock_guard lock(s.mutex);
            // Set before FinishInitialization, so that the callbacks receive true. The lock ends
            // with this block, as FinishInitialization takes it again.
            s.fetched = true;
        }
    }
    FinishInitialization(status);
}

void FirebaseHelper::ApplyFetchedValues() {
    auto service = Service();
    State& s = S();
    {
        std::lock_guard lock(s.mutex);
        if (!s.config) s.config = BrivoObject::Create();
        if (!s.fetchedValuesApplied) {
            // The first application takes every key the service has and overwrites defaults and
            // cached values of the same name.
            for (const auto& key : service->Keys()) s.config->Set(key, service->GetValue(key));
            s.fetchedValuesApplied = true;
        } else {
            // Later applications change only the keys named in the freshly fetched list, so other
            // values stay constant while the game runs.
            for (const auto& key : UpdatableKeys(service->GetValue(UPDATABLE_VALUES_KEY)))
                s.config->Set(key, service->GetValue(key));
        }
    }
    // Called outside the block above because SaveConfig locks the mutex itself.
    SaveConfig();
}

// ---- the end of initialisation and the callbacks

void FirebaseHelper::FinishInitialization(const std::string& status) {
    bool claimed;
    {
        std::lock_guard lock(S().mutex);
        claimed = ClaimInitialization(S(), status);
    }
    if (claimed) Log("FinishInitialization - " + status);
    // Runs even when another path claimed the end. The queue is emptied under the lock, so a
    // callback cannot run twice, and an empty queue makes this a no-op.
    InvokeCallbacks();
}

void FirebaseHelper::AddCallback(Callback callback) {
    std::lock_guard lock(S().mutex);
    QueueCallback(std::move(callback));
}

void FirebaseHelper::QueueCallback(Callback callback) {
    // An empty callback must not get into the queue: calling it would throw from its empty
    // std::function.
    if (!callback) return;
    for (const auto& queued : S().callbacks)
        if (queued.SameAs(callback)) return;
    S().callbacks.push_back(std::move(callback));
}

void FirebaseHelper::InvokeCallbacks() {
    State& s = S();
    std::vector<Callback> callbacks;
    Dispatcher* mainThread;
    {
        std::lock_guard lock(s.mutex);
        mainThread = s.mainThread;
        // Before the first Init there is no captured dispatcher, and the callbacks stay queued for
        // the initialisation to come.
        if (!mainThread || s.callbacks.empty()) return;
        // Taking the whole list out under the lock means each callback is run by one caller, and a
        // callback that queues another does not alter the list being walked.
        callbacks.swap(s.callbacks);
    }
    Log("FinishInitialization - Invoke callbacks " + std::to_string(callbacks.size()));
    const bool ran = mainThread->RunSync([&callbacks] {
        for (const auto& callback : callbacks) {
            // Caught one by one, so a callback that throws does not keep the rest from running.
            try {
                callback(Fetched());
            } catch (...) {
                EngineLog::Error("[FirebaseHelper] Exception in callback: " +
                                 Corvel::ExceptionText(std::current_exception(), "unknown error") + " " +
                                 "(in FirebaseHelper::InvokeCallbacks)");
            }
        }
    });
    if (!ran) EngineLog::Warning("[FirebaseHelper] main thread gone; callbacks dropped");
}

void FirebaseHelper::RunOnNextTurn(Callback callback, const char* logLine) {
    if (!callback) return;
    // The task owns the callback and a copy of the log line, so neither depends on the caller's
    // frame.
    MainThread().Post([callback = std::move(callback), line = std::string(logLine)] {
        Log(line);
        callback(Fetched());
    });
}

void FirebaseHelper::StopFetching(Callback callback) {
    Log("StopFetching");
    {
        // Queued under the same lock that a worker ending initialisation takes, so the callback
        // is either queued before the end (and run by it) or run at the next turn.
        std::lock_guard lock(S().mutex);
        if (!S().initialized) {
            QueueCallback(std::move(callback));
            // Only a request: OnPrepared or PollFetch acts on it once the minimum times have
            // passed, unless the fetch completes first.
            S().cancelFetching = true;
            return;
        }
    }
    RunOnNextTurn(std::move(callback), "StopFetching - Already initialized. Invoke callback");
}

void FirebaseHelper::StopFetching(bool activate_fetched_late, Callback callback) {
    {
        std::lock_guard lock(S().mutex);
        // Stored before the stop request, and also when initialisation has already ended, so a
        // fetch still under way sees the choice in OnFetchDone.
        S().activateFetchedLate = activate_fetched_late;
    }
    StopFetching(std::move(callback));
}

// ---- typed reads

namespace {

template <class T>
T ReadValue(std::string_view key, T defaultValue) {
    std::lock_guard lock(S().mutex);
    if (!S().config) return defaultValue;
    // The value is read and returned by value under the lock, so the caller holds nothing that a
    // later apply could change.
    return S().config->SafeGetValue<T>(key, std::move(defaultValue));
}

}  // namespace

// Defined here rather than in the header because it needs State. Only the types instantiated below
// can be used elsewhere; a new one needs a line there and an extern declaration in the header.
template <class T>
T FirebaseHelper::GetConfigValue(std::string_view key, T default_value) {
    return ReadValue<T>(key, std::move(default_value));
}

template <>
bool FirebaseHelper::GetConfigValue<bool>(std::string_view key, bool default_value) {
    std::string text;
    {
        std::lock_guard lock(S().mutex);
        if (!S().config || !S().config->ContainsKey(key)) return default_value;
        // Read as text because fetched values and defaults may be of different kinds; the parsing
        // below needs no lock.
        text = S().config->SafeGetString(key, "");
    }
    if (text.empty()) return default_value;
    // "1" gives true and "0" false. "3000000000" is outside the 32-bit range and falls to the next
    // test, where it is still true; "0.0" is decided there as false.
    if (auto number = InvariantNumber::ParseInteger(text); number && *number >= INT32_MIN && *number <= INT32_MAX)
        return *number != 0;
    if (auto number = InvariantNumber::ParseDouble(text)) return *number != 0;
    // Neither a number nor a boolean word: the default.
    return InvariantNumber::ParseBool(text).value_or(default_value);
}

template int FirebaseHelper::GetConfigValue<int>(std::string_view, int);
template std::string FirebaseHelper::GetConfigValue<std::string>(std::string_view, std::string);
template std::optional<std::string> FirebaseHelper::GetConfigValue<std::optional<std::string>>(
    std::string_view, std::optional<std::string>);

// ---- the cache file

std::string FirebaseHelper::GetConfigFilePath() {
    return (Corvel::DataFolder::Current()->Root() / CONFIG_FILE_NAME).string();
}

// Returns null for whatever cannot be used, and Init then works with the built-in defaults alone.
// A missing file, as on a first run, is not logged.
BrivoObjectPtr FirebaseHelper::LoadConfig() {
    auto folder = Corvel::DataFolder::Current();
    auto file = folder->Read(CONFIG_FILE_NAME);
    if (file.status == Corvel::FileStatus::NotFound) return nullptr;

    std::string problem;
    BrivoObjectPtr config;
    if (file.status != Corvel::FileStatus::Ok) {
        problem = "failed to read: " + file.error;
    } else if (file.bytes.empty()) {
        // An empty file is left in place and not treated as damage.
        Log("LoadConfig - failed to load or file is empty");
        return nullptr;
    } else {
        const std::string text(file.bytes.begin(), file.bytes.end());
        try {
            config = BrivoObject::FromStandardJSONString(text);
            // The file is always one object; any other value is damage, not an entry "data".
            const auto first = text.find_first_not_of(" \t\r\n");
            // Looks at the first character after any blanks, so "[1, 2]" is refused even if the
            // parser accepted it.
            if (first == std::string::npos || text[first] != '{') {
                config = nullptr;
                problem = "failed to parse: not a JSON object";
            }
        } catch (const std::exception& e) {
            problem = std::string("failed to parse: ") + e.what();
        }
    }
    if (!problem.empty()) {
        EngineLog::Error("[FirebaseHelper] LoadConfig - " + problem);
        // Set aside, so that the next save starts a sound file and the damaged one can be looked at.
        const auto path = folder->Root() / CONFIG_FILE_NAME;
        auto aside = path;
        // Appends to the file name without a separator, giving "appconfig.json.bad" in the same
        // folder. An older file of that name is replaced by the rename.
        aside += CONFIG_SET_ASIDE_SUFFIX;
        std::error_code ec;
        // The error_code form does not throw for a file system error, so a failed rename is only
        // logged and start-up goes on.
        std::filesystem::rename(path, aside, ec);
        if (ec) EngineLog::Error("[FirebaseHelper] LoadConfig - cannot set the file aside: " + ec.message());
        return nullptr;
    }
    Log("LoadConfig - done");
    return config;
}

void FirebaseHelper::SaveConfig() {
    Log("SaveConfig");
    std::string text;
    {
        std::lock_guard lock(S().mutex);
        // After Reset(true) there is no map, and the file on disk keeps its last content.
        if (!S().config) return;
        // Turned into text under the lock but written after it, so readers of the map do not wait
        // for the disk.
        text = S().config->ToStandardJSONString();
    }
    // Through a temporary file and a rename (DataFolder), so a failed save keeps the last one.
    Corvel::DataFolder::Current()->WriteText(CONFIG_FILE_NAME, text);
}

// ---- analytics of the service

void FirebaseHelper::SetUserId(const std::string& userId) {
    bool available;
    {
        std::lock_guard lock(S().mutex);
        // The id is stored and availability read in one locked step: an id that finds the service
        // unavailable is already in place when Prepare later looks for it.
        S().userId = userId;
        available = S().available;
    }
    if (available) DoSetUserId(userId);
}

void FirebaseHelper::DoSetUserId(const std::string& userId) {
    auto service = Service();
    service->SetUserId(userId);
    service->SetUserProperty("brivo_user_id", userId);
}

void FirebaseHelper::LogEvent(const std::string& name, const std::vector<Sdk::EventParameter>& parameters) {
    if (Available()) Service()->LogEvent(name, parameters);
}

void FirebaseHelper::LogEvent(const std::string& name) { LogEvent(name, std::vector<Sdk::EventParameter>{}); }

void FirebaseHelper::LogEvent(const std::string& name, const std::string& parameterName, int parameterValue) {
    // Both integer overloads widen to 64 bits, so the service gets one integer type.
    LogEvent(name, {{parameterName, static_cast<std::int64_t>(parameterValue)}});
}

void FirebaseHelper::LogEvent(const std::string& name, const std::string& parameterName, long parameterValue) {
    LogEvent(name, {{parameterName, static_cast<std::int64_t>(parameterValue)}});
}

void FirebaseHelper::LogEvent(const std::string& name, const std::string& parameterName, double parameterValue) {
    LogEvent(name, {{parameterName, parameterValue}});
}

void FirebaseHelper::LogEvent(const std::string& name, const std::string& parameterName,
                              const std::string& parameterValue) {
    LogEvent(name, {{parameterName, parameterValue}});
}

// ---- flags

bool FirebaseHelper::Available() {
    std::lock_guard lock(S().mutex);
    return S().available;
}

bool FirebaseHelper::Initialized() {
    std::lock_guard lock(S().mutex);
    return S().initialized;
}

bool FirebaseHelper::Fetched() {
    std::lock_guard lock(S().mutex);
    return S().fetched;
}

BrivoObjectPtr FirebaseHelper::Config() {
    std::lock_guard lock(S().mutex);
    // A copy, so the caller can read or change it without the lock and without affecting the live
    // map.
    return S().config ? BrivoObject::CopyOf(*S().config) : nullptr;
}

BrivoObjectPtr FirebaseHelper::FetchStats() {
    std::lock_guard lock(S().mutex);
    return S().fetchStats;
}

void FirebaseHelper::Reset(bool resetValues) {
    std::lock_guard lock(S().mutex);
    State& s = S();
    // A running initialisation is left untouched. After one has ended, availability, the user id,
    // the message setting and queued callbacks are kept.
    if (!s.initialized) return;
    s.initialized = false;
    s.fetched = false;
    s.activateFetchedLate = false;
    s.cancelFetching = false;
    s.fetchedValuesApplied = false;
    // Without a map, GetConfigValue returns the caller's defaults until Init or an applied fetch
    // builds a new one.
    if (resetValues) s.config = nullptr;
}

// ---- push messages

bool FirebaseHelper::UpdateByMessageEnabled() {
    std::lock_guard lock(S().mutex);
    return S().updateByMessageEnabled;
}

void FirebaseHelper::SetUpdateByMessageEnabled(bool enabled) {
    {
        std::lock_guard lock(S().mutex);
        if (S().updateByMessageEnabled == enabled) return;
        S().updateByMessageEnabled = enabled;
    }
    // Outside the lock, because the failure path of adding the listener locks to switch the
    // setting off again.
    if (enabled) AddFirebaseMessageReceivedListener();
    else RemoveFirebaseMessageReceivedListener();
}

void FirebaseHelper::AddFirebaseMessageReceivedListener() {
    try {
        auto service = Service();
        // Both the setter and a successful dependency check get here; removing first keeps a
        // single registration, so one message is not handled twice.
        service->MessageReceived.RemoveOwner(MessageListenerTag());
        service->MessageReceived.Add(Corvel::Event<const Sdk::RemoteMessage&>::Make(
            MessageListenerTag(), MessageListenerTag(),
            [](const Sdk::RemoteMessage& message) { OnFirebaseMessageReceived(message); }));
    } catch (const std::exception& e) {
        EngineLog::Error(std::string("[FirebaseHelper] cannot listen to messages: ") + e.what());
        std::lock_guard lock(S().mutex);
        S().updateByMessageEnabled = false;
    }
}

void FirebaseHelper::RemoveFirebaseMessageReceivedListener() {
    Service()->MessageReceived.RemoveOwner(MessageListenerTag());
}

void FirebaseHelper::OnFirebaseMessageReceived(const Sdk::RemoteMessage& message) {
    Log("OnFirebaseMessageReceived " + message.Text());
    // While initialisation is running a fetch is already due or under way, so messages are ignored
    // until it ends.
    if (!Initialized() || message.data.empty()) return;
    Log("OnFirebaseMessageReceived - reading data");
    for (const auto& [key, value] : message.data) {
        Log("OnFirebaseMessageReceived - data item: " + key + " = " + value);
        if (key != "CONFIG_STATE") continue;
        if (value == "STALE") {
            bool applied;
            {
                std::lock_guard lock(S().mutex);
                // Saved across Reset, which clears it. Put back as true, it limits the coming
                // application to the updatable keys instead of replacing the whole map.
                applied = S().fetchedValuesApplied;
            }
            // Keeps the map, so reads go on with the present values. With initialized false again,
            // the new fetch counts as in time and is applied.
            Reset(false);
            {
                std::lock_guard lock(S().mutex);
                S().fetchedValuesApplied = applied;
            }
            // The message comes on a worker of the service; the fetch and its waits run on the
            // main thread.
            MainThread().Post([] { FetchAsync(); });
        }
        // Only the CONFIG_STATE entry matters; with any value other than "STALE" the message
        // changes nothing.
        break;
    }
}
