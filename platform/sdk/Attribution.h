#pragma once
// Attribution: the mobile-attribution SDK as the game sees it: start with the app's token, events
// by token, ad-revenue records with their callback parameters.
//
// Contract: calls are made on the main thread and never fail; events sent before Start are the
// SDK's to keep or drop. Shared() is the SDK the game uses; until SetShared installs another it is
// the program's stand-in, which writes each call to the log as "[Attribution] ...".
// Shared()/SetShared are safe from any thread.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Corvel::Sdk {

using CallbackParameters = std::vector<std::pair<std::string, std::string>>;

struct AttributionAdRevenue {
    std::string source;  // the mediation SDK's identifier
    double revenue = 0;
    std::string currency;
    std::string adRevenueNetwork;
    std::string adRevenueUnit;
    std::string adRevenuePlacement;
    CallbackParameters callbackParameters;  // in the order added
};

class Attribution {
public:
    virtual ~Attribution() = default;

    virtual void Start(const std::string& appToken) = 0;
    virtual void TrackEvent(const std::string& eventToken) = 0;
    // An event with callback parameters (in the order given).
    virtual void TrackEvent(const std::string& eventToken, const CallbackParameters& parameters) = 0;
    virtual void TrackAdRevenue(const AttributionAdRevenue& record) = 0;

    static std::shared_ptr<Attribution> Shared();
    // nullptr puts the program's stand-in back.
    static void SetShared(std::shared_ptr<Attribution> sdk);
};

class LoggingAttribution : public Attribution {
public:
    void Start(const std::string& appToken) override;
    void TrackEvent(const std::string& eventToken) override;
    void TrackEvent(const std::string& eventToken, const CallbackParameters& parameters) override;
    void TrackAdRevenue(const AttributionAdRevenue& record) override;
};

// The test fake: "attribution.start(...)", "attribution.trackEvent("tok")",
// "attribution.trackEvent("tok", "k=v; ...")",
// "attribution.trackAdRevenue("source", 0.5, "USD", "network", "unit", "placement", "k=v; ...")".
class Recorder;
class RecordingAttribution : public Attribution {
public:
    static constexpr const char* DEFAULT_SERVICE = "attribution";
    explicit RecordingAttribution(std::shared_ptr<Recorder> recorder, std::string service = DEFAULT_SERVICE);

    void Start(const std::string& appToken) override;
    void TrackEvent(const std::string& eventToken) override;
    void TrackEvent(const std::string& eventToken, const CallbackParameters& parameters) override;
    void TrackAdRevenue(const AttributionAdRevenue& record) override;

private:
    std::shared_ptr<Recorder> recorder_;
    std::string service_;
};

}  // namespace Corvel::Sdk
