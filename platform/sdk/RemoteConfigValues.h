#pragma once
// RemoteConfigValues: the value store behind both remote-configuration stand-ins: the defaults,
// the values of the last fetch waiting for activation, the activated ones and the last fetch
// status. An activated value wins over a default; Keys() lists both, each once, sorted.
// Safe from any thread.

#include "platform/sdk/RemoteConfig.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Corvel::Sdk {

class RemoteConfigValues {
public:
    using Values = std::map<std::string, std::string>;

    void SetDefaults(Values defaults);
    // A successful fetch keeps its values for Activate; a failed one keeps the earlier ones.
    void FetchSucceeded(Values fetched);
    void FetchFailed();
    void FetchStarted();
    // Makes the fetched values active; false when there was nothing new to activate.
    bool Activate();

    LastFetchStatus Status() const;
    std::vector<std::string> Keys() const;
    std::string Value(const std::string& key) const;

private:
    mutable std::mutex mutex_;
    Values defaults_;
    std::optional<Values> fetched_;
    Values active_;
    LastFetchStatus status_ = LastFetchStatus::Success;
};

}  // namespace Corvel::Sdk
