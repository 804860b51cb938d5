/*
 * Turns each analytics call into one Recorder entry under the configured service name and does
 * nothing else. No events are buffered here, so SendEventsBuffer only leaves its own entry, and
 * its place among the reportEvent entries shows when a flush was asked for.
 */
#include "platform/sdk/RecordingBufferedAnalytics.h"

namespace Corvel::Sdk {

RecordingBufferedAnalytics::RecordingBufferedAnalytics(std::shared_ptr<Recorder> recorder, std::string service)
    : recorder_(recorder ? std::move(recorder) : std::make_shared<Recorder>()), service_(std::move(service)) {}

void RecordingBufferedAnalytics::ReportEvent(const std::string& name, const AnalyticsProperties& properties) {
    recorder_->Record(service_, REPORT_EVENT, {RecordedValue::Text(name), RecordedValue::Properties(properties)});
}

// The argument order is fixed: amount, currency, network, ad type, unit, placement. The amount is
// unquoted; the ad type is quoted like the other texts.
void RecordingBufferedAnalytics::ReportAdRevenue(const BufferedAdRevenue& revenue) {
    using RecordedValue::Text;
    recorder_->Record(service_, "reportAdRevenue",
                      {RecordedValue::Value(revenue.amount), Text(revenue.currency), Text(revenue.adNetwork),
                       Text(AdTypeName(revenue.adType)), Text(revenue.adUnitId), Text(revenue.placement)});
}

void RecordingBufferedAnalytics::SendEventsBuffer() { recorder_->Record(service_, "sendEventsBuffer"); }

void RecordingBufferedAnalytics::SetUserProfileId(const std::string& id) {
    recorder_->Record(service_, "setUserProfileID", {RecordedValue::Text(id)});
}

}  // namespace Corvel::Sdk
