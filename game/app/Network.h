#pragma once
// Network: starts the backend connection once consent and the remote configuration are ready, and
// keeps the player's level progress in step between the preferences (the truth while playing) and
// the server's attributes.
//
// After each login it asks for the attributes and game variables. When they arrive (OnDataUpdated,
// S = the server's attributes, L = the preference "currentLevel"):
//
//   server level   player id changed      Facebook     result
//   vs L + 1       since last update      logged in
//   -------------  ---------------------  -----------  -----------------------------------------
//   differs        yes                    yes          conflict kept ("dataResolve" 1, the server's
//                                                      levels aside, the wallet raised to S."money"),
//                                                      offered in the menu
//   any            (any other case)       yes          L >= server level - 1: both levels pushed;
//                                                      else nothing
//   any            any                    no           nothing pushed
//
// The first update of a run has no earlier id, so it never raises a conflict. A conflict whose
// server level is below 2 is never offered (a server level of 1 would lose nothing, and 0 or less
// is no level at all: such a reply is logged and stored as no conflict).
//
// PushData(key, value) is the one way the game writes server attributes; the level sequencer and
// the wallet call it (its shape fits their push hooks: LevelLoader::Services().PushData and the
// wallet's through CurrencyWiring::Connect). Before the game API exists it does nothing.
//
// The parts above this one (the level sequencer, the interstitial advertisement, the views that
// show progress) are reached through Services() and ProgressResolved, which their owners fill;
// without a level sequencer no conflict is offered.
//
// Lives for the whole run (its object is kept across scene changes). Main thread only.

#include "backend/record/BrivoObject.h"
#include "platform/engine/MonoSingleton.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/runtime/Event.h"
#include "platform/sdk/SocialSdk.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

class UserDataConflictResolver;

class Network : public Corvel::MonoSingleton<Network> {
public:
    // Preferences.
    static constexpr const char* CURRENT_LEVEL_KEY = "currentLevel";
    static constexpr const char* TRUE_CURRENT_LEVEL_KEY = "trueCurrentLevel";
    static constexpr const char* PLAYER_ID_KEY = "id";
    static constexpr const char* DATA_RESOLVE_KEY = "dataResolve";
    static constexpr const char* RESOLVE_LEVEL_KEY = "resolveLevel";
    static constexpr const char* RESOLVE_TRUE_LEVEL_KEY = "resolveTrueLevel";
    static constexpr const char* PAYER_KEY = "payer";
    static constexpr const char* DAY_KEY = "day";
    static constexpr const char* INSTALL_DATE_KEY = "installDate";
    static constexpr const char* FB_ID_KEY = "fbId";
    // Server attributes and product-analytics properties.
    static constexpr const char* TRUE_LEVEL_ATTRIBUTE = "trueLevel";
    static constexpr const char* FACEBOOK_BLOB_ATTRIBUTE = "facebookBlob";
    static constexpr const char* ADVERTISING_ID_PROPERTY = "advertisingId";
    static constexpr const char* SOCIAL_ID_PROPERTY = "socialId";
    static constexpr const char* PROFILE_REQUEST = "/me?fields=first_name,email,picture";
    static constexpr int HAS_PAID = 2;
    static constexpr int SECONDS_PER_DAY = 86400;

    // What the progress synchronisation calls of parts built above it; an empty entry is skipped.
    struct Hooks {
        std::function<bool()> InMenu;  // the level sequencer's menu state; empty: no sequencer
        std::function<void(int visualLevel, int internalLevel)> SetLevels;
        std::function<void()> ResetInterstitialTimer;
    };
    static Hooks& Services();
    // Raised after a conflict choice was stored: the views that show progress refresh on it.
    static inline Corvel::Event<> ProgressResolved;

    bool inResolve = false;
    Corvel::Ref<UserDataConflictResolver> conflictResolver;
    std::optional<std::string> oldID;
    bool firstUpdate = true;

    static void PushData(const std::string& key, const Corvel::BrivoValue& value);
    // A preference write through the verified writer (straight to the store when there is none).
    static void SetPreference(const std::string& key, int value);
    static void SetPreference(const std::string& key, const std::string& value);

    void StartAuth();
    void InitConfig();
    void InitAuth();
    void SetServer();

    void OnLogin();
    void OnDataUpdated();
    void TryResolve();
    void ResolveUserDataConflict();
    void ResolveUserDataConflictCallback(int absLevel, int trueLevel);

    void SetDaysFromStart(int level);
    void SetAdId();
    void UpdateUserFields() { SetAdId(); }

    void FbLogin();
    void OnFacebookInitialized();
    void FetchFBProfile();
    void FetchProfileCallback(const Corvel::Sdk::SocialApiResult& result);
    void LogCondition();

    // "day" and "installDate" for a registration at `regTS` seen at `now` (seconds since
    // 1970-01-01 UTC): whole days since then plus one, and the registration's UTC date.
    static int DaysSinceRegistration(std::int64_t now, std::int64_t regTS);
    static std::string RegistrationDate(std::int64_t regTS);

protected:
    void Awake() override;
    void Start() override;

private:
    Corvel::Routine StartUp();  // the start routine
    static bool ConsentReady();
    static bool ConfigReady();
    static bool FacebookLoggedIn();
    bool ConflictConditions(int serverLevel, int localLevel) const;
};
