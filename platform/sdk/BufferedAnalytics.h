#pragma once
// BufferedAnalytics: the secondary product-analytics client. It keeps reported events in a buffer
// that it sends on its own schedule or at once on SendEventsBuffer, and knows the player by a user
// profile id.
//
// Contract: calls are made on the main thread, never fail and never call back. Shared() is the
// client the game reports to; until SetShared installs one it is a stand-in that logs each call.
// Shared()/SetShared are safe from any thread.

#include "platform/sdk/AnalyticsProperties.h"

#include <memory>
#include <string>

namespace Corvel::Sdk {

// One advertisement impression's revenue.
struct BufferedAdRevenue {
    enum class Type { Rewarded, Interstitial, Banner };
    double amount = 0;
    std::string currency;
    std::string adNetwork;
    Type adType = Type::Rewarded;
    std::string adUnitId;
    std::string placement;
};
const char* AdTypeName(BufferedAdRevenue::Type type);  // "Rewarded", "Interstitial", "Banner"

class BufferedAnalytics {
public:
    virtual ~BufferedAnalytics() = default;

    virtual void ReportEvent(const std::string& name, const AnalyticsProperties& properties) = 0;
    virtual void ReportAdRevenue(const BufferedAdRevenue& revenue) = 0;
    virtual void SendEventsBuffer() = 0;
    virtual void SetUserProfileId(const std::string& id) = 0;

    static std::shared_ptr<BufferedAnalytics> Shared();
    // nullptr puts the logging stand-in back.
    static void SetShared(std::shared_ptr<BufferedAnalytics> client);
};

// Writes each call to the engine log: "[BufferedAnalytics] reportEvent <name> {<properties>}", ...
class LoggingBufferedAnalytics : public BufferedAnalytics {
public:
    void ReportEvent(const std::string& name, const AnalyticsProperties& properties) override;
    void ReportAdRevenue(const BufferedAdRevenue& revenue) override;
    void SendEventsBuffer() override;
    void SetUserProfileId(const std::string& id) override;
};

}  // namespace Corvel::Sdk
