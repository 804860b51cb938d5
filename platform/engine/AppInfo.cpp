/*
 * Holds four process-wide texts, each filled on its first read and kept until a setter or a reset
 * changes it. The getters go through Read and the setters through Write, both under the one mutex
 * in Settings. Each getter passes Read a function that looks in the environment and then falls
 * back.
 */
#include "platform/engine/AppInfo.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>

namespace Corvel {

namespace {

struct Settings {
    std::mutex mutex;
    std::optional<std::string> identifier;
    std::optional<std::string> version;
    std::optional<std::string> platform;
    std::optional<std::string> deviceId;
};

Settings& State() {
    static Settings settings;
    return settings;
}

// An empty variable counts as unset.
std::optional<std::string> FromEnvironment(const char* variable) {
    const char* value = std::getenv(variable);
    if (value && *value) return std::string(value);
    return std::nullopt;
}

// Takes the first line without trailing blanks or carriage return, so "ab12 \r" gives "ab12". A
// missing file or blank line gives the constant.
std::string MachineId() {
    std::ifstream in("/etc/machine-id");
    std::string id;
    if (in && std::getline(in, id)) {
        while (!id.empty() && (id.back() == '\r' || id.back() == ' ' || id.back() == '\t')) id.pop_back();
        if (!id.empty()) return id;
    }
    return AppInfo::DEFAULT_DEVICE_ID;
}

// Reads a setting, filling it from its default on first use.
template <class MakeDefault>
std::string Read(std::optional<std::string> Settings::*field, MakeDefault makeDefault) {
    Settings& s = State();
    std::lock_guard lock(s.mutex);
    auto& slot = s.*field;
    // Runs under the lock, so makeDefault must not call an AppInfo getter or setter: the mutex is
    // not recursive. Later changes to the environment go unnoticed until a reset.
    if (!slot) slot = makeDefault();
    return *slot;
}

// A value set before the first read keeps the default from being looked up. An empty text is
// stored as a value too.
void Write(std::optional<std::string> Settings::*field, std::string value) {
    Settings& s = State();
    std::lock_guard lock(s.mutex);
    s.*field = std::move(value);
}

}  // namespace

std::string AppInfo::Identifier() {
    return Read(&Settings::identifier,
                [] { return FromEnvironment(APP_ID_VARIABLE).value_or(DEFAULT_IDENTIFIER); });
}

std::string AppInfo::Version() {
    return Read(&Settings::version,
                [] { return FromEnvironment(APP_VERSION_VARIABLE).value_or(DEFAULT_VERSION); });
}

std::string AppInfo::PlatformName() {
    return Read(&Settings::platform,
                [] { return FromEnvironment(PLATFORM_VARIABLE).value_or(DEFAULT_PLATFORM); });
}

std::string AppInfo::DeviceUniqueId() {
    return Read(&Settings::deviceId, [] {
        if (auto id = FromEnvironment(DEVICE_ID_VARIABLE)) return *id;
        return MachineId();
    });
}

void AppInfo::SetIdentifier(std::string value) { Write(&Settings::identifier, std::move(value)); }
void AppInfo::SetVersion(std::string value) { Write(&Settings::version, std::move(value)); }
void AppInfo::SetPlatformName(std::string value) { Write(&Settings::platform, std::move(value)); }
void AppInfo::SetDeviceUniqueId(std::string value) { Write(&Settings::deviceId, std::move(value)); }

void AppInfo::ResetToDefaults() {
    Settings& s = State();
    std::lock_guard lock(s.mutex);
    s.identifier.reset();
    s.version.reset();
    s.platform.reset();
    s.deviceId.reset();
}

}  // namespace Corvel
