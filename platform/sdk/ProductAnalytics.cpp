#include "platform/sdk/ProductAnalytics.h"

#include "platform/runtime/EngineLog.h"
#include "platform/sdk/Recorder.h"

#include <mutex>

namespace Corvel::Sdk {

namespace {

std::mutex& SharedLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<ProductAnalytics>& SharedClient() {
    static std::shared_ptr<ProductAnalytics> client = std::make_shared<LoggingProductAnalytics>();
    return client;
}

void LogProperty(const std::string& name, const std::string& value) {
    EngineLog::Log("[ProductAnalytics] setUserProperty " + name + " = " + value);
}

}  // namespace

std::shared_ptr<ProductAnalytics> ProductAnalytics::Shared() {
    std::lock_guard lock(SharedLock());
    return SharedClient();
}

void ProductAnalytics::SetShared(std::shared_ptr<ProductAnalytics> client) {
    std::lock_guard lock(SharedLock());
    SharedClient() = client ? std::move(client) : std::make_shared<LoggingProductAnalytics>();
}

void LoggingProductAnalytics::SetUserPropertyInt(const std::string& name, int value) {
    LogProperty(name, RecordedValue::Int(value));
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

}  // namespace Corvel::Sdk
