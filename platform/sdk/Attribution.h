#pragma once
// Attribution: the mobile-attribution SDK as the game sees it: start with a configuration (the
// app's token, environment, logging, callbacks), the current attribution, events by token and
// ad-revenue records with their callback parameters.
//
// Contract: calls are made on the main thread and never fail; events sent before Start are the
// SDK's to keep or drop. The configuration's callbacks run on the main thread, never inside
// Start, and only after Start; an empty one is skipped. Shared() is the SDK the game uses; until
// SetShared installs another it is the program's stand-in, which writes each call to the log as
// "[Attribution] ..." and knows no attribution. Shared()/SetShared are safe from any thread.

#include "platform/sdk/AttributionRecord.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Corvel::Sdk {

using CallbackParameters = std::vector<std::pair<std::string, std::string>>;

enum class AttributionEnvironment { Sandbox, Production };
enum class AttributionLogLevel { Verbose, Debug, Info, Warn, Error, Assert, Suppress };
const char* AttributionEnvironmentName(AttributionEnvironment environment);  // "sandbox", "production"
const char* AttributionLogLevelName(AttributionLogLevel level);              // "verbose", ... "suppress"

struct AttributionConfig {
    std::string appToken;
    AttributionEnvironment environment = AttributionEnvironment::Sandbox;
    bool allowSuppressLogLevel = false;
    AttributionLogLevel logLevel = AttributionLogLevel::Info;
    bool sendInBackground = false;
    bool eventBufferingEnabled = false;
    bool launchDeferredDeeplink = true;

    std::function<void(const std::string& deeplinkUrl)> deferredDeeplink;
    std::function<void(const AttributionRecord&)> attributionChanged;
    // The SDK's result messages of events and sessions.
    std::function<void(const std::string& message)> eventSuccess;
    std::function<void(const std::string& message)> eventFailure;
    std::function<void(const std::string& message)> sessionSuccess;
    std::function<void(const std::string& message)> sessionFailure;
    // The SDK's own log lines.
    std::function<void(const std::string& line)> logDelegate;
};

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

    virtual void Start(const AttributionConfig& config) = 0;
    // What the SDK knows now of the install's attribution; none before it knows anything.
    virtual std::optional<AttributionRecord> GetAttribution() const = 0;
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
    void Start(const AttributionConfig& config) override;
    std::optional<AttributionRecord> GetAttribution() const override { return std::nullopt; }
    void TrackEvent(const std::string& eventToken) override;
    void TrackEvent(const std::string& eventToken, const CallbackParameters& parameters) override;
    void TrackAdRevenue(const AttributionAdRevenue& record) override;
};

// The test fake: "attribution.start("token", "sandbox", "info", <allowSuppress>, <background>,
// <buffering>, <launchDeeplink>)", "attribution.trackEvent("tok")",
// "attribution.trackEvent("tok", "k=v; ...")",
// "attribution.trackAdRevenue("source", 0.5, "USD", "network", "unit", "placement", "k=v; ...")".
// The test scripts the current attribution and fires the started configuration's callbacks.
class Recorder;
class RecordingAttribution : public Attribution {
public:
    static constexpr const char* DEFAULT_SERVICE = "attribution";
    explicit RecordingAttribution(std::shared_ptr<Recorder> recorder, std::string service = DEFAULT_SERVICE);

    void Start(const AttributionConfig& config) override;
    std::optional<AttributionRecord> GetAttribution() const override { return attribution_; }
    void TrackEvent(const std::string& eventToken) override;
    void TrackEvent(const std::string& eventToken, const CallbackParameters& parameters) override;
    void TrackAdRevenue(const AttributionAdRevenue& record) override;

    // ---- the script
    void SetAttribution(std::optional<AttributionRecord> record) { attribution_ = std::move(record); }
    // The configuration of the last Start; none before it.
    const std::optional<AttributionConfig>& Started() const { return config_; }

private:
    std::shared_ptr<Recorder> recorder_;
    std::string service_;
    std::optional<AttributionRecord> attribution_;
    std::optional<AttributionConfig> config_;
};

}  // namespace Corvel::Sdk
