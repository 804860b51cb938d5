/*
 * Serves remote configuration from a JSON file and passes the fetch, activate and lookup state to
 * values_. Requests return at once; their completions run as tasks on threads_, so a caller must
 * expect its callback on another thread. Fetch reads and parses the file inside such a task, and
 * Activate is a separate step that the caller asks for afterwards.
 */
#include "platform/sdk/FileRemoteConfig.h"

#include "platform/engine/DataFolder.h"
#include "platform/runtime/EngineLog.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace Corvel::Sdk {

namespace {

void Log(const std::string& line) { EngineLog::Log("[RemoteConfig] " + line); }

}  // namespace

// A variable that is set but empty counts as unset and gives the built-in path.
std::filesystem::path FileRemoteConfig::DefaultFile() {
    if (const char* file = std::getenv(FILE_VARIABLE); file && *file) return file;
    return CORVEL_DEFAULT_REMOTE_CONFIG_FILE;
}

FileRemoteConfig::FileRemoteConfig(std::filesystem::path file)
    : file_(std::move(file)), threads_(std::make_shared<SystemClock>()) {}

// Queued tasks hold a bare this, so the threads are stopped while file_ and values_ still exist.
FileRemoteConfig::~FileRemoteConfig() { threads_.Stop(); }

void FileRemoteConfig::CheckAndFixDependencies(CheckDone done) {
    threads_.After({}, [done = std::move(done)] { done(DependencyStatus::Available); });
}

void FileRemoteConfig::SetDefaults(const std::map<std::string, std::string>& defaults, Done done) {
    values_.SetDefaults(defaults);
    threads_.After({}, std::move(done));
}

std::optional<RemoteConfigValues::Values> FileRemoteConfig::ParseValues(const std::string& text, std::string& error) {
    // With exceptions turned off, a syntax error comes back as a discarded value, which is tested
    // next.
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        error = "not valid JSON";
        return std::nullopt;
    }
    if (!json.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    RemoteConfigValues::Values values;
    // Only strings are unwrapped, since dump() would keep their quotes: {"a": "x", "b": 5, "c":
    // true} gives x, 5 and true.
    for (const auto& [key, value] : json.items())
        values[key] = value.is_string() ? value.get<std::string>() : value.dump();
    return values;
}

void FileRemoteConfig::Fetch(std::chrono::milliseconds cacheExpiration, TaskDone done) {
    Log("fetch " + file_.string());
    // Marked before the task is queued, so that this call cannot overwrite the result the task
    // records.
    values_.FetchStarted();
    threads_.After({}, [this, done = std::move(done)] {
        auto file = DataFolder::ReadFile(file_);
        std::string error = file.error;
        std::optional<RemoteConfigValues::Values> fetched;
        if (file.status == FileStatus::Ok)
            fetched = ParseValues(std::string(file.bytes.begin(), file.bytes.end()), error);
        if (fetched) {
            values_.FetchSucceeded(std::move(*fetched));
        } else {
            EngineLog::Warning("[RemoteConfig] fetch failed: " + file_.string() + ": " + error);
            values_.FetchFailed();
        }
        // The flag says that the task ended, not that the file was read; GetLastFetchStatus()
        // tells the outcome.
        done(true);
    });
}

LastFetchStatus FileRemoteConfig::GetLastFetchStatus() const { return values_.Status(); }

void FileRemoteConfig::Activate(TaskDone done) {
    threads_.After({}, [this, done = std::move(done)] {
        values_.Activate();
        done(true);
    });
}

std::vector<std::string> FileRemoteConfig::Keys() const { return values_.Keys(); }

std::string FileRemoteConfig::GetValue(const std::string& key) const { return values_.Value(key); }

void FileRemoteConfig::SetUserId(const std::string& userId) { Log("setUserId " + userId); }

void FileRemoteConfig::SetUserProperty(const std::string& name, const std::string& value) {
    Log("setUserProperty " + name + " = " + value);
}

void FileRemoteConfig::LogEvent(const std::string& name, const std::vector<EventParameter>& parameters) {
    Log("logEvent " + name + " " + RemoteConfigText::Parameters(parameters));
}

}  // namespace Corvel::Sdk
