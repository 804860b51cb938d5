#pragma once
// AdjustManager: starts the attribution SDK once the tracking-consent gate (ATTInit::Ready,
// checked once per frame) is open, forwards the install attribution and a deferred deep link to
// product analytics, and sends the events other parts name by token. The token values belong to
// the attribution service; they are settings of ours.
//
// The start happens once per run: the object survives scene loads and there is no stop. An
// attribution change always reports the SDK's current attribution, not the record the callback
// carries. Main thread only; the SDK's callbacks come on the main thread.

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/sdk/Attribution.h"

#include <optional>
#include <string>

class AdjustManager : public Corvel::Component {
public:
    static constexpr const char* APP_TOKEN = "k3v9q2m7x1pz";
    static constexpr const char* EVENT_RW1 = "rw1a0q";
    static constexpr const char* EVENT_RW5 = "rw5b1r";
    static constexpr const char* EVENT_RW6 = "rw6c2s";
    static constexpr const char* EVENT_RW25 = "rw25dt";
    static constexpr const char* EVENT_RW26 = "rw26eu";
    static constexpr const char* EVENT_RW50 = "rw50fv";
    static constexpr const char* EVENT_PURCHASE = "purc7w";
    static constexpr const char* LEVEL_START = "lvst8x";
    static constexpr const char* LEVEL_FINISH = "lvfn9y";
    static constexpr const char* EVENT_LVL12 = "lv12z0";

    // Settings, read once when the SDK starts.
    Corvel::Sdk::AttributionEnvironment environment = Corvel::Sdk::AttributionEnvironment::Sandbox;
    Corvel::Sdk::AttributionLogLevel logLevel = Corvel::Sdk::AttributionLogLevel::Info;
    bool sendInBackground = false;
    bool eventBuffering = false;
    bool launchDeferredDeeplink = true;

    // One attribution event with that token and no purchase receipt.
    static void TrackEvent(const std::string& eventToken);
    // The same with callback parameters, in the order given.
    static void TrackEvent(const std::string& eventToken, const Corvel::Sdk::CallbackParameters& callbackParameters);

    // ---- the SDK's callbacks
    void AttributionChangedDelegate(const Corvel::Sdk::AttributionRecord& ignored);
    void DeferredDeeplinkCallback(const std::string& deeplinkURL);
    void LogAttribution(const std::optional<Corvel::Sdk::AttributionRecord>& record);

protected:
    void Start() override;

private:
    Corvel::Routine StartRoutineBody();
    void Init();
};
