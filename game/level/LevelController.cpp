/*
 * Runs one level from the moment its record is loaded until the finish is reported: countdown,
 * found marks, start popups, shutter steps and analytics. Awake links the controller to the
 * sequencer and to the rewarded-ad targets; named game events then arrive through OnGameEvent and
 * are passed to the handlers. OnLevelLoaded takes the record from the sequencer and StartLevel
 * resets the run's state from it, after which Update drives the clock while inLevel_ is set. The
 * number of zones with a polygon decides the layout, the time limit and the number of zone
 * records, so the record has to be in place before any of them is set up.
 */
#include "game/level/LevelController.h"

#include "game/app/Currency.h"
#include "game/app/EventController.h"
#include "game/app/FirebaseHelper.h"
#include "game/app/PlayerPrefsHelper.h"
#include "game/app/TestLogic.h"
#include "game/level/ITutorialStart.h"
#include "game/level/LevelDataLoader.h"
#include "game/level/LevelLoader.h"
#include "game/level/LevelTuning.h"
#include "game/level/PictureScailer.h"
#include "game/services/AdjustManager.h"
#include "game/services/AnalyticCore.h"
#include "game/services/BannerAd.h"
#include "game/services/InterstitialAd.h"
#include "game/services/RewardedAd.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Preferences.h"
#include "platform/runtime/EngineLog.h"
#include "platform/sdk/AdMediation.h"
#include "platform/sdk/ProductAnalytics.h"
#include "platform/ui/PopupManager.h"

#include <cmath>
#include <limits>

using Corvel::EngineLog;
using Corvel::GameObject;

namespace {
constexpr Corvel::Color kTimeWhite{1, 1, 1, 1};
constexpr Corvel::Color kTimeRed{1, 0.23f, 0.2f, 1};

// A reference that is unset or whose object is gone is skipped, so callers need no check of their
// own.
void SetActive(const Corvel::Ref<GameObject>& object, bool active) {
    if (auto* o = object.Get()) o->SetActive(active);
}
}  // namespace

// One shared set of hooks, built on first use. A hook may be empty, so each call site tests it
// before calling.
LevelController::Hooks& LevelController::Services() {
    static Hooks hooks;
    return hooks;
}

// ---- creation

void LevelController::Awake() {
    rated = false;
    SetActive(levelView, false);
    auto& device = engine().GetDevice();
    device.SetTargetFrameRate(TARGET_FRAME_RATE);
    device.SetSleepTimeout(Corvel::Device::kNeverSleep);
    if (auto* rect = hintButtonContainer.Get()) {
        const int width = LevelTuning::HintWidth();
        // The tuned width can only widen the button; a layout that is already wider keeps its
        // size.
        if (rect->size.x < static_cast<float>(width)) rect->size.x = static_cast<float>(width);
    }
    if (auto* image = hintButtonImage.Get()) {
        const int color = LevelTuning::HintColor();
        // A colour index outside the sprite list, or one that points at an empty entry, leaves the
        // button's present picture alone.
        if (color >= 0 && color < static_cast<int>(hintButtonSprites.size()) && hintButtonSprites[static_cast<std::size_t>(color)])
            image->sprite = hintButtonSprites[static_cast<std::size_t>(color)];
    }
    if (!levelLoader) levelLoader = engine().FindFirstOfType<LevelLoader>(true);
    if (!marksController) marksController.Find();
    if (!tutorialLogic) tutorialLogic.Find();

    // The rewarded advertisement's "time" and "skipLevel" rewards.
    Corvel::Ref<LevelController> self = this;
    // The targets are shared and can be called at a time this object does not control, so the
    // handlers hold a Ref and look it up on every call instead of capturing this.
    RewardedAd::Targets().OnTimeHasAdded = [self] {
        if (auto* c = self.Get()) c->OnTimeHasAdded();
    };
    RewardedAd::Targets().SkipLevel = [self] {
        if (auto* c = self.Get()) c->SkipLevel();
    };
    // The sequencer hears the end and the reload of a level. Linked here, after a removal of the
    // same handler, so that it holds exactly one subscription whether or not it linked itself.
    if (auto* loader = levelLoader.Get()) {
        OnLevelEnded -= Corvel::Event<bool>::Bind<&LevelLoader::HandleOnLevelEnded>(loader);
        OnLevelEnded += Corvel::Event<bool>::Bind<&LevelLoader::HandleOnLevelEnded>(loader);
        OnLevelReloaded -= Corvel::Event<>::Bind<&LevelLoader::HandleOnLevelReloaded>(loader);
        OnLevelReloaded += Corvel::Event<>::Bind<&LevelLoader::HandleOnLevelReloaded>(loader);
    }
}

void LevelController::OnDestroy() {
    // Names the same method and object as the AddListener call in StartLevel, which is how the
    // subscription is matched. The two must change together.
    EventController::RemoveListener(EventMessage::OnAdCurrencySuccess,
                                    EventListener<>::Bind<&LevelController::OnAdCurrencySuccess>(*this));
    RewardedAd::Targets().OnTimeHasAdded = nullptr;
    RewardedAd::Targets().SkipLevel = nullptr;
}

int LevelController::VisualLevel() const {
    // Levels count from 0 here, so the first level is 0 and reports add 1. Without a sequencer the
    // answer is also 0, the same as for the first level.
    auto* loader = levelLoader.Get();
    return loader ? loader->VisualLevel : 0;
}

int LevelController::InternalLevel() const {
    auto* loader = levelLoader.Get();
    return loader ? loader->InternalLevel : 0;
}

bool LevelController::InLevel() const {
    // Narrower than the inLevel_ flag: while the shutter is visible the answer is false even
    // though the flag may be set.
    if (!inLevel_) return false;
    auto* loader = levelLoader.Get();
    auto* shutter = loader ? loader->shutterPopup.Get() : nullptr;
    return !(shutter && shutter->IsVisible());
}

int LevelController::ShapeCount() const {
    if (!levelData) return 0;
    int n = 0;
    // Only zones with a polygon count: six shapes of which one has no points give 5. The layout,
    // the time limit, the zone records and the progress all use this number.
    for (const auto& shape : levelData->shapes) n += shape.points.empty() ? 0 : 1;
    return n;
}

bool LevelController::NoAds() const { return engine().Prefs().GetInt(NO_ADS_KEY, 0) == 1; }

// ---- game events

void LevelController::OnGameEvent(const std::string& eventName) {
    // Names are compared exactly, and a name that matches none of them is ignored.
    if (eventName == "OnLevelLoaded") OnLevelLoaded();
    else if (eventName == "OnFindClick") OnFindClick();
    else if (eventName == "OnMissClick") OnMissClick();
    else if (eventName == "OnHintBtClick") OnHintBtClick();
    else if (eventName == "OnNextLevelClick") OnNextLevelClick();
    else if (eventName == "DoneAnimEnd") OnDoneAnimEnd();
    else if (eventName == "WinCanvasShowned") OnWinCanvasShowned();
    else if (eventName == "ShutterShowAnimEnd") OnShutterShowAnimEnd();
    else if (eventName == "ShutterHideAnimEnd") OnShutterHideAnimEnd();
}

// ---- start of a level

void LevelController::OnLevelLoaded() {
    // Visual levels 0 and 1 start without an interstitial; the third level is the first that can
    // show one.
    if (VisualLevel() > 1 && PlayerPrefsHelper::CheckAdsAllowed())
        if (auto* ad = InterstitialAd::Instance()) ad->ShowAd();
    auto* loader = levelLoader.Get();
    levelData = loader ? loader->currentLevelData : nullptr;
    if (!levelData) {
        EngineLog::Error("LevelController: a level was loaded but the sequencer holds none");
        return;
    }
    timeIsOver = false;
    // Marking such a zone as found agrees with ShapeCount, which leaves it out. It also keeps a
    // second pass over the same record from logging the zone again.
    for (auto& shape : levelData->shapes)
        if (shape.points.empty() && !shape.hasFinded) {
            EngineLog::Error("LevelController: zone " + std::to_string(shape.index) + " has no polygon; it is left out");
            shape.hasFinded = true;
        }
    StartLevel();
}

void LevelController::TutorialDecide() {
    const bool state = LevelTuning::TutorialState();
    if (!state) {
        // With the tutorial tuned off it is stored as done. PopupWork, which runs later in the
        // same start, then finds the key set and spawns no tap step.
        engine().Prefs().SetInt(TUTORIAL_KEY, 1);
    }
    FirebaseHelper::LogEvent("TutorialDecide", "tutorial", std::string(state ? "True" : "False"));
}

void LevelController::StartLevel() {
    // The old routine is stopped first, so restarts do not leave several refresh loops running
    // side by side.
    refreshRoutine_.Stop();
    refreshRoutine_ = StartRoutine(RefreshHintButton());
    const int visual = VisualLevel();
    auto& prefs = engine().Prefs();
    if (visual == 0 && prefs.GetInt(TUTORIAL_KEY, 0) == 0) {
        TutorialDecide();
        if (LevelTuning::TutorialCoin()) {
            auto* wallet = Currency::Instance();
            // Tops the balance up to the price of one hint and does not add to it: with a price of
            // 100, a balance of 40 becomes 100 and one of 150 stays as it is.
            if (wallet && wallet->Count() < hintPrice) wallet->Set(hintPrice);
        }
    }
    if (visual == 1) FirebaseHelper::LogEvent("LVL2");
    EventController::AddListener(EventMessage::OnAdCurrencySuccess,
                                 EventListener<>::Bind<&LevelController::OnAdCurrencySuccess>(*this), false);
    EngineLog::Log(std::string("tutoruial state = ") + (LevelTuning::TutorialState() ? "True" : "False"));
    HideTipArrow();

    // The two level numbers serve different ends: the hash follows the internal level, which names
    // the content, while level_id below follows the visual one. Both are sent counted from 1.
    const std::string hash = LevelDataLoader::GetImageHash(InternalLevel() + 1);
    AdjustManager::TrackEvent(AdjustManager::LEVEL_START, {{"level_id", std::to_string(visual + 1)},
                                                           {"hash_id", hash},
                                                           {"in_game_time", std::to_string(TestLogic::InGameTime)}});
    if (auto* analytics = AnalyticCore::Instance()) analytics->CastLevelStart("BASIC", InternalLevel() + 1, 0, ShapeCount());
    Corvel::Sdk::ProductAnalytics::Shared()->AddUserPropertyDouble("gamesPlayed", 1);

    engine().GetDevice().SetSleepTimeout(Corvel::Device::kNeverSleep);
    inExitInMenu = false;
    SetActive(marksDoneAnim, false);
    const bool instantAd = LevelTuning::InstantShowAd();
    SetActive(abIstaAd, instantAd);
    SetActive(abDefault, !instantAd);

    // SetContainer has to come before ClearMarkers, which works on the container it picks.
    SetContainer();
    ClearMarkers();
    SetCompleteMarks();

    isAllHinted = false;
    foundDiffCount_ = boostersUsed = missClicks = hintsUsed = freeHintsUsed = 0;
    timeFromStart = timeFromPreviousFind = 0;
    // One record for each counted zone. WriteZone uses foundDiffCount_ as the index, so the
    // counter is set to zero together with the new records.
    levelProcess = LevelProcessInfo(ShapeCount());
    timeRemaining = TimeLimit(ShapeCount());

    completeProtection = false;
    SetTimeText();
    // Must be set before PopupWork, because a holding popup clears it again to stop the clock. In
    // the other order the time would run down behind the popup.
    inLevel_ = true;
    RiseOnLevelStarted();
    PopupWork();
    if (auto* scaler = engine().FindFirstOfType<PictureScailer>(true)) scaler->SetToDefault();
    SetBannerVisible(visual > 0);
    if (visual == 0) {
        // Only the first level lets the tuning hide the hint price; later levels have the flag on.
        _hintPriceActivationEnabled = LevelTuning::TutorialHintPriceIcon();
        if (!_hintPriceActivationEnabled) SetActive(hintPriceContainer, false);
    } else {
        _hintPriceActivationEnabled = true;
    }
    if (auto* shop = shopButton.Get()) {
        // The button outlives the level and this code runs at every start, so without the removal
        // one click would open the shop once for each level started.
        shop->onClick.RemoveAllListeners();
        Corvel::Ref<LevelController> self = this;
        shop->onClick.AddListener([self] {
            auto* c = self.Get();
            if (!c) return;
            c->PauseLevel();
            if (auto* popup = Corvel::PopupManager::Of(c->engine()).Open("PopupShop"))
                popup->AddHideEndAction([self] {
                    if (auto* again = self.Get()) again->ResumeLevel();
                });
        });
    }
}

float LevelController::TimeLimit(int zones) {
    // Above the short size the limit is one zone's time less than the full sum, so 8 zones give 7
    // times SECONDS_PER_ZONE. At or below it, including 0 zones, the fixed short limit holds.
    return zones > SHORT_LEVEL_ZONES ? SECONDS_PER_ZONE * static_cast<float>(zones) - SECONDS_PER_ZONE
                                     : SHORT_LEVEL_SECONDS;
}

void LevelController::SetContainer() {
    for (auto& c : containers) SetActive(c, false);
    const int n = ShapeCount();
    // Layout 0 is for exactly the short zone count and is shown as it stands. Any other count
    // takes layout 1, where the first n slots are shown and the rest hidden.
    container = containers[n == SHORT_LEVEL_ZONES ? 0 : 1];
    auto* layout = container.Get();
    if (!layout) return;
    layout->SetActive(true);
    if (n == SHORT_LEVEL_ZONES) return;
    const auto& slots = layout->Children();
    for (std::size_t i = 0; i < slots.size(); ++i) slots[i]->SetActive(static_cast<int>(i) < n);
}

void LevelController::ClearMarkers() {
    auto* layout = container.Get();
    if (!layout) return;
    // The first child of a slot is its found mark, the same object OnFindClick switches on. A slot
    // without children is passed over.
    for (auto* slot : layout->Children())
        if (!slot->Children().empty()) slot->Children()[0]->SetActive(false);
}

void LevelController::SetCompleteMarks() {
    for (auto& a : marksDoneAnims) SetActive(a, false);
    const int n = ShapeCount();
    // Chosen by the same test as the container, so the marks match the layout in play. The chosen
    // object itself stays hidden here; only its children are prepared.
    marksDoneAnim = marksDoneAnims[n == SHORT_LEVEL_ZONES ? 0 : 1];
    auto* anim = marksDoneAnim.Get();
    if (!anim || n == SHORT_LEVEL_ZONES) return;
    const auto& children = anim->Children();
    for (std::size_t i = 0; i < children.size(); ++i) children[i]->SetActive(static_cast<int>(i) < n);
}

// ---- the start popups

void LevelController::PopupWork() {
    auto& prefs = engine().Prefs();
    const int visual = VisualLevel();
    // The terms come before everything else. The early return keeps the tutorial step and the
    // remove-ads popup from appearing on top of them.
    if (visual > 0 && prefs.GetInt(POLICY_KEY, 0) == 0) {
        CastPolicyPopup();
        return;
    }
    if (visual == 0 && prefs.GetInt(TUTORIAL_KEY, 0) == 0 && levelData && !levelData->shapes.empty()) {
        if (auto* tutorial = tutorialLogic.Get()) {
            const Corvel::Vector2 pos = ConvertPosForTapTutorial(levelData->shapes[0]);
            if (auto* starter = dynamic_cast<ITutorialStart*>(tutorial)) starter->SpawnTapStep(0, pos);
        }
    }
    const bool test = LevelTuning::TestMode();
    const int first = test ? REMOVE_ADS_FIRST_LEVEL_TEST : REMOVE_ADS_FIRST_LEVEL;
    const int period = test ? REMOVE_ADS_PERIOD_TEST : REMOVE_ADS_PERIOD;
    // Until the player has declined once, the offer comes at every level from the first allowed
    // one on. After that it comes only when the level number counted from 1 is a multiple of the
    // period: a period of 10 would give visual levels 9, 19 and so on.
    if (visual >= first && prefs.GetInt(NO_ADS_KEY, 0) == 0 &&
        (prefs.GetInt(PURCHASE_DECLINED_KEY, 0) == 0 || (visual + 1) % period == 0))
        CastPurchasePopup();
}

Corvel::Vector2 LevelController::ConvertPosForTapTutorial(const Shape& shape) {
    // Turns the zone's corner and size into its centre, measured from the point (400, 250) with y
    // pointing up. A zone at x 100, y 100 that is 50 wide and 50 high gives x = 100 - 400 + 25 =
    // -275 and y = 500 - 100 - 250 - 25 = 125.
    const Corvel::Vector2 local{static_cast<float>(shape.x) - 400 + static_cast<float>(shape.width) / 2,
                                500 - static_cast<float>(shape.y) - 250 - static_cast<float>(shape.height) / 2};
    auto* picture = pic1.Get();
    auto* view = levelView.Get();
    if (!picture || !view) return local;
    // A marker under the first picture, read back in the play screen's coordinates.
    auto& marker = GameObject::Create("TutorialPos", &picture->gameObject());
    marker.transform().localPosition = {local.x, local.y, 0};
    const Corvel::Vector3 world = marker.WorldPosition();
    const Corvel::Vector3 origin = view->WorldPosition();
    Corvel::Vector2 scale{1, 1};
    if (auto* rect = view->GetComponent<Corvel::RectTransform>()) scale = rect->WorldScale();
    // The world position was read above, before the parent changes; afterwards the marker's local
    // position is set anew relative to the play screen.
    marker.SetParent(view);
    // Dividing by the view's scale turns a world distance into the view's own units. A scale of
    // zero on an axis gives 0 there instead of a division by zero.
    const Corvel::Vector2 inView{scale.x != 0 ? (world.x - origin.x) / scale.x : 0,
                                 scale.y != 0 ? (world.y - origin.y) / scale.y : 0};
    marker.transform().localPosition = {inView.x, inView.y, 0};
    StartRoutine(DestroyAfter(&marker, 0.5));
    return inView;
}

Corvel::Routine LevelController::DestroyAfter(GameObject* object, double realSeconds) {
    // The Ref is taken before the wait, since the object may be destroyed by others in the
    // meantime and the raw pointer could not tell.
    Corvel::Ref<GameObject> target = object;
    co_await Corvel::WaitRealSeconds(realSeconds);
    if (auto* o = target.Get()) GameObject::Destroy(o);
}

Corvel::Popup* LevelController::CastHoldingPopup(const Corvel::PopupTemplate& popupTemplate, const char* what,
                                                 std::function<void(LevelController&)> first,
                                                 std::function<void(LevelController&)> second) {
    // Button 0 runs its action and leaves the popup up; button 1 hides it, resumes the level and
    // then runs its action. If no popup can be made the function returns before inLevel_ is
    // cleared, so the level simply goes on.
    auto* popup = popupTemplate.Instantiate();
    if (!popup) {
        EngineLog::Error(std::string("LevelController: no ") + what + " to show");
        return nullptr;
    }
    Corvel::Ref<LevelController> self = this;
    Corvel::Ref<Corvel::Popup> shown = popup;
    if (auto* button = popup->GetButton(0))
        button->onClick.AddListener([self, first] {
            if (auto* c = self.Get()) first(*c);
        });
    if (auto* button = popup->GetButton(1))
        button->onClick.AddListener([self, shown, second] {
            auto* c = self.Get();
            if (!c) return;
            if (auto* p = shown.Get()) p->Hide();
            c->ResumeLevel();
            second(*c);
        });
    popup->Show();
    // Update counts time only while this flag is set, so the clock stands still until button 1
    // resumes the level.
    inLevel_ = false;
    return popup;
}

void LevelController::CastPolicyPopup() {
    if (auto* analytics = AnalyticCore::Instance()) analytics->CastPolicyShown();
    policyPopup = CastHoldingPopup(
        policyPopupTemplate, "terms popup",
        [](LevelController& c) {
            if (auto* a = AnalyticCore::Instance()) a->CastPolicyInteract("rules");
            c.engine().GetDevice().OpenUrl(c.termsUrl);
        },
        [](LevelController& c) {
            if (auto* a = AnalyticCore::Instance()) a->CastPolicyInteract("approve");
            // The answer is stored and saved at once, before consent is passed on to the ad
            // mediation. PopupWork reads this key to decide whether to ask again.
            c.SetPref(POLICY_KEY, 1);
            c.engine().Prefs().Save();
            Corvel::Sdk::AdMediation::Shared()->SetHasUserConsent(true);
        });
}

void LevelController::CastPurchasePopup() {
    if (auto* analytics = AnalyticCore::Instance()) analytics->CastWindowShown("purchasePopup");
    purchasePopup = CastHoldingPopup(
        purchasePopupTemplate, "remove-ads popup",
        [](LevelController&) {
            if (auto& purchase = Services().BuyProduct) purchase(REMOVE_ADS_PRODUCT, "WindowRemoveAds");
        },
        [](LevelController& c) { c.SetPref(PURCHASE_DECLINED_KEY, 1); });
}

void LevelController::SetPref(const std::string& key, int value) {
    // Goes through the helper when there is one and otherwise straight to the engine's
    // preferences, so the value is written either way.
    if (auto* writer = PlayerPrefsHelper::Instance()) writer->SetInt(key, value);
    else engine().Prefs().SetInt(key, value);
}

// ---- countdown

void LevelController::Update() {
    auto* tutorial = tutorialLogic.Get();
    const bool inTutorial = tutorial && tutorial->InTutorial();
    // A running tutorial freezes the countdown together with the play-time and find-time clocks,
    // so none of its time enters the reports.
    if (inLevel_ && !inTutorial) {
        if (timeRemaining > 0) {
            const float dt = static_cast<float>(engine().DeltaTime());
            timeRemaining -= dt;
            timeFromStart += dt;
            timeFromPreviousFind += dt;
            if (_hintButtonHighliteTimeLeft > 0) {
                _hintButtonHighliteTimeLeft -= dt;
                if (_hintButtonHighliteTimeLeft <= 0) ShowTipArrow();
            }
        } else {
            // Reached in the frame after the time has dropped to 0 or below. timeIsOver makes the
            // end fire once for a level, and completeProtection holds it back altogether.
            if (!timeIsOver && !completeProtection) {
                timeIsOver = true;
                OnTimeIsOver();
            }
            timeRemaining = 0;
        }
        SetTimeText();
    }
    if (inTutorial) {
        // During the tutorial the buttons are set each frame from the zoom state, which overrides
        // what BlockUi or UnlockUi did before.
        const bool interactable = !tutorial->InZoom();
        for (auto& b : uiButtons)
            if (auto* button = b.Get()) button->SetInteractable(interactable);
    }
    // Stands outside the inLevel_ test, so it also applies while the clock is stopped. The
    // levelData condition keeps the arrow away before a first level is loaded.
    if (timeRemaining < HINT_PROMPT_SECONDS && !timeoutPopUp && !isAllHinted && levelData) ShowTipArrow();
}

void LevelController::SetTimeText() {
    auto* text = timeText.Get();
    if (!text) return;
    text->SetText(TimeToString(timeRemaining));
    // The limit itself is already red, and the colour returns to white when added time lifts the
    // clock above it.
    text->color = timeRemaining <= RED_TIME_SECONDS ? kTimeRed : kTimeWhite;
}

std::string LevelController::TimeToString(float goneTime) {
    // Truncation toward zero; below zero (a miss can take the time under 0 for a frame) is 0:00.
    long long t = 0;
    // 65.9 seconds become 65 and print as 1:05. Infinite and not-a-number values stay at 0, and
    // very large ones are capped, because casting a float that does not fit the integer type is
    // undefined.
    if (std::isfinite(goneTime) && goneTime > 0)
        t = goneTime >= static_cast<float>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                            : static_cast<long long>(goneTime);
    const long long minutes = t / 60, seconds = t % 60;
    return std::to_string(minutes) + (seconds <= 9 ? ":0" : ":") + std::to_string(seconds);
}

int LevelController::RoundHalfToEven(double value) {
    if (!std::isfinite(value)) return 0;
    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The limits below are tested
    // before the cast, which would be undefined for a value outside int.
    const double r = std::nearbyint(value);  // the default rounding mode: to nearest, ties to even
    if (r >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (r <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

void LevelController::BlockUi() {
    for (auto& b : uiButtons)
        if (auto* button = b.Get()) button->SetInteractable(false);
}

void LevelController::UnlockUi() {
    for (auto& b : uiButtons)
        if (auto* button = b.Get()) button->SetInteractable(true);
}

// ---- finds and misses

void LevelController::OnFindClick() {
    if (auto* layout = container.Get()) {
        const auto& slots = layout->Children();
        // Slots fill in the order of finding, not by zone number. The counter is still the number
        // of earlier finds here, so the third find lights slot 2; the increment has to follow.
        if (foundDiffCount_ >= 0 && foundDiffCount_ < static_cast<int>(slots.size())) {
            auto* slot = slots[static_cast<std::size_t>(foundDiffCount_)];
            if (!slot->Children().empty()) {
                auto* indicator = slot->Children()[0];
                if (auto* animator = indicator->GetComponent<Corvel::Animator>()) animator->SetEnabled(true);
                indicator->SetActive(true);
            }
        }
    }
    ++foundDiffCount_;
    HideTipArrow();
    CheckLevelComplete();
}

void LevelController::WriteZone(int zoneInd) {
    auto& records = levelProcess.levelProcessInfo;
    // The records are as many as the zones; a find beyond them (a zone counted twice) is refused.
    if (foundDiffCount_ < 0 || foundDiffCount_ >= static_cast<int>(records.size())) {
        EngineLog::Error("LevelController: no zone record " + std::to_string(foundDiffCount_) + " for zone " +
                         std::to_string(zoneInd));
        // The find clock restarts for a refused find too, so the next zone's time does not include
        // this one.
        timeFromPreviousFind = 0;
        return;
    }
    ZoneItem& record = records[static_cast<std::size_t>(foundDiffCount_)];
    record.zoneInd = zoneInd;
    record.zoneTime = RoundHalfToEven(timeFromPreviousFind);
    // A hint count already stored in the record is kept; anything below 1 becomes 0.
    if (record.zoneHint < 1) record.zoneHint = 0;
    timeFromPreviousFind = 0;
}

void LevelController::OnMissClick() {
    ++missClicks;
    // Only the remaining time is cut. timeFromStart is untouched, so the reported level time stays
    // the time really played.
    timeRemaining -= MISS_PENALTY_SECONDS;
    SetActive(timePenaltyAnimObject, true);
}

// ---- the shutter

void LevelController::OnShutterShowAnimEnd() {
    auto* loader = levelLoader.Get();
    // The shutter covers the screen at this point, so the views are swapped out of sight.
    // inExitInMenu decides whether the menu or the level lies behind it when it opens.
    if (inExitInMenu) {
        if (auto* popup = winPopup.Get()) popup->Hide();
        SetActive(levelView, false);
        for (auto& c : levelCanvases) SetActive(c, false);
        SetActive(startupView, true);
        if (auto& refresh = Services().RefreshStartupChest) refresh();
        if (loader) {
            loader->InMenu = true;
            loader->HideShutter();
        }
    } else {
        UnlockUi();
        if (auto* popup = winPopup.Get()) popup->Hide();
        SetActive(levelView, true);
        if (loader) loader->OnShutterShowed();
    }
    // The banner may change from here until OnShutterHideAnimEnd withdraws the permission.
    SetBannerCanChangeState(true);
}

void LevelController::OnShutterHideAnimEnd() {
    if (auto* loader = levelLoader.Get()) {
        if (inExitInMenu) loader->CastFacebookPopup();
        else loader->OnShutterHided();
    }
    // Cleared only after the branch above has read it; it marks a single trip to the menu.
    inExitInMenu = false;
    SetBannerCanChangeState(false);
}

void LevelController::SetBannerVisible(bool visible) {
    if (auto* banner = BannerAd::Instance()) banner->SetVisibleByContext(visible);
}

void LevelController::SetBannerCanChangeState(bool value) {
    if (auto* banner = BannerAd::Instance()) banner->SetCanChangeState(value);
}

// ---- the level-finish report

void LevelController::CastAdjustLevelFinishEvent(const std::string& result) {
    const std::string level = std::to_string(VisualLevel() + 1);
    const std::string hash = LevelDataLoader::GetImageHash(InternalLevel() + 1);
    // Whole seconds, cut off and not rounded: 59.9 is sent as 59.
    const std::string time = std::to_string(static_cast<long long>(timeFromStart));
    const std::string inGame = std::to_string(TestLogic::InGameTime);
    std::string outcome;
    // Translates the internal result names into those of the event. A name not listed here leaves
    // the outcome empty, and the event is still sent.
    if (result == "BREAK") outcome = "exit";
    else if (result == "LOSS") outcome = "fail";
    else if (result == "SKIP") outcome = "skipped";
    else if (result == "WIN") outcome = "win";
    AdjustManager::TrackEvent(AdjustManager::LEVEL_FINISH, {{"level_id", level},
                                                            {"hash_id", hash},
                                                            {"level_time", time},
                                                            {"in_game_time", inGame},
                                                            {"result", outcome}});
    EngineLog::Log("level_id = " + level + " hash_id = " + hash + " level_time = " + time + " in_game_time = " +
                   inGame + " result = " + outcome);
}

int LevelController::Progress() const {
    const int n = ShapeCount();
    // A percentage rounded half to even: 2 of 3 zones give 67, and 1 of 8 (12.5) gives 12. With no
    // zones the result is 0, which avoids the division.
    return n > 0 ? RoundHalfToEven(static_cast<double>(foundDiffCount_) / n * 100) : 0;
}

void LevelController::LevelFinishReport(const std::string& result) {
    // Sent first, so this event goes out even when there is no analytics object and the function
    // returns early.
    CastAdjustLevelFinishEvent(result);
    auto* analytics = AnalyticCore::Instance();
    if (!analytics) return;
    std::vector<AnalyticCore::ZoneReport> zones;
    // All records are passed on, including those of zones not found, so the list is as long as the
    // zone count set at the start.
    for (const auto& record : levelProcess.levelProcessInfo) zones.push_back({record.zoneInd, record.zoneTime});
    analytics->CastLevelFinish(result, "BASIC", InternalLevel() + 1, 0, ShapeCount(), foundDiffCount_, Progress(),
                               static_cast<int>(timeFromStart), hintsUsed, freeHintsUsed, boostersUsed, missClicks,
                               zones);
}

// ---- raise operations

void LevelController::RiseOnLevelStarted() { OnLevelStarted.Raise(); }
void LevelController::RiseOnHintSet(int markInd) { OnHintSet.Raise(markInd); }
void LevelController::RiseOnAllHintUsed() { OnAllHintUsed.Raise(); }
void LevelController::RiseOnLevelComplete() { OnLevelComplete.Raise(); }
void LevelController::RiseOnLevelExit() { OnLevelExit.Raise(); }
