#pragma once
// RecordingProductAnalytics: the test fake of a product-analytics client. Every call goes into the
// shared Recorder: "<service>.setUserProperty(<name>, <value>)" (the value in RecordedValue form),
// "<service>.logEvent("<name>", {<key>: <value>, ...})", "<service>.init("<key>", <user id>)",
// "<service>.setUserId("<id>")", "<service>.trackSessionEvents(true)", "<service>.setLogging(true)";
// the fake also keeps the last value of each property and every event for direct checks.
//
//   auto recorder = std::make_shared<Corvel::Sdk::Recorder>();
//   auto analytics = std::make_shared<Corvel::Sdk::RecordingProductAnalytics>(recorder);
//   Corvel::Sdk::ProductAnalytics::SetShared(analytics);
//   ...
//   EXPECT_EQ(analytics->Property("avatarID"), "3");

#include "platform/sdk/ProductAnalytics.h"
#include "platform/sdk/Recorder.h"

#include <map>
#include <mutex>

namespace Corvel::Sdk {

class RecordingProductAnalytics : public ProductAnalytics {
public:
    static constexpr const char* DEFAULT_SERVICE = "productAnalytics";
    static constexpr const char* SET_USER_PROPERTY = "setUserProperty";
    static constexpr const char* LOG_EVENT = "logEvent";

    struct Event {
        std::string name;
        AnalyticsProperties properties;
    };

    explicit RecordingProductAnalytics(std::shared_ptr<Recorder> recorder, std::string service = DEFAULT_SERVICE);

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
    // "<service>.addUserProperty(<name>, <value>)"
    void AddUserPropertyDouble(const std::string& name, double value) override;

    const std::string& Service() const { return service_; }
    Recorder& GetRecorder() const { return *recorder_; }
    // The last value set for the property, in RecordedValue form; none when never set.
    std::optional<std::string> Property(const std::string& name) const;
    // Every setUserProperty call recorded by this fake, as Text().
    std::vector<std::string> PropertyCalls() const;
    std::vector<Event> Events() const;
    // The names of the logged events, in order.
    std::vector<std::string> EventNames() const;

private:
    void Set(const std::string& name, std::string value);

    std::shared_ptr<Recorder> recorder_;
    std::string service_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> last_;
    std::vector<Event> events_;
};

}  // namespace Corvel::Sdk
