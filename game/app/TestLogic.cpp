/*
 * Turns the remote configuration into settings the rest of the game reads. Start prepares the
 * counters and content roots, hands the built-in defaults to FirebaseHelper and runs UpdateValues
 * once; OnFirebaseInitialized runs it again when initialisation ends. UpdateValues sets the test
 * mode, test name, gestures and debug buttons from whatever values are present, while the chest
 * tables, tuning fields, analytics preference and user attributes wait for
 * FirebaseHelper::Fetched(). Values leave for other parts of the game mainly through the shared
 * Receivers table.
 */
#include "game/app/TestLogic.h"

#include "backend/api/BrivoApi.h"
#include "backend/api/BrivoApiModuleUserAttr.h"
#include "game/app/SceneInstance.h"
#include "backend/record/InvariantNumber.h"
#include "platform/engine/BuiltinFiles.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Preferences.h"
#include "platform/runtime/EngineLog.h"
#include "platform/sdk/ProductAnalytics.h"
#include "platform/sdk/RemoteConfig.h"
#include "platform/ui/TouchInput.h"

#include <limits>

using Corvel::BrivoObject;
using Corvel::BrivoObjectPtr;
using Corvel::EngineLog;
using Corvel::InvariantNumber;

namespace {

std::string BoolText(bool value) { return value ? "True" : "False"; }

// The pieces between the ';' signs that read as 32-bit integers, trimmed, in order.
std::vector<int> IntList(const std::string& text) {
    std::vector<int> values;
    std::size_t start = 0;
    // The "<=" gives the piece after the last ';' its own pass even when it is empty. For "3;5"
    // the passes start at 0 and 2, then start becomes 4, past the size of 3, and the loop ends.
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        auto piece = InvariantNumber::TrimWhite(std::string_view(text).substr(start, end - start));
        // The range is checked before the cast, so a number too large for an int is dropped
        // instead of wrapped. A dropped piece shortens the list: "3; 5;x;10" gives 3, 5, 10.
        if (auto number = InvariantNumber::ParseInteger(piece);
            number && *number >= std::numeric_limits<int>::min() && *number <= std::numeric_limits<int>::max())
            values.push_back(static_cast<int>(*number));
        start = end + 1;
    }
    return values;
}

}  // namespace

TestLogic::Receivers& TestLogic::Targets() {
    // Built at the first call, so a part can register its entry before any TestLogic exists. The
    // table outlives each instance, and its entries stay until they are overwritten.
    static Receivers receivers;
    return receivers;
}

TestLogic* TestLogic::Instance() { return SceneInstance<TestLogic>::Find(); }

// ---- getters

bool TestLogic::GetLeaderboardEnabled() { return GetConfigValue<bool>("abLeaderboard", false); }
bool TestLogic::GetChampionshipEnabled() { return GetConfigValue<bool>("abChampTour", true); }
std::optional<std::string> TestLogic::GetCDNImagesLink() const {
    return GetConfigValue<std::optional<std::string>>("cdn_images_root_link", std::nullopt);
}
std::optional<std::string> TestLogic::GetCDNFallbackImagesLink() const {
    return GetConfigValue<std::optional<std::string>>("cdn_images_root_link_failback", std::nullopt);
}
std::optional<std::string> TestLogic::GetBrivoConfig() const {
    return GetConfigValue<std::optional<std::string>>("brivo_config", std::nullopt);
}
bool TestLogic::GetTutorialState() const { return GetConfigValue<bool>("tutorial_state", true); }
bool TestLogic::GetFbBtState() const { return GetConfigValue<bool>("fb_bt_active", false); }
bool TestLogic::GetShowSkipBt() const { return true; }
bool TestLogic::GetShowSkipBt60() const { return GetConfigValue<bool>("show_skip_bt60", false); }
bool TestLogic::GetSkipBtParticipant() const { return GetConfigValue<bool>("skip_bt_participant", false); }
bool TestLogic::GetTtimeIsUpPurchaseBt() const { return GetConfigValue<bool>("show_time_is_up_purchase_bt", false); }
bool TestLogic::GetPictureZoom() const { return GetConfigValue<bool>("picture_zoom", false); }
bool TestLogic::GetFoundZoneMissclick() const { return GetConfigValue<bool>("found_zone_missclick", false); }
bool TestLogic::GetInstantShowAd() const { return GetConfigValue<bool>("instant_ad_show", false); }
bool TestLogic::GetWinnerChestEnabled() { return GetConfigValue<bool>("winner_chest_enabled", false); }
bool TestLogic::GetOffersEnabled() { return GetConfigValue<bool>("offers_enabled", false); }
bool TestLogic::GetWheelEnabled() { return GetConfigValue<bool>("wheel_enabled", false); }
bool TestLogic::GetVipSubscriptionAvailable() const { return GetConfigValue<bool>("vip_subscription", false); }
int TestLogic::GetAdTimeout() { return GetConfigValue<int>("ad_timeout", 0); }
// Read as a number, not a bool: 2 is on, while 0, -1 and text that is no number are off.
bool TestLogic::GetAdOnAppUnpauseEnabled() { return GetConfigValue<int>("abReturnInterstitial", 0) > 0; }
// Reads the preference that UpdateValues stored, not the configuration map, so the answer changes
// only after a fetch that came in time.
bool TestLogic::GetAmplitudeEnabled() { return Corvel::Preferences::Current()->GetInt(USE_AMPLITUDE_KEY, 0) == 1; }
int TestLogic::GetHintButtonWidth() { return GetConfigValue<int>("hint_width", 0); }
int TestLogic::GetHintButtonColor() { return GetConfigValue<int>("hint_color", 0); }
bool TestLogic::GetHintButtonGlowEnabled() { return GetConfigValue<bool>("hint_light", false); }
bool TestLogic::GetHintButtonArrowEnabled() { return GetConfigValue<bool>("hint_arrow", false); }
int TestLogic::GetHintButtonTimeout() { return GetConfigValue<int>("hint_timeout", 0); }
bool TestLogic::GetTutorialHintPriceIconEnabled() { return GetConfigValue<bool>("ab_tutorial_icon", true); }
bool TestLogic::GetTutorialHintEnabled() { return GetConfigValue<bool>("tutorial_usehint", true); }
bool TestLogic::GetTutorialCoinEnabled() { return GetConfigValue<bool>("ab_tutorial_v2", false); }
bool TestLogic::GetNotificationSortEnable() { return GetConfigValue<bool>("notificationsSort", false); }
bool TestLogic::AbInterstitialAfterRewarded() { return GetConfigValue<bool>("abInterstitialAfterRewarded", false); }

// ---- start

void TestLogic::Start() {
    auto prefs = Corvel::Preferences::Current();
    // Read before the increment is stored, so the field holds earlier starts only: a stored 1
    // gives 1 here and writes 2.
    AppStartedCount = prefs->GetInt(STARTS_COUNT_KEY, 0);
    prefs->SetInt(STARTS_COUNT_KEY, AppStartedCount + 1);
    InTestMode = false;
    SetDefaultUrls();
    gameObject().KeepAcrossScenes();

    reporter = engine().FindFirstOfType<Corvel::LogViewer>();
    if (reporter) reporter->numOfCircleToShow = LOG_VIEWER_CIRCLES;
    else EngineLog::Warning("[TestLogic] no log viewer in the loaded scenes");
    // Must be loaded before the routine starts, because the routine writes its running total back
    // over the saved one.
    InGameTime = prefs->GetInt(IN_GAME_TIME_KEY, 0);
    StartRoutine(InGameTimerRoutine());

    // A damaged built-in defaults file must not stop the start: the getters' defaults apply.
    BrivoObjectPtr defaults;
    if (auto text = Corvel::BuiltinFiles::Current()->ReadText(DEFAULTS_FILE)) {
        try {
            defaults = BrivoObject::FromJSONString(*text);
        } catch (const std::exception& e) {
            EngineLog::Error(std::string("[TestLogic] ") + DEFAULTS_FILE + " unreadable: " + e.what());
        }
    } else {
        EngineLog::Error(std::string("[TestLogic] ") + DEFAULTS_FILE + " missing");
    }
    // Init takes a reference, so there must be an object to pass. A missing file and an unreadable
    // one both end here with an empty set.
    if (!defaults) defaults = BrivoObject::Create();
    // The defaults go in before the first UpdateValues, which reads through the same helper. With
    // "is_live" true in the file, that first update already turns test mode off.
    FirebaseHelper::Init(*defaults, FirebaseHelper::Callback::Bind<&TestLogic::OnFirebaseInitialized>(*this),
                         engine().GetDispatcher());
    // Does not wait for the fetch, so gestures and debug buttons are set from the defaults first
    // and corrected later if remote values differ.
    UpdateValues();
}

void TestLogic::OnDestroy() {
    // Only the cached instance clears the cache; destroying another TestLogic leaves it in place.
    if (SceneInstance<TestLogic>::Cached().Get() == this) SceneInstance<TestLogic>::Cached().Reset();
}

// The main host comes first in the list. The leading "::" is needed because the static member
// LoaderConfig hides the type of the same name inside this class.
void TestLogic::SetDefaultUrls() {
    ::LoaderConfig urls({std::string(MAIN_CONTENT_HOST) + CONTENT_PATH, std::string(FALLBACK_CONTENT_HOST) + CONTENT_PATH});
    // The config is read back from its own JSON, so the string and the object describe the same
    // roots; if the text does not parse, the object built above is used.
    ImagesUrlsStr = urls.ToJson();
    LoaderConfig = ::LoaderConfig::FromJson(ImagesUrlsStr).value_or(urls);
    EngineLog::Error(ImagesUrlsStr);
}

Corvel::Routine TestLogic::InGameTimerRoutine() {
    for (;;) {
        co_await Corvel::WaitRealSeconds(1.0);
        // One step per wake-up, however long the wait really took: a 30-second pause in the
        // background adds a single second.
        ++InGameTime;
        Corvel::Preferences::Current()->SetInt(IN_GAME_TIME_KEY, InGameTime);
    }
}

void TestLogic::UpdateValues() {
    const bool live = GetConfigValue<bool>("is_live", false);
    InTestMode = !live;
    EngineLog::Log("Live = " + BoolText(live));

    const auto testName = GetConfigValue<std::optional<std::string>>("test_name", std::nullopt);
    EngineLog::Log("TestName = " + testName.value_or(""));
    Receivers& targets = Targets();
    // Called without a name too; the receiver then gets nullopt, while the log line shows an empty
    // text.
    if (targets.SetTestName) targets.SetTestName(testName);

    const bool zoom = GetConfigValue<bool>("picture_zoom", false);
    auto& gestures = Corvel::TouchInput::Of(engine()).settings;
    // Both cases assign, so a second update can also undo what the first one set.
    gestures.swipeLength = zoom ? ZOOM_SWIPE_LENGTH : NO_ZOOM_SWIPE_LENGTH;
    gestures.longTapDuration = zoom ? ZOOM_LONG_TAP_SECONDS : NO_ZOOM_LONG_TAP_SECONDS;
    EngineLog::Log("picture_zoom = " + BoolText(zoom) + "; LongTapDuration = " +
                   InvariantNumber::FormatDouble(gestures.longTapDuration) +
                   "; SwipeLength = " + InvariantNumber::FormatFloat(gestures.swipeLength));

    // Skipped without an in-time fetch, so the current tables, fields and stored preference stay
    // as they are.
    if (FirebaseHelper::Fetched()) {
        const auto keysText = GetConfigValue<std::string>("winner_chest_keys", "");
        const auto coinsText = GetConfigValue<std::string>("winner_chest_coins", "");
        if (!keysText.empty() && !coinsText.empty()) {
            const auto keys = IntList(keysText);
            const auto coins = IntList(coinsText);
            // Both receivers are offered their lists or neither is: three keys against two coin
            // values change nothing.
            if (!keys.empty() && keys.size() == coins.size()) {
                if (targets.SetWinnerChestKeys) targets.SetWinnerChestKeys(keys);
                if (targets.SetWinnerChestRewards) targets.SetWinnerChestRewards(coins);
            }
        }

        // The table holds raw pointers, so each field must live as long as its entry.
        for (const auto& [key, field] : targets.FetchedInts)
            if (field) *field = GetConfigValue<int>(key, *field);

        const bool amplitude = GetConfigValue<bool>(USE_AMPLITUDE_KEY, false);
        // A fetch without the key stores 0. The preference is written before InitAnalytics runs,
        // so GetAmplitudeEnabled already gives the new answer there.
        Corvel::Preferences::Current()->SetInt(USE_AMPLITUDE_KEY, amplitude ? 1 : 0);
        if (amplitude && targets.InitAnalytics) targets.InitAnalytics();

        if (const auto& module = Corvel::Brivo::BrivoApi::UserAttr()) {
            if (const auto& attributes = module->UserAttributes()) {
                // Set on only; never back to off here.
                if (GetLeaderboardEnabled()) attributes->abLeaderboard(true);
                // The default is true, so a fetch that lacks this key still sets the attribute.
                if (GetChampionshipEnabled()) attributes->abChampTour(true);
            }
        }
    }

    if (targets.SetDebugButtons) targets.SetDebugButtons();
}

void TestLogic::OnFirebaseInitialized(bool fetched) {
    EngineLog::Log("FirebaseInitialized");
    // Runs first, so InitAnalytics has had its call before TrackEvent reports the fetch.
    UpdateValues();
    if (fetched) {
        auto service = Corvel::Sdk::RemoteConfig::Shared();
        auto analytics = Corvel::Sdk::ProductAnalytics::Shared();
        for (const auto& key : service->Keys()) {
            // A search from the end limited to position 0 is a prefix test: "test_group" passes,
            // "my_test_x" does not.
            if (key.rfind(TEST_FIELD_PREFIX, 0) != 0) continue;
            const auto value = service->GetValue(key);
            EngineLog::Log("SM TestField " + key + ", value = " + value);
            analytics->SetUserPropertyText(key, value);
        }
    }
    // Sent whether or not the fetch succeeded; the statistics carry the outcome.
    if (Targets().TrackEvent) Targets().TrackEvent(FETCH_FINISHED_EVENT, FirebaseHelper::FetchStats());
}
