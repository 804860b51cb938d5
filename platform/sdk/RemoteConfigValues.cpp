/*
 * Keeps remote-configuration values in three stages under one mutex: defaults, fetched but
 * waiting, and active. A fetch result reaches readers only when Activate moves it from fetched_ to
 * active_; Value and Keys never look at fetched_.
 */
#include "platform/sdk/RemoteConfigValues.h"

#include <set>

namespace Corvel::Sdk {

void RemoteConfigValues::SetDefaults(Values defaults) {
    std::lock_guard lock(mutex_);
    defaults_ = std::move(defaults);
}

void RemoteConfigValues::FetchStarted() {
    std::lock_guard lock(mutex_);
    status_ = LastFetchStatus::Pending;
}

void RemoteConfigValues::FetchSucceeded(Values fetched) {
    std::lock_guard lock(mutex_);
    fetched_ = std::move(fetched);
    status_ = LastFetchStatus::Success;
}

void RemoteConfigValues::FetchFailed() {
    std::lock_guard lock(mutex_);
    status_ = LastFetchStatus::Failure;
}

bool RemoteConfigValues::Activate() {
    std::lock_guard lock(mutex_);
    // An empty but successful fetch still counts as new: the optional is set, so activating it
    // replaces active_ with an empty map.
    if (!fetched_) return false;
    active_ = std::move(*fetched_);
    // Moving from the map leaves the optional engaged, so without the reset a second Activate
    // would return true and overwrite active_ with the moved-from map.
    fetched_.reset();
    return true;
}

LastFetchStatus RemoteConfigValues::Status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

std::vector<std::string> RemoteConfigValues::Keys() const {
    std::lock_guard lock(mutex_);
    std::set<std::string> keys;
    for (const auto& [key, value] : defaults_) keys.insert(key);
    for (const auto& [key, value] : active_) keys.insert(key);
    return {keys.begin(), keys.end()};
}

std::string RemoteConfigValues::Value(const std::string& key) const {
    std::lock_guard lock(mutex_);
    if (auto it = active_.find(key); it != active_.end()) return it->second;
    if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
    // An unknown key and a key stored with empty text look the same to the caller.
    return "";
}

}  // namespace Corvel::Sdk
