#pragma once
// FileRemoteConfig: the program's stand-in for the remote-configuration service. It is always
// ready, and a fetch reads the configuration from a local JSON file: one object of key to value,
// each value taken as text (texts as they are, numbers and booleans in JSON form, objects and lists
// as their JSON text). A missing or unreadable file, or one that is not a JSON object, makes the
// fetch fail with a log line; the defaults and the values activated earlier stay.
//
// The file is named by the environment variable CORVEL_REMOTE_CONFIG_FILE, else it is the one
// the local stand-in server serves (server/remote_config.json in the source tree). The service's
// analytics calls are written to the engine log ("[RemoteConfig] logEvent <name> [...]").
// Completions come on the stand-in's own worker threads (ServiceThreads), at once.

#include "platform/sdk/RemoteConfig.h"
#include "platform/sdk/RemoteConfigValues.h"
#include "platform/sdk/ServiceThreads.h"

#include <filesystem>

namespace Corvel::Sdk {

class FileRemoteConfig : public RemoteConfig {
public:
    static constexpr const char* FILE_VARIABLE = "CORVEL_REMOTE_CONFIG_FILE";

    // The file named by the setting (see above).
    static std::filesystem::path DefaultFile();

    explicit FileRemoteConfig(std::filesystem::path file = DefaultFile());
    ~FileRemoteConfig() override;

    void CheckAndFixDependencies(CheckDone done) override;
    void SetDefaults(const std::map<std::string, std::string>& defaults, Done done) override;
    void Fetch(std::chrono::milliseconds cacheExpiration, TaskDone done) override;
    LastFetchStatus GetLastFetchStatus() const override;
    void Activate(TaskDone done) override;
    std::vector<std::string> Keys() const override;
    std::string GetValue(const std::string& key) const override;

    void SetUserId(const std::string& userId) override;
    void SetUserProperty(const std::string& name, const std::string& value) override;
    void LogEvent(const std::string& name, const std::vector<EventParameter>& parameters) override;

    const std::filesystem::path& File() const { return file_; }

    // The values of a configuration text; nothing (with the reason in `error`) when it is not a
    // JSON object.
    static std::optional<RemoteConfigValues::Values> ParseValues(const std::string& text, std::string& error);

private:
    std::filesystem::path file_;
    RemoteConfigValues values_;
    ServiceThreads threads_;
};

}  // namespace Corvel::Sdk
