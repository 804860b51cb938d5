/*
 * Carries a session from the start-up waits to reconciled progress: StartUp opens the connection,
 * OnLogin asks for the player's data, and OnDataUpdated compares the reply with the local
 * preferences. Local levels count from 0 and server levels from 1, so a level gains or loses one
 * whenever it crosses between them. A conflict is parked in the preferences until TryResolve can
 * offer it in the menu, and ResolveUserDataConflictCallback then writes the choice to both sides.
 * The flag inResolve holds back comparison and level pushes while the question is open, and oldID
 * remembers which player the last completed update belonged to.
 */
#include "game/app/Network.h"

#include "backend/api/BrivoApi.h"
#include "backend/api/UserData.h"
#include "backend/api/UserAttributes.h"
#include "backend/record/ExceptionText.h"
#include "backend/session/BrivoAuthCommunicator.h"
#include "backend/session/BrivoCommunicator.h"
#include "backend/session/FacebookAuthProvider.h"
#include "backend/session/FacebookProvider.h"
#include "backend/transport/BrivoConfig.h"
#include "game/app/AnalyticsReports.h"
#include "game/app/Currency.h"
#include "game/app/PlayerPrefsHelper.h"
#include "game/app/Server.h"
#include "game/app/TestLogic.h"
#include "game/app/UserDataConflictResolver.h"
#include "game/services/ATTInit.h"
#include "platform/engine/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Preferences.h"
#include "platform/runtime/EngineLog.h"
#include "platform/sdk/ProductAnalytics.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string_view>

using Corvel::EngineLog;
using Corvel::Brivo::BrivoApi;
using Corvel::Social::FacebookProvider;

namespace {

Corvel::Preferences& Prefs() { return Corvel::Engine::Current().Prefs(); }

// The attributes that go through their typed property (sent only when changed).
constexpr std::array<std::string_view, 4> TYPED_ATTRIBUTES = {"currentLevel", "trueLevel", "chestWinCount",
                                                              "chestWinKeysCount"};

bool IsTyped(std::string_view key) {
    for (auto typed : TYPED_ATTRIBUTES)
        if (typed == key) return true;
    return false;
}

std::string Truth(bool value) { return value ? "True" : "False"; }

}  // namespace

// The hooks are built on the first call, so an owner can fill them at any time, and every caller
// shares the same set.
Network::Hooks& Network::Services() {
    static Hooks hooks;
    return hooks;
}

// ---- life

void Network::Awake() {
    MonoSingleton<Network>::Awake();
    if (Enabled()) gameObject().KeepAcrossScenes();  // a duplicate has disabled itself
}

void Network::Start() { StartRoutine(StartUp()); }

// The consent gate is a flag of the services above; reading it needs nothing of them but the flag.
bool Network::ConsentReady() { return ATTInit::Ready; }
bool Network::ConfigReady() { return TestLogic::IsInitialized(); }

// Both gates must open before StartAuth, because InitConfig reads the remote configuration once
// and does not try again.
Corvel::Routine Network::StartUp() {
    co_await Corvel::WaitUntil(&Network::ConsentReady);
    co_await Corvel::WaitUntil(&Network::ConfigReady);
    StartAuth();
    SetAdId();
}

// ---- start of the connection

void Network::StartAuth() {
    // The configuration and the Facebook provider are put in place before the server starts.
    // InitConfig may give up early, and the other two steps still run.
    InitConfig();
    InitAuth();
    SetServer();
}

void Network::InitConfig() {
    // The configuration holds the client key: no part of its text goes to the log.
    auto* logic = TestLogic::Instance();
    // A missing TestLogic instance, a missing value and an empty text all end in the same error
    // below.
    const std::optional<std::string> text = logic ? logic->GetBrivoConfig() : std::nullopt;
    if (!text || text->empty()) {
        EngineLog::Error("[Network] no \"brivo_config\" value; the backend configuration is left as it is");
        return;
    }
    Corvel::BrivoObjectPtr record;
    try {
        record = Corvel::BrivoObject::FromJSONString(*text);
    } catch (const std::exception&) {
        // A parse that throws is turned into a null record, so malformed text is reported by the
        // same check as text that yields no object.
        record = nullptr;
    }
    if (!record) {
        EngineLog::Error("[Network] \"brivo_config\" is not a JSON object; the backend configuration is left as it is");
        return;
    }
    Corvel::Brivo::BrivoConfig::Init(record, engine().GetDispatcher());
}

void Network::InitAuth() {
    EngineLog::Log("Инициализация аутентификации");
    Corvel::Brivo::BrivoAuthCommunicator::AddAuthProvider<FacebookAuthProvider>();
}

void Network::SetServer() { Server::Instance()->StartServer(); }

// ---- writes

void Network::PushData(const std::string& key, const Corvel::BrivoValue& value) {
    const auto& module = BrivoApi::UserAttr();
    // Without the module or its attributes the value is dropped silently; nothing is queued for a
    // later push.
    if (!module || !module->UserAttributes()) return;
    // Keys outside the typed list, such as "facebookBlob", are passed on as they come. The typed
    // ones must first convert to a 32-bit whole number.
    if (!IsTyped(key)) {
        module->Set(key, value, nullptr);
        return;
    }
    std::int32_t number = 0;
    if (!value.ConvertTo(number)) {
        EngineLog::Error("[Network] PushData: \"" + key + "\" takes a whole number; the value is dropped");
        return;
    }
    module->UserAttributes()->TrySet<std::int32_t>(key, number);
}

void Network::SetPreference(const std::string& key, int value) {
    if (auto* writer = PlayerPrefsHelper::Instance()) writer->SetInt(key, value);
    else Prefs().SetInt(key, value);  // no verified writer in this scene
}

void Network::SetPreference(const std::string& key, const std::string& value) {
    if (auto* writer = PlayerPrefsHelper::Instance()) writer->SetString(key, value);
    else Prefs().SetString(key, value);
}

// ---- login and attributes

void Network::OnLogin() {
    AnalyticsReports::Send<&AnalyticsReports::CastServerLogin>("success", "n/a");
    EngineLog::Log("Авторизация завершена");
    if (Corvel::Brivo::BrivoCommunicator::Instance()->Auth()->JustRegistered) EngineLog::Log("Новая регистрация");
    EngineLog::Log("Запрашиваем данные пользователя");
    auto* server = Server::Instance();
    server->UpdateUserData();
    server->UpdateGameVars();
    // The replies to the requests above are handled in OnDataUpdated, so this call is for a
    // conflict that was already stored, perhaps in an earlier run.
    TryResolve();
    Corvel::UserData::Instance()->GetUserName();
}

bool Network::FacebookLoggedIn() {
    auto sdk = Corvel::Sdk::SocialSdk::Shared();
    return sdk->IsInitialized() && sdk->IsLoggedIn();
}

// With local level 4 a server level of 5 agrees, while 9 differs and can be a conflict. An empty
// oldID gives false, and the default id "0" must match the one OnDataUpdated stores, or a player
// without an id would seem to have changed.
bool Network::ConflictConditions(int serverLevel, int localLevel) const {
    return serverLevel != localLevel + 1 && !inResolve && oldID && *oldID != Prefs().GetString(PLAYER_ID_KEY, "0") &&
           FacebookLoggedIn();
}

void Network::OnDataUpdated() {
    const auto attributes = Server::Instance()->UserData;
    if (!attributes) {
        EngineLog::Error("[Network] OnDataUpdated without attributes");
        return;
    }
    const auto& s = *attributes;
    // The payer mark is only ever set here; a later reply without payment does not clear it.
    if (s.hasPaid() == HAS_PAID) SetPreference(PAYER_KEY, 1);
    EngineLog::Log("Данные пользователя получены и применены");
    // The profile is fetched only while the server holds none, so one stored blob stops further
    // requests.
    if (FacebookLoggedIn() && s.facebookBlob().value_or("").empty()) FetchFBProfile();
    LogCondition();

    const int local = Prefs().GetInt(CURRENT_LEVEL_KEY, 0);
    if (ConflictConditions(s.currentLevel(), local)) {
        if (s.currentLevel() < 1 || s.trueLevel() < 1) {
            // Not a level the player could have reached: no question is stored for it.
            EngineLog::Error("[Network] the server's levels " + std::to_string(s.currentLevel()) + "/" +
                             std::to_string(s.trueLevel()) + " are no levels; no conflict is kept");
        } else {
            SetPreference(DATA_RESOLVE_KEY, 1);
            // Stored in the local numbering, so a server level of 12 is kept as 11 and can be
            // compared directly with "currentLevel".
            SetPreference(RESOLVE_LEVEL_KEY, s.currentLevel() - 1);
            SetPreference(RESOLVE_TRUE_LEVEL_KEY, s.trueLevel() - 1);
            auto* wallet = Currency::Instance();
            if (wallet->Count() < s.money()) wallet->Set(s.money());  // coins are never lowered here
            TryResolve();
            // Leaving here keeps oldID at the previous player, so a later update can still find
            // the conflict if it was not answered. The day counter and the advertising id are then
            // refreshed by the callback instead.
            return;
        }
    }
    // Also reached when the server's levels were rejected above: with server level 0 and local 3,
    // 3 >= -1 holds and 4 is pushed. With server level 9 and local 4, 4 >= 8 fails and the higher
    // server level stays. Only the current level decides; the true level follows it.
    if (!inResolve && FacebookLoggedIn() && local >= s.currentLevel() - 1) {
        PushData(CURRENT_LEVEL_KEY, local + 1);
        PushData(TRUE_LEVEL_ATTRIBUTE, Prefs().GetInt(TRUE_CURRENT_LEVEL_KEY, 0) + 1);
    }
    // Must come after the conflict check: recorded earlier, the two ids would always be equal and
    // no conflict could arise.
    oldID = Prefs().GetString(PLAYER_ID_KEY, "0");
    SetDaysFromStart(s.currentLevel());
    if (firstUpdate) SetAdId();
    Corvel::Sdk::ProductAnalytics::Shared()->SetUserPropertyText(SOCIAL_ID_PROPERTY, Prefs().GetString(FB_ID_KEY, ""));
    firstUpdate = false;
}

// Logs the five parts of ConflictConditions one by one and in the same order, without stopping at
// the first false one. A condition changed there needs the same change here.
void Network::LogCondition() {
    const auto attributes = Server::Instance()->UserData;
    const int serverLevel = attributes ? attributes->currentLevel() : 0;
    EngineLog::Log("Условия мержа:");
    EngineLog::Log(Truth(serverLevel != Prefs().GetInt(CURRENT_LEVEL_KEY, 0) + 1));
    EngineLog::Log(Truth(!inResolve));
    EngineLog::Log(Truth(oldID.has_value()));
    EngineLog::Log(Truth(oldID && *oldID != Prefs().GetString(PLAYER_ID_KEY, "0")));
    EngineLog::Log(Truth(FacebookLoggedIn()));
}

// ---- the conflict question

void Network::TryResolve() {
    // An empty hook or a "not in menu" answer leaves the conflict in the preferences for a later
    // call. The flag below defaults to 1, but the level defaults to 0, so empty preferences offer
    // nothing.
    const auto& inMenu = Services().InMenu;
    if (!inMenu || !inMenu()) return;
    // A stored server level of 0 (level 1) loses nothing, and a negative one is no level at all.
    if (Prefs().GetInt(DATA_RESOLVE_KEY, 1) == 1 && Prefs().GetInt(RESOLVE_LEVEL_KEY, 0) > 0 &&
        Prefs().GetInt(RESOLVE_TRUE_LEVEL_KEY, 0) >= 0)
        ResolveUserDataConflict();
}

void Network::ResolveUserDataConflict() {
    // Searched anew each time, since this object outlives scene changes and the popup belongs to a
    // scene.
    conflictResolver = engine().FindFirstOfType<UserDataConflictResolver>();
    if (!conflictResolver) {
        EngineLog::Error("[Network] a progress conflict waits, but the scene has no conflict popup");
        return;
    }
    // Set only once a popup is found. Set before the check above, it would stay true with no
    // callback to clear it, and block later conflicts and level pushes.
    inResolve = true;
    // The answer may come after this object is gone; the callback tests the reference before using
    // it.
    Corvel::Ref<Network> self(this);
    conflictResolver->ResolveUserData(Prefs().GetInt(CURRENT_LEVEL_KEY, 0), Prefs().GetInt(RESOLVE_LEVEL_KEY, 0),
                                      Prefs().GetInt(TRUE_CURRENT_LEVEL_KEY, 0),
                                      Prefs().GetInt(RESOLVE_TRUE_LEVEL_KEY, 0), [self](int level, int trueLevel) {
                                          if (self) self->ResolveUserDataConflictCallback(level, trueLevel);
                                      });
}

void Network::ResolveUserDataConflictCallback(int absLevel, int trueLevel) {
    // Cleared before the levels are checked, so even an unusable answer ends the question and is
    // not offered again.
    SetPreference(DATA_RESOLVE_KEY, 0);
    inResolve = false;
    if (absLevel < 0 || trueLevel < 0) {
        EngineLog::Error("[Network] the chosen levels " + std::to_string(absLevel) + "/" + std::to_string(trueLevel) +
                         " are no levels; the progress is left as it is");
        return;
    }
    if (const auto& setLevels = Services().SetLevels) setLevels(absLevel, trueLevel);
    EngineLog::Log("Конфликт данных разрешён, запись на сервер");
    // The choice is in local numbering: a chosen level 7 is stored as 7 and pushed as 8, which
    // makes the next comparison agree.
    SetPreference(CURRENT_LEVEL_KEY, absLevel);
    PushData(CURRENT_LEVEL_KEY, absLevel + 1);
    SetPreference(TRUE_CURRENT_LEVEL_KEY, trueLevel);
    PushData(TRUE_LEVEL_ATTRIBUTE, trueLevel + 1);
    SetAdId();
    SetDaysFromStart(absLevel + 1);
    // Raised last, so a view that reads the preferences finds the chosen levels.
    ProgressResolved.RaiseEach([](std::exception_ptr error) {
        EngineLog::Exception("[Network] a progress view failed to refresh: " + Corvel::ExceptionText(error, "unknown error"));
    });
}

// ---- day counter and analytics fields

int Network::DaysSinceRegistration(std::int64_t now, std::int64_t regTS) {
    // Counts elapsed 24-hour spans, not calendar days: 0 and 86399 seconds give day 1, 86400 gives
    // day 2. The division truncates towards zero, so a clock up to a day behind the registration
    // gives 1 or, at exactly one day, 0.
    return static_cast<int>((now - regTS) / SECONDS_PER_DAY + 1);
}

std::string Network::RegistrationDate(std::int64_t regTS) {
    using namespace std::chrono;
    // Rounds down to the start of the UTC day: 86399 gives 1970-01-01 and 86400 gives 1970-01-02.
    const year_month_day date{floor<days>(sys_seconds{seconds{regTS}})};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

void Network::SetDaysFromStart(int level) {
    const auto attributes = Server::Instance()->UserData;
    const std::int64_t regTS = attributes ? attributes->regTS() : 0;
    if (regTS > 0) {
        const auto sinceEpoch = engine().UtcNow().time_since_epoch();
        const auto now = static_cast<std::int32_t>(std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch).count());
        SetPreference(DAY_KEY, DaysSinceRegistration(now, regTS));
        SetPreference(INSTALL_DATE_KEY, RegistrationDate(regTS));
    } else {
        // No registration time: a count from 1970 would be no day count; the fields keep their values.
        EngineLog::Warning("[Network] the server gave no registration time; \"day\" and \"installDate\" are left as they are");
    }
    // Sent with or without a registration time, and after the preferences are written. Both
    // callers pass the level counted from 1.
    AnalyticsReports::Send<&AnalyticsReports::RefreshFields>(level);
}

void Network::SetAdId() {
    // The headless device knows its advertising id at once; a phone's answer would come later.
    Corvel::Sdk::ProductAnalytics::Shared()->SetUserPropertyText(ADVERTISING_ID_PROPERTY,
                                                                 engine().GetDevice().AdvertisingId());
}

// ---- Facebook

void Network::FbLogin() {
    Corvel::Ref<Network> self(this);
    FacebookProvider::Instance()->Init(
        [self] {
            if (self) self->OnFacebookInitialized();
        },
        [] {
            AnalyticsReports::Send<&AnalyticsReports::CastSocialNetworklogin>("facebook", "cancel");
            EngineLog::Log("User cancelled login");
        });
    // Runs as soon as Init returns, without regard to how the login ends.
    if (const auto& reset = Services().ResetInterstitialTimer) reset();
}

void Network::OnFacebookInitialized() {
    AnalyticsReports::Send<&AnalyticsReports::CastSocialNetworklogin>("facebook", "success");
    auto provider = FacebookProvider::Instance();
    // OnDataUpdated later reads this id and sends it as the "socialId" property.
    SetPreference(FB_ID_KEY, provider->GetPlayerUserID());
    EngineLog::Log("IS LOGGED IN FB");
    const auto token = provider->CurrentAccessToken();
    EngineLog::Log(token ? token->userId : std::string());
}

void Network::FetchFBProfile() {
    Corvel::Ref<Network> self(this);
    Corvel::Sdk::SocialSdk::Shared()->Api(PROFILE_REQUEST, Corvel::Sdk::SocialHttpMethod::Get, {},
                                          [self](const Corvel::Sdk::SocialApiResult& result) {
                                              if (self) self->FetchProfileCallback(result);
                                          });
}

void Network::FetchProfileCallback(const Corvel::Sdk::SocialApiResult& result) {
    // The reply is the player's personal data (name, e-mail, picture): it is stored, never logged.
    if (!result.error.empty()) {
        EngineLog::Error("[Network] the Facebook profile request failed: " + result.error);
        return;
    }
    Corvel::BrivoObjectPtr profile;
    try {
        // Parsed only to prove that the reply is a JSON object; the raw text is what gets stored.
        profile = Corvel::BrivoObject::FromJSONString(result.rawResult);
    } catch (const std::exception&) {
        profile = nullptr;
    }
    if (!profile) {
        EngineLog::Error("[Network] the Facebook profile reply is not a JSON object; it is not stored");
        return;
    }
    EngineLog::Log("Запись профиля ФБ (" + std::to_string(result.rawResult.size()) + " bytes)");
    PushData(FACEBOOK_BLOB_ATTRIBUTE, result.rawResult);
}
