/*
 * Provides the shared attribution slot and two implementations of the interface: one writes a
 * short line per call to the engine log, the other passes each call with its arguments to a
 * Recorder. Both use the same helpers for parameters and revenue, so these read alike in the log
 * and in a recording. The recording one also keeps the configuration of its last Start, through
 * which a test can reach the callbacks.
 */
#include "platform/sdk/Attribution.h"

#include "platform/runtime/EngineLog.h"
#include "platform/runtime/SharedInstance.h"
#include "platform/sdk/Recorder.h"

#include <sstream>

namespace Corvel::Sdk {

namespace {
SharedInstance<Attribution>& SharedSlot() {
    static SharedInstance<Attribution> slot(
        []() -> std::shared_ptr<Attribution> { return std::make_shared<LoggingAttribution>(); });
    return slot;
}

// Joins the pairs in their given order, so a=1 and b=2 become "a=1; b=2". Testing for empty text
// is enough to place the separator, because each pair adds at least the equals sign. Keys and
// values are not escaped.
std::string ParametersText(const CallbackParameters& parameters) {
    std::string text;
    for (const auto& [key, value] : parameters) {
        if (!text.empty()) text += "; ";
        text += key + "=" + value;
    }
    return text;
}

std::string RevenueText(double revenue) {
    std::ostringstream out;
    out << revenue;
    return out.str();
}
}  // namespace

const char* AttributionEnvironmentName(AttributionEnvironment environment) {
    return environment == AttributionEnvironment::Production ? "production" : "sandbox";
}

const char* AttributionLogLevelName(AttributionLogLevel level) {
    switch (level) {
        case AttributionLogLevel::Verbose: return "verbose";
        case AttributionLogLevel::Debug: return "debug";
        case AttributionLogLevel::Info: return "info";
        case AttributionLogLevel::Warn: return "warn";
        case AttributionLogLevel::Error: return "error";
        case AttributionLogLevel::Assert: return "assert";
        case AttributionLogLevel::Suppress: return "suppress";
    }
    // Reached only by a value outside the enumeration, since each named level returns above.
    return "unknown";
}

std::shared_ptr<Attribution> Attribution::Shared() { return SharedSlot().Get(); }
void Attribution::SetShared(std::shared_ptr<Attribution> sdk) { SharedSlot().Set(std::move(sdk)); }

void LoggingAttribution::Start(const AttributionConfig& config) {
    // The token is the app's setting, not for the log.
    EngineLog::Log(std::string("[Attribution] start ") + AttributionEnvironmentName(config.environment));
}
void LoggingAttribution::TrackEvent(const std::string& eventToken) { EngineLog::Log("[Attribution] trackEvent " + eventToken); }
void LoggingAttribution::TrackEvent(const std::string& eventToken, const CallbackParameters& parameters) {
    EngineLog::Log("[Attribution] trackEvent " + eventToken + " (" + ParametersText(parameters) + ")");
}
// Logs the amount, currency and parameters only; the source, network, unit and placement are left
// out.
void LoggingAttribution::TrackAdRevenue(const AttributionAdRevenue& record) {
    EngineLog::Log("[Attribution] trackAdRevenue " + RevenueText(record.revenue) + " " + record.currency + " (" +
                   ParametersText(record.callbackParameters) + ")");
}

// A null recorder is replaced by a new private one, so the methods below can use recorder_ without
// a check.
RecordingAttribution::RecordingAttribution(std::shared_ptr<Recorder> recorder, std::string service)
    : recorder_(recorder ? std::move(recorder) : std::make_shared<Recorder>()), service_(std::move(service)) {}

void RecordingAttribution::Start(const AttributionConfig& config) {
    using RecordedValue::Bool;
    using RecordedValue::Text;
    // Copies the whole configuration, callbacks included, so they can still be fired after the
    // caller's object is gone. A second Start replaces it.
    config_ = config;
    recorder_->Record(service_, "start",
                      {Text(config.appToken), Text(AttributionEnvironmentName(config.environment)),
                       Text(AttributionLogLevelName(config.logLevel)), Bool(config.allowSuppressLogLevel),
                       Bool(config.sendInBackground), Bool(config.eventBufferingEnabled),
                       Bool(config.launchDeferredDeeplink)});
}
void RecordingAttribution::TrackEvent(const std::string& eventToken) {
    recorder_->Record(service_, "trackEvent", {RecordedValue::Text(eventToken)});
}
// Records two arguments even when the parameters are empty, which keeps this overload
// distinguishable from the one above.
void RecordingAttribution::TrackEvent(const std::string& eventToken, const CallbackParameters& parameters) {
    recorder_->Record(service_, "trackEvent", {RecordedValue::Text(eventToken), RecordedValue::Text(ParametersText(parameters))});
}
void RecordingAttribution::TrackAdRevenue(const AttributionAdRevenue& record) {
    using RecordedValue::Text;
    // The argument order is what recorded expectations compare against. Revenue is passed without
    // Text, so it appears as a bare number among the quoted strings.
    recorder_->Record(service_, "trackAdRevenue",
                      {Text(record.source), RevenueText(record.revenue), Text(record.currency),
                       Text(record.adRevenueNetwork), Text(record.adRevenueUnit), Text(record.adRevenuePlacement),
                       Text(ParametersText(record.callbackParameters))});
}

}  // namespace Corvel::Sdk
