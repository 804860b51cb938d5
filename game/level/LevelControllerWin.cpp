// LevelController: from the last find to the way out of the win popup: the server records of the
// win, the completion routine, the completion animation, the win popup and at most one of the
// winner chest, the prize wheel and the offer.
#include "game/level/LevelController.h"

#include "backend/api/BrivoApi.h"
#include "backend/api/BrivoApiModuleAction.h"
#include "backend/api/BrivoApiModuleUserAttr.h"
#include "backend/api/BrivoApiModuleVars.h"
#include "backend/api/UserData.h"
#include "game/app/FirebaseHelper.h"
#include "game/app/LocaleManager.h"
#include "game/level/LevelLoader.h"
#include "game/level/LevelTuning.h"
#include "game/level/WinPopup.h"
#include "game/services/RateAppController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Preferences.h"
#include "platform/runtime/EngineLog.h"
#include "platform/sdk/ProductAnalytics.h"
#include "platform/ui/PopupManager.h"

using Corvel::EngineLog;
using Corvel::Brivo::BrivoApi;

namespace {
// A reference that yields no object is skipped, so callers need not test their scene objects
// first.
void SetActive(const Corvel::Ref<Corvel::GameObject>& object, bool active) {
    if (auto* o = object.Get()) o->SetActive(active);
}

// Null when the module or its attribute object is missing, so callers test the result before
// writing.
Corvel::Brivo::UserAttributes* Attributes() {
    const auto& module = BrivoApi::UserAttr();
    return module ? module->UserAttributes().get() : nullptr;
}

std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text cannot loop forever.
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}
}  // namespace

void LevelController::CheckLevelComplete() {
    // Equality rather than "at least": a find counted past the total, such as the third of a
    // two-zone level, does not start the completion again.
    if (foundDiffCount_ != ShapeCount()) return;
    completeRoutine_ = StartRoutine(CompleteLevel());
    if (LevelTuning::Leaderboard()) {
        if (auto* attributes = Attributes()) attributes->abLeaderboard(true);
        if (const auto& action = BrivoApi::Action()) action->LevelFinished(nullptr);
    }
    if (LevelTuning::ChampTour())
        if (auto* attributes = Attributes()) attributes->abChampTour(true);
}

// The steps are 0.1 s of real time apart, so they go on while an advertisement holds game time.
Corvel::Routine LevelController::CompleteLevel() {
    isAllHinted = true;
    completeProtection = true;
    LevelFinishReport("WIN");
    Corvel::Sdk::ProductAnalytics::Shared()->AddUserPropertyDouble("gamesWon", 1);
    if (const auto& action = BrivoApi::Action()) action->GameFinish(1, nullptr);
    co_await Corvel::WaitRealSeconds(COMPLETE_STEP_SECONDS);

    BlockUi();
    // The index is still the zero-based one of the level just won, hence + 1 here; index 10 below
    // is the eleventh level. Both reads must stay ahead of the loader's step.
    EngineLog::Log("Победа на уровне " + std::to_string(VisualLevel() + 1));
    if (VisualLevel() == 10) FirebaseHelper::LogEvent("LVL12");
    // Cleared before the completion event, so its listeners find the level already out of play.
    inLevel_ = false;
    RiseOnLevelComplete();
    co_await Corvel::WaitRealSeconds(COMPLETE_STEP_SECONDS);

    // This advances the visual level. From here on VisualLevel() equals the one-based number of
    // the level just won: index 2 becomes 3, and the VIP check, the win text and the rating check
    // count with that.
    if (auto* loader = levelLoader.Get()) loader->CompleteLevel();
    if (auto& refresh = Services().RefreshScore) refresh();
    co_await Corvel::WaitRealSeconds(COMPLETE_STEP_SECONDS);

    winAnimRoutine_ = StartRoutine(DelayedWinAnim());
}

Corvel::Routine LevelController::DelayedWinAnim() {
    // Game time, unlike the steps before it: at time scale 0 the animation waits.
    co_await Corvel::WaitSeconds(WIN_ANIM_DELAY_SECONDS);
    CastWinAnim();
}

void LevelController::CastWinAnim() { SetActive(marksDoneAnim, true); }

// Opens the win popup at once or, behind a VIP offer, when that offer has closed. Winning index 19
// gives 20 here. The preference key bars the offer by its presence, whatever its value.
void LevelController::OnDoneAnimEnd() {
    const int visual = VisualLevel();
    if (visual > VIP_MIN_LEVEL && visual % VIP_PERIOD == 0 && LevelTuning::VipSubscription() &&
        !engine().Prefs().HasKey(SUBSCRIPTION_SHOWN_KEY)) {
        if (auto* vip = Corvel::PopupManager::Of(engine()).Open("VIPPopup", true)) {
            // The popup keeps this action, so it holds a reference and tests it again when it
            // runs.
            Corvel::Ref<LevelController> self = this;
            vip->AddHideEndAction([self] {
                if (auto* c = self.Get()) c->CastWinPopUp();
            });
            return;
        }
        // No offer to show: the win popup must not wait for one.
    }
    CastWinPopUp();
}

void LevelController::CastWinPopUp() {
    // Without a popup nothing below runs, so the chest, wheel and offer counters miss this win
    // too.
    auto* popup = winPopupTemplate.Instantiate();
    if (!popup) {
        EngineLog::Error("LevelController: no win popup to show");
        return;
    }
    winPopup = popup;
    popup->Show();
    if (auto& place = Services().GetUserPlace) place();
    if (auto& champ = Services().GetChampionshipData) champ();

    auto* win = popup->gameObject().GetComponentInChildren<WinPopup>(true);
    Corvel::Ref<LevelController> self = this;
    if (win) {
        if (auto* exit = win->exitButton.Get())
            exit->onClick.AddListener([self] {
                auto* c = self.Get();
                if (!c) return;
                if (auto& icons = Services().ShowIconsLines) icons();
                c->ExitInMenu(true);
                c->EndLevel();
            });
        if (auto* text = win->levelText.Get())
            text->SetText(ReplaceAll(Corvel::Utils::LocaleManager::GetString("WIN_WINDOW_LEVEL"), "XXX", std::to_string(VisualLevel())));
    }

    // Set once a follow-up has taken charge of the chain from chest to wheel to offer; the later
    // blocks then just count the win.
    bool followUpHandled = false;
    if (LevelTuning::WinnerChest()) {
        if (auto* data = Corvel::UserData::Instance()) data->chestWinKeysCount(data->chestWinKeysCount() + 1);
        if (auto& has = Services().HasWinChestProgress; has && has(*popup)) {
            chestRoutine_ = StartRoutine(DelayedRefreshWinChestProgress());
            followUpHandled = true;
        }
    }
    if (LevelTuning::ChampTour()) {
        const auto& vars = BrivoApi::Vars();
        if (vars && VisualLevel() == vars->champTourUnlockLevel()) ShowChampionshipStartPopup();
    }
    if (LevelTuning::Wheel()) {
        if (auto* data = Corvel::UserData::Instance()) data->wheelLevelsPassed().Increase();
        // This check falls through to the offer by itself, so the flag is set even when no wheel
        // opens; otherwise the offer would be checked twice. It runs before this win is added to
        // the offer count.
        if (!followUpHandled) CheckAndShowWheel();
        followUpHandled = true;
    }
    if (LevelTuning::Offers()) {
        if (auto* data = Corvel::UserData::Instance()) data->offersLevelsPassed().Increase();
        if (!followUpHandled) CheckAndShowOffer();
    }
}

Corvel::Routine LevelController::DelayedRefreshWinChestProgress() {
    co_await Corvel::WaitSeconds(CHEST_REFRESH_DELAY_SECONDS);
    // A popup closed during the wait skips the chest refresh but not the wheel. A true result from
    // the hook ends the chain here.
    auto* popup = winPopup.Get();
    if (popup && popup->gameObject().ActiveInHierarchy())
        if (auto& refresh = Services().RefreshWinChestProgress; refresh && refresh(*popup)) co_return;
    CheckAndShowWheel();
}

void LevelController::CheckAndShowWheel() {
    auto& hooks = Services();
    auto* data = Corvel::UserData::Instance();
    const bool canSpin = hooks.WheelCanSpin && hooks.WheelCanSpin();
    // An unset hook or missing user data means no wheel. The count returns to zero when the wheel
    // is queued, so wins without a spin keep adding up.
    if (LevelTuning::Wheel() && canSpin && data && hooks.WheelShowFrequency &&
        static_cast<int>(data->wheelLevelsPassed()) >= hooks.WheelShowFrequency()) {
        data->wheelLevelsPassed().SetValue(0);
        Corvel::PopupManager::Of(engine()).Enqueue("WheelPopup");
        return;
    }
    CheckAndShowOffer();
}

void LevelController::CheckAndShowOffer() {
    auto* data = Corvel::UserData::Instance();
    if (LevelTuning::Offers() && data && static_cast<int>(data->offersLevelsPassed()) > OFFER_AFTER_WINS) {
        data->offersLevelsPassed().SetValue(0);
        Corvel::PopupManager::Of(engine()).Enqueue("OfferPopup");
    }
}

void LevelController::ShowChampionshipStartPopup() {
    Corvel::PopupManager::Of(engine()).Enqueue("TournamentStartPopup");
}

void LevelController::OnWinCanvasShowned() {
    const int visual = VisualLevel();
    if ((visual == RATE_FIRST_LEVEL || (visual - RATE_FIRST_LEVEL) % RATE_PERIOD == 0) && !rated) {
        EngineLog::Log("=============ANDROID RATE=============");
        RateAppController::ShowRateAppDialog();
        rated = true;
    }
    for (auto& c : levelCanvases) SetActive(c, false);
}

void LevelController::OnNextLevelClick() {
    if (auto* popup = winPopup.Get())
        for (auto* button : popup->Buttons())
            if (button->gameObject().ActiveInHierarchy()) {
                // The loop stops at the first active button, so the order of Buttons() decides
                // which one is disabled.
                button->SetInteractable(false);
                break;
            }
    ChangeLevel();
    EngineLog::Log("Старт уровня " + std::to_string(VisualLevel() + 1));
}

void LevelController::ChangeLevel() {
    // True tells listeners that another level follows; EndLevel passes false for the way to the
    // menu. They run before the markers and the find count are cleared.
    OnLevelEnded.Raise(true);
    ClearMarkers();
    foundDiffCount_ = 0;
}

void LevelController::EndLevel() {
    ExitLevel();
    OnLevelEnded.Raise(false);
    ClearMarkers();
    foundDiffCount_ = 0;
}
