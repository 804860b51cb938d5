#pragma once
// ProductAnalytics: the primary product-analytics client as the game and the backend see it:
// start-up with an API key (and a user id when known), automatic session events, SDK logging, the
// user id, events with their properties, and user properties (a named value of the player: int,
// float, double, bool, text or list of ints).
//
// Contract: calls are made on the main thread, never fail and never call back; a property set
// again replaces the earlier value. Events logged before Initialize are the service's concern
// (the game starts it first). Shared() is the client the backend's saved values and player
// data write to; until SetShared installs one it is a stand-in that logs each call, as a working
// service would accept it. Shared()/SetShared are safe from any thread.

#include "platform/sdk/AnalyticsProperties.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Corvel::Sdk {

class ProductAnalytics {
public:
    virtual ~ProductAnalytics() = default;

    // Starts the client; `userId` none starts it without a user.
    virtual void Initialize(const std::string& apiKey, const std::optional<std::string>& userId) = 0;
    virtual void SetTrackingSessionEvents(bool enabled) = 0;
    virtual void SetLogging(bool enabled) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void LogEvent(const std::string& name, const AnalyticsProperties& properties) = 0;

    virtual void SetUserPropertyInt(const std::string& name, int value) = 0;
    virtual void SetUserPropertyFloat(const std::string& name, float value) = 0;
    virtual void SetUserPropertyDouble(const std::string& name, double value) = 0;
    virtual void SetUserPropertyBool(const std::string& name, bool value) = 0;
    // A missing text clears the property.
    virtual void SetUserPropertyText(const std::string& name, const std::optional<std::string>& value) = 0;
    virtual void SetUserPropertyIntList(const std::string& name, const std::vector<int>& values) = 0;
    // Adds `value` to a numeric property (one never set counts as 0).
    virtual void AddUserPropertyDouble(const std::string& name, double value) = 0;

    static std::shared_ptr<ProductAnalytics> Shared();
    // nullptr puts the logging stand-in back.
    static void SetShared(std::shared_ptr<ProductAnalytics> client);
};

// Writes each call to the engine log: "[ProductAnalytics] setUserProperty <name> = <value>",
// "[ProductAnalytics] logEvent <name> {<properties>}", ...
class LoggingProductAnalytics : public ProductAnalytics {
public:
    void Initialize(const std::string& apiKey, const std::optional<std::string>& userId) override;
    void SetTrackingSessionEvents(bool enabled) override;
    void SetLogging(bool enabled) override;
    void SetUserId(const std::string& userId) override;
    void LogEvent(const std::string& name, const AnalyticsProperties& properties) override;
    void SetUserPropertyInt(const std::string& name, int value) override;
    void SetUserPropertyFloat(const std::string& name, float value) override;
    void SetUserPropertyDouble(const std::string& name, double value) override;
    void SetUserPropertyBool(const std::string& name, bool value) override;
    void SetUserPropertyText(const std::string& name, const std::optional<std::string>& value) override;
    void SetUserPropertyIntList(const std::string& name, const std::vector<int>& values) override;
    void AddUserPropertyDouble(const std::string& name, double value) override;
};

}  // namespace Corvel::Sdk
