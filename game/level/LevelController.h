#pragma once
// LevelController: the play screen's controller. It starts each level when the sequencer has
// loaded it (the "OnLevelLoaded" game event), runs the countdown, counts finds and misses, places
// hints, runs the time-out popup (extra time, skip, retry, remove ads), the completion routine and
// the win popup, and leaves the level for the next one or for the start screen.
//
// Files by step: LevelController.cpp (creation, start, countdown, finds and misses, shutter, the
// level-finish report), LevelControllerHints.cpp (hints, time-out, skip, reload, exit),
// LevelControllerWin.cpp (completion and the win flow).
//
// Scene set-up: the fields marked scene-set, then activate the object; at creation it finds the
// level sequencer, the marks and the tutorial in the scene (the marks and the tutorial through
// their interfaces). OnGameEvent is bound to every game event of the scene. Main thread only.
//
// Parts of the game built elsewhere (purchases, winner chest, prize wheel, player plate, menu,
// rankings) are reached through Services(); an empty entry is skipped.

#include "game/level/ILevelController.h"
#include "game/level/IMarksController.h"
#include "game/level/ITutorialLogic.h"
#include "game/level/Level.h"
#include "game/level/LevelProcessInfo.h"
#include "game/level/SceneLink.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupTemplate.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/Vector2.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class LevelLoader;
class WinPopup;

class LevelController : public Corvel::Component, public ILevelController {
public:
    // ---- rules
    static constexpr int HINT_PRICE = 1;              // coins
    static constexpr int SKIP_PRICE = 2;              // coins
    static constexpr float MISS_PENALTY_SECONDS = 30;
    static constexpr float EXTRA_TIME_SECONDS = 60;
    static constexpr float RED_TIME_SECONDS = 30;     // the label is red at or below
    static constexpr float HINT_PROMPT_SECONDS = 20;  // the prompt shows below this much time left
    static constexpr float SECONDS_PER_ZONE = 30;     // time limit: 30 s a zone, less 30, past 5 zones
    static constexpr float SHORT_LEVEL_SECONDS = 120;
    static constexpr int SHORT_LEVEL_ZONES = 5;       // levels of this many zones use layout [0]
    static constexpr double HINT_REFRESH_SECONDS = 1.0;   // scaled
    static constexpr double EXIT_PAUSE_SECONDS = 0.5;     // real
    static constexpr double COMPLETE_STEP_SECONDS = 0.1;  // real
    static constexpr double WIN_ANIM_DELAY_SECONDS = 0.8; // scaled
    static constexpr double CHEST_REFRESH_DELAY_SECONDS = 2.5;  // scaled
    static constexpr float BREAK_MIN_SECONDS = 1;     // an exit with more left is a break, else a loss
    static constexpr int TARGET_FRAME_RATE = 60;
    static constexpr int REMOVE_ADS_FIRST_LEVEL = 34, REMOVE_ADS_FIRST_LEVEL_TEST = 5;
    static constexpr int REMOVE_ADS_PERIOD = 35, REMOVE_ADS_PERIOD_TEST = 6;
    static constexpr int VIP_MIN_LEVEL = 10, VIP_PERIOD = 20;
    static constexpr int RATE_FIRST_LEVEL = 15, RATE_PERIOD = 35;
    static constexpr int OFFER_AFTER_WINS = 4;        // the offer opens once more wins than this
    static constexpr const char* REMOVE_ADS_PRODUCT = "quimbala_disableads";

    // ---- preferences
    static constexpr const char* TUTORIAL_KEY = "tutorial";
    static constexpr const char* POLICY_KEY = "policy";
    static constexpr const char* NO_ADS_KEY = "NoAds";
    static constexpr const char* PURCHASE_DECLINED_KEY = "purchaseDeclined";
    static constexpr const char* SUBSCRIPTION_SHOWN_KEY = "SubscribtionShown";

    // The terms page (configuration): the local stand-in server's page by default.
    static constexpr const char* DEFAULT_TERMS_URL = "http://127.0.0.1:47782/terms.html";

    // What the level session calls of parts built elsewhere; an empty entry is skipped (a check
    // that is empty counts as false).
    struct Hooks {
        // The purchase manager: a purchase of `productId` from `location` (it sets its new-purchase
        // flag and location first).
        std::function<void(const std::string& productId, const std::string& location)> BuyProduct;
        std::function<void()> RefreshScore;          // the player plate
        std::function<void()> ShowIconsLines;        // the menu
        std::function<void()> GetUserPlace;          // the leaderboard, no callback
        std::function<void()> GetChampionshipData;   // the championship, no callback
        // The winner chest: whether the win popup carries its progress widget; then its refresh,
        // true when the chest is full and its popup opened.
        std::function<bool(Corvel::Popup& winPopup)> HasWinChestProgress;
        std::function<bool(Corvel::Popup& winPopup)> RefreshWinChestProgress;
        std::function<void()> RefreshStartupChest;   // the start screen's chest widget
        // The prize wheel: the player can spin (an ad spin or enough coins), and its frequency.
        std::function<bool()> WheelCanSpin;
        std::function<int()> WheelShowFrequency;
    };
    static Hooks& Services();

    // ---- scene-set
    Corvel::Ref<Corvel::Text> timeText;
    // [0] for levels of exactly 5 zones, [1] for the others; each slot: child 0 the found
    // indicator (with an Animator), child 1 the particle force field.
    std::array<Corvel::Ref<Corvel::GameObject>, 2> containers;
    Corvel::PopupTemplate winPopupTemplate, timeoutPopupTemplate, policyPopupTemplate, purchasePopupTemplate;
    Corvel::Ref<Corvel::GameObject> timePenaltyAnimObject;
    std::array<Corvel::Ref<Corvel::GameObject>, 2> marksDoneAnims;  // one child per zone
    Corvel::Ref<Corvel::GameObject> tipArrow;
    Corvel::Ref<Corvel::GameObject> abIstaAd, abDefault;
    Corvel::Ref<Corvel::GameObject> startupView, levelView;
    std::vector<Corvel::Ref<Corvel::Button>> uiButtons;
    Corvel::Ref<Corvel::RectTransform> pic1;
    std::array<Corvel::Ref<Corvel::GameObject>, 2> levelCanvases;
    Corvel::Ref<Corvel::Button> shopButton;
    Corvel::Ref<Corvel::Button> hintBt;
    Corvel::Ref<Corvel::GameObject> hintPriceContainer;            // may be empty
    Corvel::Ref<Corvel::RectTransform> hintButtonContainer;        // may be empty
    Corvel::Ref<Corvel::Image> hintButtonImage;                    // may be empty
    std::vector<Corvel::SpritePtr> hintButtonSprites;
    Corvel::Ref<Corvel::GameObject> hintButtonGlow;                // may be empty
    std::string termsUrl = DEFAULT_TERMS_URL;

    // ---- state
    bool isAllHinted = false;
    Corvel::Ref<Corvel::GameObject> container, marksDoneAnim;
    bool timeIsOver = false;
    std::shared_ptr<Level> levelData;
    float timeRemaining = 0;
    bool inExitInMenu = false;
    float timeFromStart = 0, timeFromPreviousFind = 0;
    int hintsUsed = 0, freeHintsUsed = 0, boostersUsed = 0, missClicks = 0;
    Corvel::Ref<Corvel::Popup> timeoutPopUp, winPopup, purchasePopup, policyPopup;
    bool completeProtection = false;
    LevelProcessInfo levelProcess{0};
    int hintPrice = HINT_PRICE;
    bool rated = false;
    float _hintButtonHighliteTimeLeft = 0;
    bool _hintPriceActivationEnabled = true;

    // ---- neighbours, found at creation (tests and scenes may set them by hand)
    Corvel::Ref<LevelLoader> levelLoader;
    SceneLink<IMarksController> marksController;
    SceneLink<ITutorialLogic> tutorialLogic;

    // ---- what the hit test and the marks read and call
    // False also while the sequencer's shutter is up: a tap behind it counts nothing.
    bool InLevel() const override;
    int FoundDiffCount() const override { return foundDiffCount_; }
    void WriteZone(int zoneInd) override;
    Corvel::GameObject* Container() const override { return container.Get(); }

    // ---- entry points
    void OnGameEvent(const std::string& eventName);
    void PauseLevel() { inLevel_ = false; }
    void ResumeLevel() { inLevel_ = true; }
    void StartLevel();
    void OnFindClick();
    void OnMissClick();
    void SetTimeText();
    // m:ss of the whole seconds (truncated); a negative time reads as 0:00.
    static std::string TimeToString(float goneTime);
    // The time limit of a level of `zones` zones, in seconds.
    static float TimeLimit(int zones);
    // The nearest integer, halves to the even one.
    static int RoundHalfToEven(double value);
    void BlockUi();
    void UnlockUi();

    // ---- the level-finish report ("WIN", "SKIP", "LOSS", "BREAK")
    void LevelFinishReport(const std::string& result);
    void CastAdjustLevelFinishEvent(const std::string& result);
    int Progress() const;

    // ---- hints, time-out, skip, reload, exit
    void OnHintBtClick();
    void OnAdCurrencySuccess();
    void OnHintClick(bool tutorial) override;
    void HintUsed(int shapeIndex) override;
    void HideTipArrow();
    void ShowTipArrow();
    void OnTimeIsOver();
    void OnTimeHasAdded();
    void SkipLevel();
    void ReloadLevel();
    void ExitInMenu(bool fromWin);
    void ExitLevel();
    void ClearMarkers();

    // ---- completion and the win flow
    void CheckLevelComplete();
    void CastWinAnim();
    void CastWinPopUp();
    void CheckAndShowWheel();
    void CheckAndShowOffer();
    void ShowChampionshipStartPopup();
    void ChangeLevel();
    void EndLevel();

    // Raise operations: each raises its event only when it has subscribers.
    void RiseOnLevelStarted();
    void RiseOnHintSet(int markInd);
    void RiseOnAllHintUsed();
    void RiseOnLevelComplete();
    void RiseOnLevelExit();

    // The 0-based level numbers of the sequencer (0 without one).
    int VisualLevel() const;
    int InternalLevel() const;
    // The zones to find: those with a polygon (a zone without one can never be tapped; it is set
    // found at the start, so that it cannot keep the level from being won).
    int ShapeCount() const;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnLevelLoaded();
    void PopupWork();
    Corvel::Vector2 ConvertPosForTapTutorial(const Shape& shape);
    // A start popup that holds the level: its first button (counting inactive ones) runs `first`;
    // its second hides it, lets the level run again and runs `second`. nullptr when none is made.
    Corvel::Popup* CastHoldingPopup(const Corvel::PopupTemplate& popupTemplate, const char* what,
                                    std::function<void(LevelController&)> first,
                                    std::function<void(LevelController&)> second);
    void CastPolicyPopup();
    void CastPurchasePopup();
    void OnShutterShowAnimEnd();
    void OnShutterHideAnimEnd();
    void SetContainer();
    void SetCompleteMarks();
    void TutorialDecide();
    void SetBannerVisible(bool visible);
    void SetBannerCanChangeState(bool value);
    void HideTimeoutPopup();
    // Through the verified writer when there is one, else straight into the store.
    void SetPref(const std::string& key, int value);
    void OnTimeoutSkip();
    Shape* FirstFreeZone();
    bool NoAds() const;
    void OnDoneAnimEnd();
    void OnWinCanvasShowned();
    void OnNextLevelClick();
    Corvel::Routine RefreshHintButton();
    Corvel::Routine CompleteLevel();
    Corvel::Routine DelayedWinAnim();
    Corvel::Routine DelayedRefreshWinChestProgress();
    Corvel::Routine PauseExitLevel();
    Corvel::Routine DestroyAfter(Corvel::GameObject* object, double realSeconds);

    bool inLevel_ = false;
    int foundDiffCount_ = 0;
    Corvel::RoutineHandle refreshRoutine_, completeRoutine_, chestRoutine_, winAnimRoutine_;
};
