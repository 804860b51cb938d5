#pragma once
// AnalyticCore: the game's analytics hub and the backend client's analytics tracker. It lives on
// an object that survives scene changes; every other part reaches it through Instance().
//
// - The two product-analytics services (Sdk::ProductAnalytics, the primary; Sdk::BufferedAnalytics,
//   the secondary) start only while the preference "use_amplitude" is 1 (Init). Until then every
//   event of the game and every report of the backend is dropped (the start gate); the mirror
//   events to the remote-configuration service still go out.
// - Every event gets the common properties "day", "installDate", "levelBest" and, when a
//   reachability source is set, "internet_status" (they overwrite keys of the same name) and goes
//   to both services; the secondary's buffer is sent after each level start and finish.
// - Engine log lines of the exception level become "Error" events; a line written while one is
//   being reported is not reported again.
// - The event catalogue (one Cast operation per event) is in AnalyticCoreCatalogue.cpp.
//
// Threads: the game calls it on the main thread. The backend may call IsInitialized,
// CheckErrorCodeTracking, SetUserId and SetUserProperty from any thread: the first two only read,
// the other two are handed to the main thread. Log lines from other threads are handed over too.

#include "backend/record/BrivoObject.h"
#include "backend/transport/IAnalyticsTracker.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/runtime/EngineLog.h"
#include "platform/sdk/AnalyticsProperties.h"
#include "platform/sdk/AttributionRecord.h"
#include "platform/sdk/ProductAnalytics.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AnalyticCore : public Corvel::Component, public Corvel::Brivo::IAnalyticsTracker {
public:
    static constexpr const char* USE_AMPLITUDE_KEY = "use_amplitude";
    static constexpr const char* SESSION_LEVEL_STARTS_KEY = "sessionLevelStarts";
    static constexpr const char* SESSION_LEVELS_COMPLETED_KEY = "sessisonLevelsCompleted";
    static constexpr const char* ERROR_EVENT = "Error";
    static constexpr const char* LEVEL_START_EVENT = "Level start";
    static constexpr const char* LEVEL_FINISH_EVENT = "Level finish";
    // Whole content-loader failures from which level events carry the fallback content root.
    static constexpr int CONTENT_FALLBACK_FAILS = 3;
    // The built-in file with the primary service's API keys (test and production).
    static constexpr const char* KEYS_FILE = "analytics_keys.json";

    // One found difference of a finished level, as "Level finish" reports it.
    struct ZoneReport {
        int zoneInd = 0;
        int zoneTime = 0;  // seconds
    };

    // Values that parts built above this one provide; an empty entry counts as absent.
    struct Sources {
        std::function<int()> ContentLoadFailCount;          // the level content loader's failures
        std::function<std::string()> InternetStatus;        // the reachability checker, when one exists
    };
    static Sources& Inputs();

    // The cached instance, else the first AnalyticCore of the loaded scenes (cached; may be null).
    static AnalyticCore* Instance();

    // ---- the backend's tracker interface
    bool IsInitialized() const override { return initialized_.load(); }
    void SetUserId(const std::string& uid) override;
    void SetUserProperty(const std::string& name, const std::string& value) override;
    void TrackEvent(const std::string& name, const Corvel::BrivoObjectPtr& properties) override;
    void TrackError(const std::string& name, std::exception_ptr error, const Corvel::BrivoObjectPtr& properties) override;
    bool CheckErrorCodeTracking(const std::string& messageType, const std::string& errorCode) override;

    // ---- typed user properties (no start check: callers use them once the services run)
    // Not supported: throws std::logic_error.
    void SetUserProperty(const std::string& name, const Corvel::BrivoObjectPtr& value);
    void SetUserProperty(const std::string& name, const char* value) { SetUserProperty(name, std::string(value)); }
    void SetUserProperty(const std::string& name, int value);
    void SetUserProperty(const std::string& name, float value);
    void SetUserProperty(const std::string& name, double value);
    void SetUserProperty(const std::string& name, bool value);
    void SetUserProperty(const std::string& name, const std::vector<int>& values);

    // ---- operations
    void Init();
    bool Started() const { return client_ != nullptr; }
    void ClearSessionVariables();
    void RefreshFields(int level);
    void SetTestName(const std::optional<std::string>& testName);
    void SetAdjustAttribution(const Corvel::Sdk::AttributionRecord& record);
    void SetAdjustDeeplink(const std::string& link);
    Corvel::Routine SetFirebaseUserId(std::string id);
    void LogCallback(const std::string& condition, const std::string& stackTrace, Corvel::LogLevel type);

    // ---- the event catalogue
    void CastServerRegister(const std::string& result);
    void CastUserInit();
    void CastAchievement();
    void CastServerConnect(const std::string& result);
    void CastServerLogin(const std::string& result, const std::string& type);
    void CastServerDisconnect();
    void CastLoadResourses(const std::string& type, const std::string& result);  // sends nothing
    void CastAppStarrted();
    void CastTutorial(const std::string& type);
    void CastPolicyShown();
    void CastPolicyInteract(const std::string& type);
    void CastCurrencyIncreased(const std::string& location, int value);
    void CastCurrencyDecreased(const std::string& location, int value);
    void CastLevelStart(const std::string& type, int level, int stage, int diffsAll);
    void CastLevelFinish(const std::string& result, const std::string& type, int level, int stage, int diffsAll,
                         int diffsFound, int progress, int time, int hints, int hintsFree, int boosters, int misclicks,
                         const std::vector<ZoneReport>& processInfo);
    void CastWindowShown(const std::string& type);
    void CastAdShown(const std::string& type, const std::string& result, int level);  // sends nothing
    void CastIapFail(const std::string& product, const std::string& location, int level, int stage,
                     const std::string& reason);
    void CastSocialNetworklogin(const std::string& name, const std::string& result);
    void CastRateUs(const std::string& result);
    void CastSupport();  // sends nothing
    void NotificationReceived(const std::string& type, const std::string& payload);
    void CastAdRevenue(double revenue, const std::string& networkName, const std::string& adUnitIdentifier,
                       const std::string& placement, const std::string& countryCode);
    void CastChampionshipFinished(int place, int reward);
    void CastChangeUser(const std::string& toUser);
    void CastAttribution(const std::string& campaignId, const std::string& campaign, const std::string& creativeId,
                         const std::string& creative, const std::string& group, const std::string& raw);
    void SetAttributonProperties(const std::string& campaignId, const std::string& campaign,
                                 const std::string& creativeId, const std::string& creative, const std::string& group,
                                 const std::string& raw);
    void CastError(const std::string& logh, const std::string& stackTrace);

    // The primary service's properties of an event, in the map's order (other kinds as JSON text).
    static Corvel::Sdk::AnalyticsProperties ToProperties(const Corvel::BrivoMap& map);

    bool userInitSent = false;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;

private:
    // The start gate: false (do nothing) while not started and "use_amplitude" is off; otherwise
    // starts the services when needed.
    bool PassGate();
    bool RunsOnMainThread() const;
    void PostToMain(std::function<void(AnalyticCore&)> action);
    void AddCommonProperties(Corvel::BrivoObject& properties) const;
    std::optional<std::string> ImagesRootLink() const;
    // The key of the primary service for the mode (configuration; empty when not configured).
    static std::string ApiKey(bool testMode);

    std::shared_ptr<Corvel::Sdk::ProductAnalytics> client_;
    std::atomic<bool> initialized_{false};
    std::uint64_t logCallbackId_ = 0;
    bool registeredAsTracker_ = false;
};
