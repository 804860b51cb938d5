/*
 * Sends the game's events, errors and user properties to the analytics services once a preference
 * switches them on. Awake makes one component the shared instance and points the hooks of
 * TestLogic and AnalyticsReports at it; Start then resets the session counters and calls Init,
 * which sets the client that other methods test for. Catalogue events go through TrackEvent, whose
 * gate can also start the client later, while user properties go straight to the client. Work
 * arriving on another thread is posted to the main thread with a life token, so it is dropped if
 * the component has died. OnDestroy takes back the hooks and the tracker registration.
 */
#include "game/services/AnalyticCore.h"

#include "backend/record/ExceptionText.h"
#include "backend/transport/Analytics.h"
#include "game/app/AnalyticsReports.h"
#include "game/app/FirebaseHelper.h"
#include "game/app/SceneInstance.h"
#include "game/app/TestLogic.h"
#include "platform/engine/BuiltinFiles.h"
#include "platform/engine/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Preferences.h"
#include "platform/runtime/Dispatcher.h"
#include "platform/sdk/BufferedAnalytics.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <stdexcept>

using Corvel::BrivoObject;
using Corvel::BrivoObjectPtr;
using Corvel::BrivoValueKind;
using Corvel::EngineLog;
using Corvel::Preferences;

namespace {

// Returns the slot itself by reference, so Awake and OnDestroy can assign to it.
Corvel::Ref<AnalyticCore>& CachedInstance() { return SceneInstance<AnalyticCore>::Cached(); }

constexpr const char* TRACK_ERROR_LOG = "[Brivo AnalyticsTracker] TrackError ";

// Read afresh on each call, so turning the preference on during a run takes effect at the next
// gated call. Only the value 1 counts as on; a missing key reads as 0.
bool AmplitudeOn() { return Preferences::Current()->GetInt(AnalyticCore::USE_AMPLITUDE_KEY, 0) == 1; }

// Fits a backend value into the kinds the services take: smaller integers widen to 64 bits, float
// widens to double, and any kind without a case of its own becomes JSON text.
Corvel::Sdk::AnalyticsValue ToValue(const Corvel::BrivoValue& value) {
    switch (value.Kind()) {
        case BrivoValueKind::Null: return nullptr;
        case BrivoValueKind::Bool: return *value.Get<bool>();
        case BrivoValueKind::Int32: return std::int64_t{*value.Get<std::int32_t>()};
        case BrivoValueKind::Int64: return *value.Get<std::int64_t>();
        case BrivoValueKind::UInt16: return std::int64_t{*value.Get<std::uint16_t>()};
        case BrivoValueKind::UInt32: return std::int64_t{*value.Get<std::uint32_t>()};
        case BrivoValueKind::UInt64: {
            const std::uint64_t v = *value.Get<std::uint64_t>();
            // The service's integers are signed. 9223372036854775807 still fits and stays an
            // integer; 9223372036854775808 would turn negative in a cast, so it goes as a double,
            // which keeps the size but may lose the lowest digits.
            if (v <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return static_cast<std::int64_t>(v);
            return static_cast<double>(v);
        }
        case BrivoValueKind::Float: return static_cast<double>(*value.Get<float>());
        case BrivoValueKind::Double: return *value.Get<double>();
        case BrivoValueKind::String: return *value.Get<std::string>();
        default: return BrivoObject::ConvertToJSONString(value);
    }
}

}  // namespace

// The static is built on first use, so other parts can fill in their sources before any
// AnalyticCore exists. The entries are shared by all instances and are not locked.
AnalyticCore::Sources& AnalyticCore::Inputs() {
    static Sources sources;
    return sources;
}

AnalyticCore* AnalyticCore::Instance() { return SceneInstance<AnalyticCore>::Find(); }

Corvel::Sdk::AnalyticsProperties AnalyticCore::ToProperties(const Corvel::BrivoMap& map) {
    Corvel::Sdk::AnalyticsProperties out;
    out.reserve(map.Count());
    for (const auto& [key, value] : map) out.emplace_back(key, ToValue(value));
    return out;
}

// ---- life

void AnalyticCore::Awake() {
    auto& cached = CachedInstance();
    // The cache may already hold this very component, because Instance() can find and store it
    // before Awake runs. Only a different cached component makes this one a duplicate, which
    // leaves before it touches the shared hooks.
    if (cached && cached.Get() != this) {
        Corvel::GameObject::Destroy(&gameObject());
        return;
    }
    cached = this;
    gameObject().KeepAcrossScenes();
    auto& targets = TestLogic::Targets();
    // The hooks look the instance up on each call instead of capturing this, so a call made when
    // there is no instance does nothing.
    targets.SetTestName = [](const std::optional<std::string>& testName) {
        if (auto* core = Instance()) core->SetTestName(testName);
    };
    targets.InitAnalytics = [] {
        if (auto* core = Instance()) core->Init();
    };
    targets.TrackEvent = [](const std::string& name, const BrivoObjectPtr& properties) {
        if (auto* core = Instance()) core->TrackEvent(name, properties);
    };
    auto& reports = AnalyticsReports::Targets();
    reports.CastWindowShown = [](const std::string& type) {
        if (auto* core = Instance()) core->CastWindowShown(type);
    };
    reports.CastError = [](const std::string& logh, const std::string& stackTrace) {
        if (auto* core = Instance()) core->CastError(logh, stackTrace);
    };
    reports.CastServerConnect = [](const auto& result) {
        if (auto* core = Instance()) core->CastServerConnect(result);
    };
    reports.CastServerLogin = [](const auto& result, const auto& type) {
        if (auto* core = Instance()) core->CastServerLogin(result, type);
    };
    reports.CastServerDisconnect = [] {
        if (auto* core = Instance()) core->CastServerDisconnect();
    };
    reports.CastServerRegister = [](const auto& result) {
        if (auto* core = Instance()) core->CastServerRegister(result);
    };
    reports.CastSocialNetworklogin = [](const auto& name, const auto& result) {
        if (auto* core = Instance()) core->CastSocialNetworklogin(name, result);
    };
    reports.SetUserId = [](const auto& uid) {
        if (auto* core = Instance()) core->SetUserId(uid);
    };
    reports.RefreshFields = [](int level) {
        if (auto* core = Instance()) core->RefreshFields(level);
    };
}

void AnalyticCore::OnEnable() {
    // Log lines come on the writing thread; the hook itself runs on the main thread.
    std::weak_ptr<const void> life = LifeToken();
    // Fetched here because the hook may run on another thread, where going through the component
    // to reach the engine could touch one that is already gone.
    Corvel::Dispatcher* mainThread = &engine().GetDispatcher();
    logCallbackId_ = EngineLog::AddCallback([this, life, mainThread](Corvel::LogLevel level, const std::string& text) {
        if (level != Corvel::LogLevel::Exception) return;
        if (mainThread->IsMainThread()) {
            if (!life.expired()) LogCallback(text, "", level);
            return;
        }
        // The text is captured by value, since the reference given to the hook need not outlive
        // the call. The life check waits until the task runs, as the component may die in between.
        mainThread->Post([this, life, text, level] {
            if (!life.expired()) LogCallback(text, "", level);
        });
    });
}

void AnalyticCore::OnDisable() {
    // An id of 0 means that no hook is registered, so a second disable does nothing.
    if (logCallbackId_) EngineLog::RemoveCallback(logCallbackId_);
    logCallbackId_ = 0;
}

void AnalyticCore::Start() {
    // Must come before Init, which sends the stored counters as user properties. In the other
    // order, a previous run that ended with 7 level starts would be reported as 7 for this one.
    ClearSessionVariables();
    Init();
}

void AnalyticCore::OnDestroy() {
    // The tracker was registered with a deleter that does nothing, because the engine owns this
    // component. The registration therefore does not keep it alive and has to be withdrawn here,
    // but only by the component that made it.
    if (registeredAsTracker_) Corvel::Brivo::Analytics::SetTracker(nullptr, engine().GetDispatcher());
    registeredAsTracker_ = false;
    // A duplicate destroyed by Awake also comes through here. Without this test it would clear the
    // hooks of the instance that is still in use.
    if (CachedInstance().Get() == this) {
        CachedInstance() = nullptr;
        auto& targets = TestLogic::Targets();
        targets.SetTestName = nullptr;
        targets.InitAnalytics = nullptr;
        targets.TrackEvent = nullptr;
        AnalyticsReports::Targets() = AnalyticsReports{};
    }
}

bool AnalyticCore::RunsOnMainThread() const { return engine().GetDispatcher().IsMainThread(); }

// Queues the action for the main thread and hands it the component when it runs. The caller must
// capture its arguments by value, since it has long returned by then.
void AnalyticCore::PostToMain(std::function<void(AnalyticCore&)> action) {
    std::weak_ptr<const void> life = LifeToken();
    engine().GetDispatcher().Post([this, life, action = std::move(action)] {
        if (!life.expired()) action(*this);
    });
}

// ---- start

std::string AnalyticCore::ApiKey(bool testMode) {
    // Each way to fail, be it no file, text that is not JSON or no such field, logs its own error
    // and gives an empty key, which Init passes on as it is.
    const char* field = testMode ? "test" : "production";
    auto files = Corvel::BuiltinFiles::Current();
    auto text = files ? files->ReadText(KEYS_FILE) : std::nullopt;
    if (!text) {
        EngineLog::Error(std::string("[AnalyticCore] no ") + KEYS_FILE + ": the analytics key is empty");
        return {};
    }
    try {
        const auto keys = nlohmann::json::parse(*text);
        // A field that is present but not text, such as {"test": 5}, is not converted; it falls
        // through to the same error as a missing one.
        if (keys.contains(field) && keys[field].is_string()) return keys[field].get<std::string>();
    } catch (const nlohmann::json::exception& e) {
        EngineLog::Error(std::string("[AnalyticCore] ") + KEYS_FILE + " is not JSON: " + e.what());
        return {};
    }
    EngineLog::Error(std::string("[AnalyticCore] ") + KEYS_FILE + " has no text \"" + field + "\"");
    return {};
}

void AnalyticCore::Init() {
    // Makes Init repeatable: a set client means the services already run, so Start, the gate and
    // TrackError may all call it.
    if (client_ || !AmplitudeOn()) return;
    TestLogic* testLogic = TestLogic::Instance();
    const bool testMode = testLogic && testLogic->InTestMode;

    auto client = Corvel::Sdk::ProductAnalytics::Shared();
    // Session tracking and logging are set before Initialize, so they already apply when the
    // service starts.
    client->SetTrackingSessionEvents(true);
    client->SetLogging(true);
    const std::string key = ApiKey(testMode);
    const std::string id = Preferences::Current()->GetString("id", "");
    // An empty stored id is passed as no id at all, so the service does not take the empty text
    // for a user.
    client->Initialize(key, id.empty() ? std::nullopt : std::optional<std::string>(id));
    client_ = std::move(client);

    // Set after the client is ready. It is atomic because IsInitialized may read it from other
    // threads, which must not look at client_ itself.
    initialized_ = true;
    // The component lives as long as its kept object; OnDestroy takes the registration back.
    Corvel::Brivo::Analytics::SetTracker(
        std::shared_ptr<Corvel::Brivo::IAnalyticsTracker>(static_cast<Corvel::Brivo::IAnalyticsTracker*>(this),
                                                          [](Corvel::Brivo::IAnalyticsTracker*) {}),
        engine().GetDispatcher());
    registeredAsTracker_ = true;

    auto prefs = Preferences::Current();
    // Start has just zeroed these counters, but a start through the gate later in the run picks up
    // the counts stored so far.
    client_->SetUserPropertyInt(SESSION_LEVELS_COMPLETED_KEY, prefs->GetInt(SESSION_LEVELS_COMPLETED_KEY, 0));
    client_->SetUserPropertyInt(SESSION_LEVEL_STARTS_KEY, prefs->GetInt(SESSION_LEVEL_STARTS_KEY, 0));
}

bool AnalyticCore::PassGate() {
    // Once a client exists the preference is no longer consulted, so turning it off does not stop
    // services that already run.
    if (!client_) {
        if (!AmplitudeOn()) return false;
        Init();
    }
    return client_ != nullptr;
}

void AnalyticCore::ClearSessionVariables() {
    auto prefs = Preferences::Current();
    prefs->SetInt(SESSION_LEVELS_COMPLETED_KEY, 0);
    prefs->SetInt(SESSION_LEVEL_STARTS_KEY, 0);
}

// ---- events

void AnalyticCore::AddCommonProperties(BrivoObject& properties) const {
    auto prefs = Preferences::Current();
    // The defaults describe a player with nothing stored yet: day 0, install date "n/a" and best
    // level 1, which is read from the key "currentLevel".
    properties.Set("day", prefs->GetInt("day", 0));
    properties.Set("installDate", prefs->GetString("installDate", "n/a"));
    properties.Set("levelBest", prefs->GetInt("currentLevel", 1));
    if (const auto& status = Inputs().InternetStatus) properties.Set("internet_status", status());
}

void AnalyticCore::TrackEvent(const std::string& name, const BrivoObjectPtr& eventProperties) {
    if (!PassGate()) return;
    // A given map is filled in place, not copied, so the caller finds the common properties in it
    // afterwards. Null stands for an event without properties of its own.
    BrivoObjectPtr properties = eventProperties ? eventProperties : BrivoObject::Create();
    AddCommonProperties(*properties);
    // Converted once, after the common properties are in, so both services get the same list.
    const auto sent = ToProperties(*properties);
    client_->LogEvent(name, sent);
    auto secondary = Corvel::Sdk::BufferedAnalytics::Shared();
    secondary->ReportEvent(name, sent);
    // The buffer is sent only after ReportEvent has added this event, so the level event goes out
    // with it.
    if (name == LEVEL_FINISH_EVENT || name == LEVEL_START_EVENT) secondary->SendEventsBuffer();
}

void AnalyticCore::TrackError(const std::string& name, std::exception_ptr error, const BrivoObjectPtr& eventProperties) {
    const std::string message = error ? Corvel::ExceptionText(error, "unknown exception") : "";
    // Written before the gate, so the error appears in the log even while analytics is off.
    EngineLog::Log(TRACK_ERROR_LOG + name + " - " + message);
    Init();
    if (!client_) return;
    BrivoObjectPtr properties = eventProperties ? eventProperties : BrivoObject::Create();
    properties->Set("type", "Exception");
    // With the name "Login" and the message "timeout" this gives "Login - timeout"; without an
    // exception it is just "Login".
    properties->Set("logh", error ? name + " - " + message : name);
    // C++ exceptions carry no stack trace: an empty one marks that there was an exception.
    properties->Set("stackTrace", error ? Corvel::BrivoValue(std::string()) : Corvel::BrivoValue(nullptr));
    properties->Set("exception", error ? Corvel::BrivoValue(message) : Corvel::BrivoValue(nullptr));
    // Goes straight to the primary service, unlike TrackEvent: no common properties are added and
    // the secondary service gets nothing.
    client_->LogEvent(ERROR_EVENT, ToProperties(*properties));
}

// Turns down two exact error codes and accepts every other one, the empty text included. The
// message type plays no part, and no member is read, so no lock is needed.
bool AnalyticCore::CheckErrorCodeTracking(const std::string&, const std::string& errorCode) {
    return errorCode != "champTour.moduleDisabled" && errorCode != "eventLocked";
}

// ---- user id and properties

void AnalyticCore::SetUserId(const std::string& uid) {
    // Off the main thread the call posts itself with a copy of the id; the second pass finds
    // itself on the main thread and does the work.
    if (!RunsOnMainThread()) {
        PostToMain([uid](AnalyticCore& core) { core.SetUserId(uid); });
        return;
    }
    // Started before the gate, so the id reaches Firebase and the secondary service even while the
    // primary is switched off. Routines are started only while the object is active.
    if (gameObject().ActiveInHierarchy()) StartRoutine(SetFirebaseUserId(uid));
    if (!PassGate()) return;
    client_->SetUserId(uid);
}

// The id is taken by value because the routine outlives the call: a reference could dangle after
// the first wait for the next frame.
Corvel::Routine AnalyticCore::SetFirebaseUserId(std::string id) {
    while (!FirebaseHelper::Available()) co_await Corvel::NextFrame();
    Corvel::Sdk::BufferedAnalytics::Shared()->SetUserProfileId(id);
    FirebaseHelper::SetUserId(id);
}

void AnalyticCore::SetUserProperty(const std::string& name, const std::string& value) {
    if (!RunsOnMainThread()) {
        PostToMain([name, value](AnalyticCore& core) { core.SetUserProperty(name, value); });
        return;
    }
    // There is no gate here, so a property set before the start is dropped and does not start the
    // services.
    if (client_) client_->SetUserPropertyText(name, value);
}

void AnalyticCore::SetUserProperty(const std::string& name, const BrivoObjectPtr&) {
    throw std::logic_error("AnalyticCore::SetUserProperty with a map value is not implemented (" + name + ")");
}

void AnalyticCore::SetUserProperty(const std::string& name, int value) {
    // Unlike the text version, this and the other typed versions do not hand themselves over to
    // the main thread, so they must be called there.
    if (client_) client_->SetUserPropertyInt(name, value);
}

void AnalyticCore::SetUserProperty(const std::string& name, float value) {
    if (client_) client_->SetUserPropertyFloat(name, value);
}

void AnalyticCore::SetUserProperty(const std::string& name, double value) {
    if (client_) client_->SetUserPropertyDouble(name, value);
}

void AnalyticCore::SetUserProperty(const std::string& name, bool value) {
    if (client_) client_->SetUserPropertyBool(name, value);
}

void AnalyticCore::SetUserProperty(const std::string& name, const std::vector<int>& values) {
    if (client_) client_->SetUserPropertyIntList(name, values);
}

void AnalyticCore::RefreshFields(int level) {
    if (!PassGate()) return;
    auto prefs = Preferences::Current();
    TestLogic* testLogic = TestLogic::Instance();
    client_->SetUserPropertyInt("day", prefs->GetInt("day", 0));
    client_->SetUserPropertyText("installDate", prefs->GetString("installDate", "n/a"));
    client_->SetUserPropertyText("locale", engine().GetDevice().Language());
    client_->SetUserPropertyText("dev", testLogic && testLogic->InTestMode ? "True" : "False");
    client_->SetUserPropertyInt("levelBest", level);
    // The level being played is not yet won, so level 5 reports 4 games won and level 1 reports 0.
    client_->SetUserPropertyInt("gamesWon", level - 1);
    // Comes last, so the user's properties are set before the "User init" event is sent.
    CastUserInit();
}

void AnalyticCore::SetTestName(const std::optional<std::string>& testName) {
    if (!PassGate()) return;
    client_->SetUserPropertyText("testName", testName);
}

void AnalyticCore::SetAdjustDeeplink(const std::string& link) {
    if (!PassGate()) return;
    client_->SetUserPropertyText("adjust_deeplink", link);
}

void AnalyticCore::SetAdjustAttribution(const Corvel::Sdk::AttributionRecord& record) {
    if (!PassGate()) return;
    // Two maps are filled side by side: one with the plain field names for the JSON text, one with
    // prefixed names for the event. A network of "organic" becomes "network" in the first and
    // "adjustnetwork" in the second.
    auto byName = BrivoObject::Create();
    auto properties = BrivoObject::Create();
    for (const auto& [name, value] : record.Fields()) {
        byName->Set(name, Corvel::BrivoValue(value));
        properties->Set("adjust" + name, Corvel::BrivoValue(value));
        // A missing field is sent as empty text, which overwrites a value left from an earlier
        // attribution.
        client_->SetUserPropertyText("adjust" + name, value.value_or(""));
    }
    properties->Set("adjust_json", byName->ToJSONString());
    // Sent directly and not through TrackEvent, so it carries no common properties and goes to the
    // primary service only.
    client_->LogEvent("Attribution", ToProperties(*properties));
}

void AnalyticCore::LogCallback(const std::string& condition, const std::string& stackTrace, Corvel::LogLevel type) {
    if (type != Corvel::LogLevel::Exception) return;
    // A failure while reporting a failure would report itself without end.
    static bool reporting = false;
    // The flag is shared by all instances and has no lock; that holds because OnEnable brings
    // every line to the main thread. A line that arrives meanwhile is dropped, not queued.
    if (reporting) return;
    reporting = true;
    try {
        CastError(condition, stackTrace);
    } catch (...) {
        // Without this reset, one throw would leave the flag set and silence error reports for the
        // rest of the run.
        reporting = false;
        throw;
    }
    reporting = false;
}
