/*
 * Connects the attribution SDK with the log and the analytics core. After the consent gate opens,
 * Init builds the configuration, starts the SDK and reports the attribution it already has. Later
 * news arrives through the two callbacks that Init registers. TrackEvent stands apart from this:
 * it is static and passes straight to the shared SDK.
 */
#include "game/services/AdjustManager.h"

#include "game/services/ATTInit.h"
#include "game/services/AnalyticCore.h"
#include "platform/engine/GameObject.h"
#include "platform/runtime/EngineLog.h"

using Corvel::EngineLog;
using Corvel::Sdk::Attribution;

void AdjustManager::TrackEvent(const std::string& eventToken) { Attribution::Shared()->TrackEvent(eventToken); }
void AdjustManager::TrackEvent(const std::string& eventToken, const Corvel::Sdk::CallbackParameters& callbackParameters) {
    Attribution::Shared()->TrackEvent(eventToken, callbackParameters);
}

void AdjustManager::Start() {
    // Comes before the routine starts, so a scene load during the wait for consent does not end
    // it.
    gameObject().KeepAcrossScenes();
    StartRoutine(StartRoutineBody());
}

Corvel::Routine AdjustManager::StartRoutineBody() {
    co_await Corvel::WaitUntil([] { return ATTInit::Ready; });
    Init();
}

void AdjustManager::Init() {
    Corvel::Sdk::AttributionConfig config;
    config.appToken = APP_TOKEN;
    config.environment = environment;
    // Derived from logLevel so that the two cannot disagree: true for Suppress, false for the
    // default Info.
    config.allowSuppressLogLevel = logLevel == Corvel::Sdk::AttributionLogLevel::Suppress;
    config.logLevel = logLevel;
    config.sendInBackground = sendInBackground;
    config.eventBufferingEnabled = eventBuffering;
    config.launchDeferredDeeplink = launchDeferredDeeplink;

    // The SDK lives for the run; a callback after this component is gone does nothing.
    std::weak_ptr<const void> life = LifeToken();
    // The token is held weakly, since a shared_ptr in the callback would keep it from ever
    // expiring. It is tested before this is used.
    config.deferredDeeplink = [this, life](const std::string& url) {
        if (!life.expired()) DeferredDeeplinkCallback(url);
    };
    config.attributionChanged = [this, life](const Corvel::Sdk::AttributionRecord& record) {
        if (!life.expired()) AttributionChangedDelegate(record);
    };
    // The five handlers from here on capture nothing, so they need no life check.
    config.eventSuccess = [](const std::string& message) { EngineLog::Error("Event tracked: " + message); };
    config.eventFailure = [](const std::string& message) { EngineLog::Error("Event tracking failed: " + message); };
    config.sessionSuccess = [](const std::string& message) { EngineLog::Error("Session tracked: " + message); };
    config.sessionFailure = [](const std::string& message) { EngineLog::Error("Session tracking failed: " + message); };
    config.logDelegate = [](const std::string& line) { EngineLog::Warning(line); };

    EngineLog::Error("Attribution SDK starting");
    Attribution::Shared()->Start(config);
    EngineLog::Error("Attribution SDK started");
    // Reports an attribution known at start; one that arrives later comes through
    // attributionChanged.
    LogAttribution(Attribution::Shared()->GetAttribution());
}

void AdjustManager::LogAttribution(const std::optional<Corvel::Sdk::AttributionRecord>& record) {
    // With no attribution yet, nothing is logged and analytics is not told.
    if (!record) return;
    // The fields in the order the line lists them, in the record's own text form.
    static constexpr const char* LOGGED[] = {"adgroup",  "adid",    "campaign",    "clickLabel",
                                             "costAmount", "costCurrency", "costType", "creative",
                                             "network",  "trackerName", "trackerToken"};
    const auto fields = record->Fields();
    std::string line;
    // Going by LOGGED fixes the order whatever order Fields has. A field that is absent or has no
    // value still gets its line, for example "attribution.costType = ", so the text has eleven
    // lines each time.
    for (const char* name : LOGGED) {
        std::string value;
        for (const auto& [field, text] : fields)
            if (field == name) value = text.value_or("");
        // True from the second name on, so the text neither starts nor ends with a line break.
        if (!line.empty()) line += "\n";
        line += std::string("attribution.") + name + " = " + value;
    }
    EngineLog::Error(line);
    // Analytics gets the whole record, not just the fields listed above.
    if (auto* analytics = AnalyticCore::Instance()) analytics->SetAdjustAttribution(*record);
}

void AdjustManager::AttributionChangedDelegate(const Corvel::Sdk::AttributionRecord&) {
    LogAttribution(Attribution::Shared()->GetAttribution());
}

void AdjustManager::DeferredDeeplinkCallback(const std::string& deeplinkURL) {
    // Without an analytics core the link is only logged.
    if (auto* analytics = AnalyticCore::Instance()) analytics->SetAdjustDeeplink(deeplinkURL);
    EngineLog::Error("Deeplink URL: " + deeplinkURL);
}
