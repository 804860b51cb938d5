#pragma once
// TestLogic: the game's A/B switches and tuning values, one getter each with its remote key and
// its default (below), over the remote configuration of FirebaseHelper; plus the start-up work
// that goes with it. It lives on an object of the loader scene that survives scene changes.
//
//   if (TestLogic::Instance()->GetPictureZoom()) ...      // instance getters
//   if (TestLogic::GetLeaderboardEnabled()) ...           // static getters
//
// At start it counts the start ("STARTS_COUNT"), sets the level-content roots, starts the
// play-time counter ("InGameTime", one step per second of real time), reads the built-in
// "remote_config_defaults.json" and starts FirebaseHelper; it pushes values to other parts of the
// game at start and again once the configuration is initialised (UpdateValues).
//
// Getters read the configuration map at each call and never fail: a missing key or a value that
// does not convert gives the default. Main thread only, except the getters, which are safe from
// any thread.

#include "backend/record/BrivoObject.h"
#include "game/app/FirebaseHelper.h"
#include "game/app/LoaderConfig.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/LogViewer.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TestLogic : public Corvel::Component {
public:
    static constexpr const char* STARTS_COUNT_KEY = "STARTS_COUNT";
    static constexpr const char* IN_GAME_TIME_KEY = "InGameTime";
    static constexpr const char* USE_AMPLITUDE_KEY = "use_amplitude";
    static constexpr const char* DEFAULTS_FILE = "remote_config_defaults.json";
    static constexpr const char* FETCH_FINISHED_EVENT = "RemoteConfig Fetch Finished";
    static constexpr const char* TEST_FIELD_PREFIX = "test_";
    // The level-content roots: two hosts (both the local stand-in server here) sharing one path.
    static constexpr const char* MAIN_CONTENT_HOST = "http://127.0.0.1:47782/";
    static constexpr const char* FALLBACK_CONTENT_HOST = "http://localhost:47782/";
    static constexpr const char* CONTENT_PATH = "vlx/5-9c/";
    static constexpr int LOG_VIEWER_CIRCLES = 8;
    // Touch gestures: with picture zoom on / off.
    static constexpr float ZOOM_SWIPE_LENGTH = 20.0f, NO_ZOOM_SWIPE_LENGTH = 200.0f;
    static constexpr double ZOOM_LONG_TAP_SECONDS = 0.5, NO_ZOOM_LONG_TAP_SECONDS = 1.0;

    // Where the value update hands values on to parts of the game built above this one. Each
    // part sets its own entry when it starts; an empty entry is skipped.
    struct Receivers {
        std::function<void(const std::optional<std::string>& testName)> SetTestName;  // product analytics
        std::function<void()> InitAnalytics;  // product analytics, when its component exists
        std::function<void(const std::string& name, const Corvel::BrivoObjectPtr& properties)> TrackEvent;
        std::function<void(const std::vector<int>& keys)> SetWinnerChestKeys;
        std::function<void(const std::vector<int>& coins)> SetWinnerChestRewards;
        std::function<void()> SetDebugButtons;  // the menu, when it exists
        // Tuning fields replaced after an in-time fetch by the int value of their key, each with
        // its current value as the default (the prize wheel's constants).
        std::vector<std::pair<std::string, int*>> FetchedInts;
    };
    static Receivers& Targets();

    // The cached instance, else the first TestLogic of the loaded scenes (nullptr when none).
    static TestLogic* Instance();
    // The remote configuration's initialisation has ended (fetched or not).
    static bool IsInitialized() { return FirebaseHelper::Initialized(); }

    template <class T>
    static T GetConfigValue(std::string_view key, T default_value) {
        return FirebaseHelper::GetConfigValue<T>(key, std::move(default_value));
    }

    // ---- getters: remote key, default
    static bool GetLeaderboardEnabled();                     // "abLeaderboard", false
    static bool GetChampionshipEnabled();                    // "abChampTour", true
    std::optional<std::string> GetCDNImagesLink() const;     // "cdn_images_root_link", none
    std::optional<std::string> GetCDNFallbackImagesLink() const;  // "cdn_images_root_link_failback", none
    std::optional<std::string> GetBrivoConfig() const;       // "brivo_config" (JSON), none
    bool GetTutorialState() const;                           // "tutorial_state", true
    bool GetFbBtState() const;                               // "fb_bt_active", false
    bool GetShowSkipBt() const;                              // no key, always true
    bool GetShowSkipBt60() const;                            // "show_skip_bt60", false
    bool GetSkipBtParticipant() const;                       // "skip_bt_participant", false
    bool GetTtimeIsUpPurchaseBt() const;                     // "show_time_is_up_purchase_bt", false
    bool GetPictureZoom() const;                             // "picture_zoom", false
    bool GetFoundZoneMissclick() const;                      // "found_zone_missclick", false
    bool GetInstantShowAd() const;                           // "instant_ad_show", false
    static bool GetWinnerChestEnabled();                     // "winner_chest_enabled", false
    static bool GetOffersEnabled();                          // "offers_enabled", false
    static bool GetWheelEnabled();                           // "wheel_enabled", false
    bool GetVipSubscriptionAvailable() const;                // "vip_subscription", false
    static int GetAdTimeout();                               // "ad_timeout", 0
    static bool GetAdOnAppUnpauseEnabled();                  // "abReturnInterstitial" > 0, false
    static bool GetAmplitudeEnabled();                       // preference "use_amplitude" == 1, false
    static int GetHintButtonWidth();                         // "hint_width", 0
    static int GetHintButtonColor();                         // "hint_color", 0
    static bool GetHintButtonGlowEnabled();                  // "hint_light", false
    static bool GetHintButtonArrowEnabled();                 // "hint_arrow", false
    static int GetHintButtonTimeout();                       // "hint_timeout", 0
    static bool GetTutorialHintPriceIconEnabled();           // "ab_tutorial_icon", true
    static bool GetTutorialHintEnabled();                    // "tutorial_usehint", true
    static bool GetTutorialCoinEnabled();                    // "ab_tutorial_v2", false
    static bool GetNotificationSortEnable();                 // "notificationsSort", false
    static bool AbInterstitialAfterRewarded();               // "abInterstitialAfterRewarded", false

    // ---- state
    bool InTestMode = false;  // not "is_live" (default false) at each value update
    bool MoneyCheat = false;  // set on the scene object only
    Corvel::Ref<Corvel::LogViewer> reporter;
    static inline ::LoaderConfig LoaderConfig;
    static inline std::string ImagesUrlsStr;
    static inline int InGameTime = 0;       // seconds of play over all runs
    static inline int AppStartedCount = 0;  // earlier starts (0 at the first)

    // ---- steps
    void SetDefaultUrls();
    void UpdateValues();
    void OnFirebaseInitialized(bool fetched);
    Corvel::Routine InGameTimerRoutine();

protected:
    void Start() override;
    void OnDestroy() override;
};
