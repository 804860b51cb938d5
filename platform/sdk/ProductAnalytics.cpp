/*
 * Keeps one process-wide analytics client behind a mutex and supplies the implementation used
 * until another is installed, which turns each call into one engine log line. The user property
 * setters go through LogProperty, so they share one line format; the other calls write their own.
 * Values are turned into text by RecordedValue. The logging client holds no state between calls.
 */
#include "platform/sdk/ProductAnalytics.h"

#include "platform/runtime/EngineLog.h"
#include "platform/sdk/Recorder.h"

#include <mutex>
#include <string>
#include <variant>

namespace Corvel::Sdk {

namespace {

// A function-local static is built on first use, so Shared() also works when called from another
// file's static initialiser.
std::mutex& SharedLock() {
    static std::mutex lock;
    return lock;
}

// Hands out a reference to the slot itself, so callers must hold SharedLock() for as long as they
// use it.
std::shared_ptr<ProductAnalytics>& SharedClient() {
    static std::shared_ptr<ProductAnalytics> client = std::make_shared<LoggingProductAnalytics>();
    return client;
}

void LogProperty(const std::string& name, const std::string& value) {
    EngineLog::Log("[ProductAnalytics] setUserProperty " + name + " = " + value);
}

}  // namespace

// The returned copy shares ownership, so a caller can go on using its client after SetShared has
// replaced it.
std::shared_ptr<ProductAnalytics> ProductAnalytics::Shared() {
    std::lock_guard lock(SharedLock());
    return SharedClient();
}

// The replaced client is released here with the lock held. The mutex is not recursive, so a
// client's destructor must not call Shared() or SetShared().
void ProductAnalytics::SetShared(std::shared_ptr<ProductAnalytics> client) {
    std::lock_guard lock(SharedLock());
    SharedClient() = client ? std::move(client) : std::make_shared<LoggingProductAnalytics>();
}

void LoggingProductAnalytics::Initialize(const std::string& apiKey, const std::optional<std::string>& userId) {
    // The key is configuration, not a secret, but there is no reason to print it whole.
    EngineLog::Log("[ProductAnalytics] init key of " + std::to_string(apiKey.size()) +
                   " characters, user " + RecordedValue::Text(userId));
}

void LoggingProductAnalytics::SetTrackingSessionEvents(bool enabled) {
    EngineLog::Log("[ProductAnalytics] trackSessionEvents " + RecordedValue::Bool(enabled));
}

void LoggingProductAnalytics::SetLogging(bool enabled) {
    EngineLog::Log("[ProductAnalytics] setLogging " + RecordedValue::Bool(enabled));
}

void LoggingProductAnalytics::SetUserId(const std::string& userId) {
    EngineLog::Log("[ProductAnalytics] setUserId " + userId);
}

void LoggingProductAnalytics::LogEvent(const std::string& name, const AnalyticsProperties& properties) {
    // A revenue event's store receipt and its signature belong to the analytics service only: the
    // log names their length.
    AnalyticsProperties shown = properties;
    // Works on the copy, as the caller's properties must stay whole. A 300-character receipt is
    // logged as "(300 characters)"; a value under these keys that is not text stays as it is.
    for (auto& [key, value] : shown)
        if ((key == "receipt" || key == "receiptSignature") && std::holds_alternative<std::string>(value))
            value = "(" + std::to_string(std::get<std::string>(value).size()) + " characters)";
    EngineLog::Log("[ProductAnalytics] logEvent " + name + " " + RecordedValue::Properties(shown));
}

void LoggingProductAnalytics::SetUserPropertyInt(const std::string& name, int value) {
    LogProperty(name, RecordedValue::Int(value));
}

void LoggingProductAnalytics::SetUserPropertyFloat(const std::string& name, float value) {
    LogProperty(name, RecordedValue::Value(static_cast<double>(value)));
}

void LoggingProductAnalytics::SetUserPropertyDouble(const std::string& name, double value) {
    LogProperty(name, RecordedValue::Value(value));
}

void LoggingProductAnalytics::SetUserPropertyBool(const std::string& name, bool value) {
    LogProperty(name, RecordedValue::Bool(value));
}

void LoggingProductAnalytics::SetUserPropertyText(const std::string& name, const std::optional<std::string>& value) {
    LogProperty(name, RecordedValue::Text(value));
}

void LoggingProductAnalytics::SetUserPropertyIntList(const std::string& name, const std::vector<int>& values) {
    LogProperty(name, RecordedValue::IntList(values));
}

// Logs only the amount added: no running total is kept here, so adding 2 and then 3 gives two
// lines and no sum.
void LoggingProductAnalytics::AddUserPropertyDouble(const std::string& name, double value) {
    EngineLog::Log("[ProductAnalytics] addUserProperty " + name + " += " + RecordedValue::Value(value));
}

}  // namespace Corvel::Sdk
