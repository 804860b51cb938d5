/*
 * Hands out the process-wide analytics client and supplies the default one, which turns each
 * report into one engine log line. Callers go through Shared(), which reads the same slot that
 * SetShared writes, so a newly installed client serves the calls made through Shared() after it.
 */
#include "platform/sdk/BufferedAnalytics.h"

#include "platform/runtime/EngineLog.h"
#include "platform/runtime/SharedInstance.h"

namespace Corvel::Sdk {

namespace {

// The slot is built on first use, which keeps it independent of the order in which static objects
// of other files are initialised.
SharedInstance<BufferedAnalytics>& SharedSlot() {
    static SharedInstance<BufferedAnalytics> slot(
        []() -> std::shared_ptr<BufferedAnalytics> { return std::make_shared<LoggingBufferedAnalytics>(); });
    return slot;
}

}  // namespace

const char* AdTypeName(BufferedAdRevenue::Type type) {
    switch (type) {
        case BufferedAdRevenue::Type::Rewarded: return "Rewarded";
        case BufferedAdRevenue::Type::Interstitial: return "Interstitial";
        case BufferedAdRevenue::Type::Banner: return "Banner";
    }
    // Reached only by a value outside the three enumerators, such as one cast from an integer.
    return "Unknown";
}

std::shared_ptr<BufferedAnalytics> BufferedAnalytics::Shared() { return SharedSlot().Get(); }

void BufferedAnalytics::SetShared(std::shared_ptr<BufferedAnalytics> client) { SharedSlot().Set(std::move(client)); }

void LoggingBufferedAnalytics::ReportEvent(const std::string& name, const AnalyticsProperties& properties) {
    EngineLog::Log("[BufferedAnalytics] reportEvent " + name + " " + RecordedValue::Properties(properties));
}

void LoggingBufferedAnalytics::ReportAdRevenue(const BufferedAdRevenue& revenue) {
    EngineLog::Log("[BufferedAnalytics] reportAdRevenue " + RecordedValue::Value(revenue.amount) + " " + revenue.currency +
                   " " + AdTypeName(revenue.adType) + " " + revenue.adNetwork);
}

void LoggingBufferedAnalytics::SendEventsBuffer() { EngineLog::Log("[BufferedAnalytics] sendEventsBuffer"); }

void LoggingBufferedAnalytics::SetUserProfileId(const std::string& id) {
    EngineLog::Log("[BufferedAnalytics] setUserProfileID " + id);
}

}  // namespace Corvel::Sdk
