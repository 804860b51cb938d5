#pragma once
// RecordingBufferedAnalytics: the test fake of the secondary product-analytics client. Each call
// goes into the shared Recorder: "<service>.reportEvent("<name>", {<key>: <value>, ...})",
// "<service>.sendEventsBuffer()", "<service>.setUserProfileID("<id>")",
// "<service>.reportAdRevenue(0.5, "USD", "<network>", "Rewarded", "<unit>", "<placement>")".

#include "platform/sdk/BufferedAnalytics.h"
#include "platform/sdk/Recorder.h"

#include <memory>
#include <string>

namespace Corvel::Sdk {

class RecordingBufferedAnalytics : public BufferedAnalytics {
public:
    static constexpr const char* DEFAULT_SERVICE = "bufferedAnalytics";
    static constexpr const char* REPORT_EVENT = "reportEvent";

    explicit RecordingBufferedAnalytics(std::shared_ptr<Recorder> recorder, std::string service = DEFAULT_SERVICE);

    void ReportEvent(const std::string& name, const AnalyticsProperties& properties) override;
    void ReportAdRevenue(const BufferedAdRevenue& revenue) override;
    void SendEventsBuffer() override;
    void SetUserProfileId(const std::string& id) override;

    const std::string& Service() const { return service_; }

private:
    std::shared_ptr<Recorder> recorder_;
    std::string service_;
};

}  // namespace Corvel::Sdk
