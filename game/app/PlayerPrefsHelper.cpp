/*
 * Writes preference values with a check, keeps failed writes for a retry behind a popup, and
 * answers questions about purchase flags. SetInt and SetString lead to VerifiedWrite; a failure
 * goes to CastNoSpacePopup, whose button calls CastAllCalbacks, and a retried write takes the same
 * path again. The checks go straight to the current store and need no instance.
 */
#include "game/app/PlayerPrefsHelper.h"

#include "backend/record/ExceptionText.h"
#include "game/app/AnalyticsReports.h"
#include "game/app/LocalizableText.h"
#include "game/app/SceneInstance.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Preferences.h"
#include "platform/runtime/EngineLog.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <charconv>
#include <type_traits>

using Corvel::EngineLog;
using Corvel::Preferences;

namespace {

Corvel::Ref<PlayerPrefsHelper>& CachedInstance() { return SceneInstance<PlayerPrefsHelper>::Cached(); }

// The default is picked to differ from the value, 1 for 0 and 0 for the rest, so a read that falls
// back to it cannot look like a match.
bool Stuck(Preferences& prefs, const std::string& key, int value) {
    return prefs.HasKey(key) && prefs.GetInt(key, value == 0 ? 1 : 0) == value;
}

bool Stuck(Preferences& prefs, const std::string& key, const std::string& value) {
    return prefs.HasKey(key) && prefs.GetString(key, "") == value;
}

// The engine's clock comes first, so the reward check follows a clock set by a test; the system
// clock serves when no engine exists.
PlayerPrefsHelper::TimePoint UtcNow() {
    if (auto* engine = Corvel::Engine::CurrentOrNull()) return engine->UtcNow();
    return std::chrono::system_clock::now();
}

}  // namespace

PlayerPrefsHelper* PlayerPrefsHelper::Instance() { return SceneInstance<PlayerPrefsHelper>::Find(); }

void PlayerPrefsHelper::Awake() {
    // The first instance to wake stays the writer; a later one does not replace it.
    if (!CachedInstance()) CachedInstance() = this;
}

void PlayerPrefsHelper::Start() { gameObject().KeepAcrossScenes(); }

void PlayerPrefsHelper::OnDestroy() {
    // Only the cached instance clears the reference, so destroying a duplicate leaves the writer
    // in place.
    if (CachedInstance().Get() == this) CachedInstance() = nullptr;
}

// ---- verified writes

template <class T>
void PlayerPrefsHelper::VerifiedWrite(const std::string& key, const T& value) {
    auto prefs = Preferences::Current();
    if constexpr (std::is_same_v<T, int>) prefs->SetInt(key, value);
    else prefs->SetString(key, value);
    // The key alone proves nothing: it may hold the value of an earlier write.
    const bool saved = prefs->Save();
    if (saved && Stuck(*prefs, key, value)) return;
    // Key and value are copied into the retry, and the store is looked up anew when it runs.
    CastNoSpacePopup([this, key, value] { VerifiedWrite(key, value); });
}

void PlayerPrefsHelper::SetInt(const std::string& key, int value) { VerifiedWrite(key, value); }

void PlayerPrefsHelper::SetString(const std::string& key, const std::string& value) { VerifiedWrite(key, value); }

void PlayerPrefsHelper::StoreInt(const std::string& key, int value) {
    if (auto* writer = Instance()) return writer->SetInt(key, value);
    auto prefs = Preferences::Current();
    prefs->SetInt(key, value);
    prefs->Save();
}

void PlayerPrefsHelper::CastNoSpacePopup(Retry retry) {
    // Queued before the checks below, so the retry is kept even when a popup is already up or none
    // can be made.
    callbacks.push_back(std::move(retry));
    if (noSpacePopup) return;
    AnalyticsReports::WindowShown(NO_SPACE_WINDOW);
    Corvel::Popup* popup = NoSpacePopupTemplate.Instantiate();
    if (!popup) {
        EngineLog::Error("[PlayerPrefsHelper] no no-space popup to show; " + std::to_string(callbacks.size()) +
                         " writes wait");
        return;
    }
    noSpacePopup = popup;
    auto buttons = popup->Buttons();
    if (buttons.empty()) {
        EngineLog::Error("[PlayerPrefsHelper] the no-space popup \"" + NoSpacePopupTemplate.Name() + "\" has no button");
    } else {
        // A Ref rather than the raw pointer: if the popup is gone, the hide is skipped and the
        // retries still run.
        Corvel::Ref<Corvel::Popup> shown(popup);
        buttons.front()->onClick.AddListener([this, shown] {
            // While it hides, the popup still exists, so a retry that fails during the next call
            // is queued without opening a second one.
            if (Corvel::Popup* p = shown.Get()) p->Hide(true);
            CastAllCalbacks();
        });
    }
    popup->Show(true);
}

void PlayerPrefsHelper::CastAllCalbacks() {
    std::vector<Retry> run;
    // A failing retry appends to `callbacks`. Running a detached list keeps the loop's iterators
    // valid and gives each retry one attempt per press.
    run.swap(callbacks);
    for (auto& retry : run) {
        try {
            retry();
        } catch (...) {
            // Kept like a write that failed again: the next ones still run.
            EngineLog::Error("[PlayerPrefsHelper] a retry failed: " +
                             Corvel::ExceptionText(std::current_exception(), "unknown error"));
            CastNoSpacePopup(std::move(retry));
        }
    }
}

Corvel::PopupTemplate PlayerPrefsHelper::DefaultNoSpacePopup() {
    return Corvel::PopupTemplate("NoSpacePopup", [](Corvel::Popup& popup) {
        // Gone once hidden, so that a later failure shows the popup again.
        popup.destroyOnHide = true;
        auto& message = Corvel::GameObject::Create("Message", &popup.gameObject());
        message.AddComponent<Corvel::Text>();
        message.AddComponent<LocalizableText>().value = NO_SPACE_MESSAGE_KEY;
        auto& button = Corvel::GameObject::Create("RetryButton", &popup.gameObject());
        button.AddComponent<Corvel::Button>();
        auto& label = Corvel::GameObject::Create("Label", &button);
        label.AddComponent<Corvel::Text>();
        label.AddComponent<LocalizableText>().value = NO_SPACE_RETRY_KEY;
    });
}

// ---- purchase-state checks

bool PlayerPrefsHelper::CheckAdsAllowed() {
    // Only exactly 1 turns the ads off; a stored 2 does not.
    if (Preferences::Current()->GetInt(NO_ADS, 0) == 1) return false;
    return !CheckSubscriptionActive();
}

bool PlayerPrefsHelper::CheckSubscriptionActive() { return Preferences::Current()->GetInt(SUBSCRIPTION_ACTIVE, 0) > 0; }

void PlayerPrefsHelper::SaveSubscriptionRewardReceivedTime() {
    Preferences::Current()->SetString(SUBSCRIPTION_REWARD_TS, std::to_string(GetTimestamp(UtcNow())));
}

bool PlayerPrefsHelper::CheckSubscriptionRewardReady() {
    if (!CheckSubscriptionActive()) return false;
    const std::string text = Preferences::Current()->GetString(SUBSCRIPTION_REWARD_TS, "");
    std::int64_t stored = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), stored);
    // Text that is not entirely a positive number counts as never received, so the reward is
    // ready. "17x" parses as 17 but leaves a rest and fails the end check.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || stored < 1) return true;
    // Fractional hours, so 86364 seconds are 23.99 and not yet enough. A stored time in the future
    // gives a negative number and is not ready.
    const double hours = std::chrono::duration<double, std::ratio<3600>>(UtcNow() - DateTimeFromTimestamp(stored)).count();
    return hours >= SUBSCRIPTION_REWARD_HOURS;
}

std::int64_t PlayerPrefsHelper::GetTimestamp(TimePoint time) {
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

PlayerPrefsHelper::TimePoint PlayerPrefsHelper::DateTimeFromTimestamp(std::int64_t seconds) {
    return TimePoint(std::chrono::seconds(seconds));
}
