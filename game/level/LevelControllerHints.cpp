// LevelController: hints, the hint button and its prompt, the time-out popup, extra time, skip,
// reload and the exit to the start screen.
#include "game/level/LevelController.h"

#include "game/app/Currency.h"
#include "game/app/EventController.h"
#include "game/app/FirebaseHelper.h"
#include "game/app/PlayerPrefsHelper.h"
#include "game/level/LevelLoader.h"
#include "game/level/LevelTuning.h"
#include "game/services/AnalyticCore.h"
#include "game/services/BannerAd.h"
#include "game/services/RewardedAd.h"
#include "platform/engine/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Preferences.h"
#include "platform/runtime/EngineLog.h"
#include "platform/ui/PopupManager.h"

#include <algorithm>

using Corvel::EngineLog;
using Corvel::GameObject;

namespace {
void SetActive(const Corvel::Ref<GameObject>& object, bool active) {
    if (auto* o = object.Get()) o->SetActive(active);
}

bool AdReady() {
    auto* ad = RewardedAd::Instance();
    return ad && ad->CheckReady(true);
}

void ShowRewarded(const char* tag) {
    if (auto* ad = RewardedAd::Instance()) ad->ShowAd(tag);
    else EngineLog::Error(std::string("LevelController: no rewarded advertisement for \"") + tag + "\"");
}
}  // namespace

// ---- hints

Shape* LevelController::FirstFreeZone() {
    if (!levelData) return nullptr;
    for (auto& shape : levelData->shapes)
        if (!shape.hasFinded && !shape.hinted) return &shape;
    return nullptr;
}

void LevelController::OnHintBtClick() {
    if (!FirstFreeZone()) return;
    FirebaseHelper::LogEvent("click_tips_button", "hint", 1);
    auto* wallet = Currency::Instance();
    const bool noAds = NoAds();
    if (noAds || (wallet && wallet->IsEnough(hintPrice))) {
        if (!noAds) wallet->Remove(hintPrice, "level");
        OnHintClick(false);
    } else if (LevelTuning::InstantShowAd()) {
        ShowRewarded(RewardedAd::REWARD_CURRENCY);
    } else {
        inLevel_ = false;
        Corvel::Ref<LevelController> self = this;
        if (auto* popup = Corvel::PopupManager::Of(engine()).Open("TipPopup"))
            popup->AddHideEndAction([self] {
                if (auto* c = self.Get()) c->ResumeLevel();
            });
        else inLevel_ = true;  // nothing holds the level: no popup came up
    }
}

void LevelController::OnAdCurrencySuccess() {
    auto* wallet = Currency::Instance();
    if (!LevelTuning::InstantShowAd() || !wallet || !wallet->IsEnough(hintPrice) || !inLevel_) return;
    wallet->Remove(hintPrice, "level");
    OnHintClick(false);
}

void LevelController::OnHintClick(bool tutorial) {
    HideTipArrow();
    _hintPriceActivationEnabled = true;
    if (tutorial && LevelTuning::TutorialCoin()) {
        auto* wallet = Currency::Instance();
        if (wallet && wallet->IsEnough(hintPrice)) wallet->Remove(hintPrice, "tutorial");
    }
    if (Shape* zone = FirstFreeZone()) {
        const int position = static_cast<int>(zone - levelData->shapes.data());
        auto& records = levelProcess.levelProcessInfo;
        if (!tutorial && foundDiffCount_ >= 0 && foundDiffCount_ < static_cast<int>(records.size())) {
            ZoneItem& record = records[static_cast<std::size_t>(foundDiffCount_)];
            if (NoAds()) {
                record.zoneHint = 2;
                ++freeHintsUsed;
            } else {
                record.zoneHint = 1;
                ++hintsUsed;
            }
        }
        zone->hinted = true;
        if (auto* marks = marksController.Get()) marks->ShowHint(position);
        RiseOnHintSet(position);
    }
    if (!FirstFreeZone()) isAllHinted = true;
}

void LevelController::HintUsed(int shapeIndex) {
    if (!levelData) return;
    auto& shapes = levelData->shapes;
    auto it = std::find_if(shapes.begin(), shapes.end(), [&](const Shape& s) { return s.index == shapeIndex; });
    if (it == shapes.end()) return;
    it->hinted = false;
    if (std::none_of(shapes.begin(), shapes.end(), [](const Shape& s) { return s.hinted; })) RiseOnAllHintUsed();
}

Corvel::Routine LevelController::RefreshHintButton() {
    for (;;) {
        auto* tutorial = tutorialLogic.Get();
        if (tutorial && tutorial->InTutorial()) {
            if (auto* button = hintBt.Get()) button->SetInteractable(true);
            co_return;
        }
        const bool instantAd = LevelTuning::InstantShowAd();
        if (PlayerPrefsHelper::CheckAdsAllowed()) {
            if (instantAd) {
                auto* wallet = Currency::Instance();
                const bool payable = AdReady() || (wallet && wallet->Count() > 0);
                if (auto* button = hintBt.Get()) button->SetInteractable(payable && !isAllHinted);
            }
            if (_hintPriceActivationEnabled) SetActive(hintPriceContainer, true);
        } else {
            if (instantAd)
                if (auto* button = hintBt.Get()) button->SetInteractable(!isAllHinted);
            SetActive(hintPriceContainer, false);
        }
        co_await Corvel::WaitSeconds(HINT_REFRESH_SECONDS);
    }
}

void LevelController::HideTipArrow() {
    SetActive(tipArrow, false);
    SetActive(hintButtonGlow, false);
    _hintButtonHighliteTimeLeft = static_cast<float>(LevelTuning::HintTimeout());
}

void LevelController::ShowTipArrow() {
    if (engine().Prefs().GetInt(NO_ADS_KEY, 0) > 0) return;
    SetActive(tipArrow, LevelTuning::HintArrow());
    SetActive(hintButtonGlow, LevelTuning::HintLight());
}

// ---- time-out

void LevelController::OnTimeIsOver() {
    if (auto* analytics = AnalyticCore::Instance()) analytics->CastWindowShown("timeIsOverPopup");
    HideTipArrow();
    auto* popup = timeoutPopupTemplate.Instantiate();
    if (!popup) {
        EngineLog::Error("LevelController: no time-out popup to show");
        return;
    }
    timeoutPopUp = popup;
    const bool noAds = NoAds();
    auto* extra = popup->GetButton(0);
    auto* skip = popup->GetButton(1);
    auto* retry = popup->GetButton(2);
    auto* removeAds = popup->GetButton(3);
    if (!AdReady() && !noAds) {
        if (extra) extra->SetInteractable(false);
        if (skip) skip->SetInteractable(false);
    }
    if (noAds)
        for (auto* button : {extra, skip})
            if (button && button->gameObject().Children().size() > 1) button->gameObject().Children()[1]->SetActive(false);

    Corvel::Ref<LevelController> self = this;
    if (extra)
        extra->onClick.AddListener([self] {
            auto* c = self.Get();
            if (!c) return;
            if (c->NoAds()) c->OnTimeHasAdded();
            else ShowRewarded(RewardedAd::REWARD_TIME);
        });
    if (LevelTuning::SkipBtParticipant()) FirebaseHelper::LogEvent("time_over_popup_shown");
    if (skip) {
        skip->gameObject().SetActive(LevelTuning::ShowSkipBt60() && missClicks < 3 ? true : LevelTuning::ShowSkipBt());
        skip->onClick.AddListener([self] {
            if (auto* c = self.Get()) c->OnTimeoutSkip();
        });
    }
    if (retry)
        retry->onClick.AddListener([self] {
            if (auto* c = self.Get()) c->ReloadLevel();
        });
    if (removeAds) {
        removeAds->gameObject().SetActive(LevelTuning::TimeIsUpPurchaseBt() && !noAds && VisualLevel() > 0);
        removeAds->onClick.AddListener([] {
            if (auto& purchase = Services().BuyProduct) purchase(REMOVE_ADS_PRODUCT, "WindowTimeIsUp");
        });
    }
    popup->Show();
}

void LevelController::OnTimeoutSkip() {
    if (!NoAds()) {
        auto* wallet = Currency::Instance();
        if (!wallet || wallet->Count() <= 1) {
            Corvel::PopupManager::Of(engine()).Open("TipPopup");
            return;
        }
        wallet->Remove(SKIP_PRICE, Currency::LocationSkipLevel);
    }
    SkipLevel();
}

void LevelController::HideTimeoutPopup() {
    if (auto* popup = timeoutPopUp.Get()) popup->Hide();
}

void LevelController::OnTimeHasAdded() {
    HideTipArrow();
    ++boostersUsed;
    timeRemaining += EXTRA_TIME_SECONDS;
    timeIsOver = false;
    HideTimeoutPopup();
}

// ---- skip, reload, exit

void LevelController::SkipLevel() {
    RiseOnLevelExit();
    ClearMarkers();
    LevelFinishReport("SKIP");
    EngineLog::Log("LevelSkip");
    if (auto* loader = levelLoader.Get()) {
        loader->CompleteLevel();
        loader->OnStartLevelClick();
    }
    HideTimeoutPopup();
}

void LevelController::ReloadLevel() {
    LevelFinishReport("LOSS");
    OnLevelReloaded.Raise();
    ClearMarkers();
    foundDiffCount_ = 0;
    HideTimeoutPopup();
}

void LevelController::ExitInMenu(bool fromWin) {
    HideTipArrow();
    if (!fromWin) LevelFinishReport(timeRemaining > BREAK_MIN_SECONDS ? "BREAK" : "LOSS");
    engine().GetDevice().SetSleepTimeout(Corvel::Device::kSystemSleep);
    inExitInMenu = true;
    ExitLevel();
    if (auto* loader = levelLoader.Get()) loader->CastShutter();
}

void LevelController::ExitLevel() {
    StopAllRoutines();
    RiseOnLevelExit();
    ClearMarkers();
    foundDiffCount_ = 0;
    HideTimeoutPopup();
    StartRoutine(PauseExitLevel());
    engine().GetDevice().SetSleepTimeout(Corvel::Device::kSystemSleep);
    if (auto* banner = BannerAd::Instance()) banner->SetVisibleByContext(false);
}

Corvel::Routine LevelController::PauseExitLevel() {
    co_await Corvel::WaitRealSeconds(EXIT_PAUSE_SECONDS);
    PauseLevel();
}
