/*
 * Keeps the current level and the next two loaded, starts the current one behind a shutter popup
 * and moves the counters on when it is completed. Loads go through LevelDataLoader objects, whose
 * finished records gather in levelsData. OnShutterShowed raises inLoad; Update then polls
 * levelsData until the wanted file is there and hands it to StartCurrentLevel. VisualLevel is the
 * level shown to the player and InternalLevel picks the file; both count from 0, file numbers from
 * 1. When the wanted file fails, a timed retry follows, or the disconnect popup if the last root
 * was in use.
 */
#include "game/level/LevelLoader.h"

#include "game/app/EventController.h"
#include "game/app/PlayerPrefsHelper.h"
#include "game/app/TestLogic.h"
#include "game/level/LevelController.h"
#include "game/level/ShapeFile.h"
#include "game/services/ATTInit.h"
#include "game/services/AdjustManager.h"
#include "game/services/AnalyticCore.h"
#include "platform/sdk/ProductAnalytics.h"
#include "platform/sdk/SocialSdk.h"
#include "platform/engine/DataFolder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Preferences.h"
#include "platform/runtime/EngineLog.h"
#include "platform/ui/Button.h"
#include "platform/ui/GameEvents.h"
#include "platform/ui/Image.h"
#include "platform/ui/PopupManager.h"

#include <algorithm>
#include <climits>

using Corvel::EngineLog;

// One set of hooks shared by the whole program and created on first use. A hook may be unset, so
// callers test it first.
LevelLoader::Hooks& LevelLoader::Services() {
    static Hooks hooks;
    return hooks;
}

// ---- the loop rule

int LevelLoader::GetImageByLevel(int level, int count) {
    // Levels that have a file of their own map to themselves: with 100 files, levels 0 to 99 are
    // unchanged. A count of zero or less gives nothing to map to, so the level comes back as it
    // is.
    if (count <= 0 || level < count) return level;
    // With ten files or fewer there is nothing to cycle through (and no divisor): the last file.
    if (count <= 10) return count - 1;
    if (level >= 12) level = GenerateLevelIndex(level, count);
    // The formula can give count itself, one past the last index. With 100 files, level 172 gives
    // 72 ^ 17 = 89, then 89 % 90 + 11 = 100, which is cut to 99 here.
    return std::min(level, count - 1);
}

int LevelLoader::GenerateLevelIndex(int level, int levelMax) {
    if (level < 12 || levelMax <= 10) return level;
    // With 100 files, level 100 gives 0 ^ 17 = 17 and index 28, and level 105 gives 5 ^ 17 = 20
    // and index 31. Indexes 0 to 10 do not come back. The level must not be below levelMax, or the
    // remainder can turn negative; GetImageByLevel returns such levels before calling this.
    return (((level - levelMax) ^ 17) % (levelMax - 10)) + 11;
}

// ---- start-up

void LevelLoader::Awake() {
    InMenu = true;
    notificationManager = engine().FindFirstOfType<NotificationsManager>();
    levelController.Find();
    // The target is held outside this object and may be called after its end, so it keeps a Ref
    // and answers 0 once the loader is gone.
    NotificationsManager::Targets().VisualLevel = [self = Corvel::Ref<LevelLoader>(this)] {
        return self ? self->VisualLevel : 0;
    };
    AnalyticCore::Inputs().ContentLoadFailCount = [] { return LevelDataLoader::LoadFailCount(); };
    auto& prefs = engine().Prefs();
    // The two counters are stored apart because they can drift: OnLevelCountUpdated may pull
    // InternalLevel back to newly added files, while VisualLevel keeps rising.
    VisualLevel = prefs.GetInt(CURRENT_LEVEL_KEY, 0);
    InternalLevel = prefs.GetInt(TRUE_CURRENT_LEVEL_KEY, 0);
    levelCount = prefs.GetInt(LevelDataLoader::LEVEL_COUNT_KEY, LevelDataLoader::DEFAULT_LEVEL_COUNT);
    Subscribe();
    if (VisualLevel == 0 && prefs.GetInt(TUTORIAL_KEY, 0) == 0 && !OnFirstStart.Empty()) OnFirstStart.Raise();
    EngineLog::Log("post VisualLevel = " + std::to_string(VisualLevel) + " InternalLevel = " +
                   std::to_string(InternalLevel));
    StartRoutine(DelayedLoad(InternalLevel, FIRST_LOAD_DELAY_SECONDS));
    LoadAdditionLevels();
    CastFacebookPopup();
    if (auto* analytics = AnalyticCore::Instance()) analytics->CastAppStarrted();
    SetPictureCanvases(false);
    SetlevelText();
    EventController::AddListener(EventMessage::OnLevelCountUpdated,
                                 EventListener<int>::Bind<&LevelLoader::OnLevelCountUpdated>(*this), false);
}

void LevelLoader::OnDestroy() {
    Unsubscribe();
    EventController::RemoveListener(EventMessage::OnLevelCountUpdated,
                                    EventListener<int>::Bind<&LevelLoader::OnLevelCountUpdated>(*this));
}

void LevelLoader::Subscribe() {
    // Dropping the old handlers first makes a repeated call harmless; otherwise each level end
    // would be handled twice.
    Unsubscribe();
    auto* lc = levelController.Get();
    if (!lc) return;
    lc->OnLevelEnded += Corvel::Event<bool>::Bind<&LevelLoader::HandleOnLevelEnded>(this);
    lc->OnLevelReloaded += Corvel::Event<>::Bind<&LevelLoader::HandleOnLevelReloaded>(this);
    // Remembers the controller that holds the handlers. levelController can be looked up anew
    // later, and Unsubscribe must still reach the one used here.
    subscribed_ = levelController;
}

void LevelLoader::Unsubscribe() {
    if (auto* lc = subscribed_.Get()) lc->Unsubscribe(this);
    subscribed_ = {};
}

void LevelLoader::SetPictureCanvases(bool enabled) {
    for (auto& canvas : levelCanvases)
        if (canvas) canvas->SetEnabled(enabled);
}

// ---- first start

void LevelLoader::OnStartBtActivated() {
    if (VisualLevel == 0) StartRoutine(WaitForATTReadyAndStartLevel());
}

Corvel::Routine LevelLoader::WaitForATTReadyAndStartLevel() {
    co_await Corvel::WaitUntil([] { return ATTInit::Ready; });
    auto* logic = TestLogic::Instance();
    auto& prefs = engine().Prefs();
    if (logic && logic->GetVipSubscriptionAvailable() && !prefs.HasKey(PlayerPrefsHelper::SUBSCRIPTION_SHOWN)) {
        // Stored before the popup is opened, so the offer is made once and is not repeated if the
        // popup turns out to be missing.
        prefs.SetInt(PlayerPrefsHelper::SUBSCRIPTION_SHOWN, 1);
        auto& popups = Corvel::PopupManager::Of(engine());
        // Without the shop's popup the first level starts at once rather than never.
        if (auto* vip = popups.IsRegistered(VIP_POPUP) ? popups.Open(VIP_POPUP) : nullptr) {
            // The level now starts when the popup has finished hiding, which is why the routine
            // ends here without reaching StartLevel. The Ref covers the loader being destroyed
            // while the popup is up.
            vip->AddHideEndAction([self = Corvel::Ref<LevelLoader>(this)] {
                if (self) self->OnStartLevelClick();
            });
            co_return;
        }
        EngineLog::Error(std::string("[LevelLoader] no popup \"") + VIP_POPUP + "\" to show; the level starts");
    }
    StartLevel();
}

// ---- preloads and the loaded list

void LevelLoader::LoadAdditionLevels() {
    // The current level is asked for at once and the next two after their own delays. Repeated
    // calls are expected, since LoadData skips a listed level and HandleOnLoadComplete drops
    // duplicates.
    StartRoutine(DelayedLoad(InternalLevel, 0));
    StartRoutine(DelayedLoad(InternalLevel + 1, SECOND_PRELOAD_SECONDS));
    StartRoutine(DelayedLoad(InternalLevel + 2, THIRD_PRELOAD_SECONDS));
    RemoveOldLevels();
}

Corvel::Routine LevelLoader::DelayedLoad(int level, double delaySeconds) { co_await LoadData(level, delaySeconds); }

Corvel::Routine LevelLoader::LoadData(int level, double delaySeconds) {
    EngineLog::Log("LoadData " + std::to_string(level + 1));
    if (delaySeconds != 0) co_await Corvel::WaitRealSeconds(delaySeconds);
    // Checked after the delay, so a record that arrived in the meantime is seen.
    if (std::any_of(levelsData.begin(), levelsData.end(), [&](auto& d) { return d->levelInd == level + 1; }))
        co_return;
    auto loader = LevelDataLoader::Create(*this, GetImageByLevel(level) + 1);
    loader->OnLoadColmlete += decltype(loader->OnLoadColmlete)::Bind<&LevelLoader::HandleOnLoadComplete>(this);
    loader->OnLoadFailed += decltype(loader->OnLoadFailed)::Bind<&LevelLoader::HandleOnLoadFailed>(this);
    loader->OnWebLoading += decltype(loader->OnWebLoading)::Bind<&LevelLoader::HandleOnWebLoading>(this);
    // Holds the loader for as long as it works; ForgetLoader releases it when it reports
    // completion or failure.
    loaders_.push_back(loader);
    loader->StartLoad(LevelDataLoader::LoadType::DEFAULT);
}

void LevelLoader::ForgetLoader(LevelDataLoader* loader) {
    std::erase_if(loaders_, [&](auto& l) { return l.get() == loader; });
}

void LevelLoader::HandleOnLoadComplete(LevelDataLoader* sender, LevelDataPtr data) {
    // This may release the last reference to the loader, so sender must not be used after it. The
    // data was passed by value and stays valid.
    ForgetLoader(sender);
    if (std::none_of(levelsData.begin(), levelsData.end(), [&](auto& d) { return d->levelInd == data->levelInd; }))
        levelsData.push_back(std::move(data));
}

void LevelLoader::RemoveOldLevels() {
    // File numbers are one higher than level indexes, so the file just before the current one is
    // kept: at VisualLevel 5 the current file is 6, file 5 stays and files 1 to 4 go.
    std::erase_if(levelsData, [&](auto& d) { return d->levelInd < VisualLevel; });
}

// ---- start of a level

void LevelLoader::OnStartLevelClick() {
    EngineLog::Log("Уровень " + std::to_string(VisualLevel + 1));
    CastShutter();
}

void LevelLoader::CastShutter() {
    auto* popup = shutterPopupTemplate.Instantiate();
    if (!popup) return;
    shutterPopup = popup;
    popup->Show();
    auto& children = popup->gameObject().Children();
    // The image under the second child starts hidden; HandleOnWebLoading shows it only when the
    // current level really has to be downloaded.
    if (children.size() > 1)
        if (auto* image = children[1]->GetComponentInChildren<Corvel::Image>(true)) image->SetEnabled(false);
}

void LevelLoader::OnShutterShowed() {
    InMenu = false;
    if (startupView) startupView->SetEnabled(false);
    SetPictureCanvases(false);
    inLoad = true;
    // Asks once more in case the preload has failed. LoadData returns early if file InternalLevel
    // + 1 is already listed.
    StartRoutine(DelayedLoad(InternalLevel, 0));
}

void LevelLoader::Update() {
    if (!inLoad) return;
    int file = GetImageByLevel(InternalLevel) + 1;
    auto it = std::find_if(levelsData.begin(), levelsData.end(), [&](auto& d) { return d->levelInd == file; });
    if (it == levelsData.end()) return;
    // Cleared before the start, so that one request starts the level once and later frames return
    // at the top.
    inLoad = false;
    HideDisconnectPopup();
    StartCurrentLevel(*it);
}

void LevelLoader::StartCurrentLevel(const LevelDataPtr& data) {
    EngineLog::Log("StartLevel " + std::to_string(data->levelInd));
    std::string error;
    auto shapes = ShapeFile::Read(data->jsonLevel, &error);
    // Built anew from the stored text on every start, so a reloaded level carries nothing over
    // from the last attempt. If the text cannot be read, the level has no shapes.
    auto level = std::make_shared<Level>();
    if (shapes) level->shapes = std::move(*shapes);
    for (auto& s : level->shapes) s.ExtractPoints();
    level->picture1 = data->picture1;
    level->picture2 = data->picture2;
    currentLevelData = level;
    if (pic1) pic1->texture = level->picture1;
    if (pic2) pic2->texture = level->picture2;
    // Old records are erased in here, and data refers to an element of levelsData. It must not be
    // used after this call, which is why shapes and pictures are taken over above.
    LoadAdditionLevels();
    SetlevelText();
    Corvel::GameEvents::Of(engine()).Send(LEVEL_LOADED_EVENT);
    StartRoutine(DelayedHideShutter());
    SetPictureCanvases(true);
}

// ---- shutter

void LevelLoader::HideShutter() { StartRoutine(DelayedHideShutter()); }

Corvel::Routine LevelLoader::DelayedHideShutter() {
    co_await Corvel::NextFrame();
    // Every shutter still up, newest first.
    auto popups = engine().FindAllOfType<Corvel::Popup>(true);
    // Searching by template name also finds shutters that shutterPopup no longer points to,
    // because CastShutter overwrites that reference.
    for (auto i = popups.size(); i-- > 0;)
        if (popups[i]->TemplateName() == shutterPopupTemplate.Name() && popups[i]->IsVisible()) popups[i]->Hide();
    shutterPopup.Reset();
}

void LevelLoader::HandleOnWebLoading(LevelDataLoader*, int fileNumber) {
    auto* popup = shutterPopup.Get();
    // Preloads of later levels report here too; only the file the player is waiting for may change
    // the shutter.
    if (!popup || fileNumber != GetImageByLevel(InternalLevel) + 1) return;
    auto& children = popup->gameObject().Children();
    if (children.size() < 2) return;
    children[1]->SetActive(true);
    if (auto* image = children[1]->GetComponentInChildren<Corvel::Image>(true)) image->SetEnabled(true);
}

// ---- failures and the disconnect popup

void LevelLoader::HandleOnLoadFailed(LevelDataLoader* sender, LevelDataLoader::LoadFailData data) {
    ForgetLoader(sender);
    // Failed preloads are passed over while nobody waits for them, and so are failures that come
    // in while the disconnect popup is already up.
    if (disconnectPopup || !inLoad || data.levelInd != GetImageByLevel(InternalLevel) + 1) return;
    if (data.url == LevelDataLoader::LastRoot()) {
        CastDisconnectPopup();
        return;
    }
    // Another root is still to be tried. Loaders count their failures and move to the next root,
    // so a later retry can succeed where this one did not.
    StartRoutine(DelayedLoad(InternalLevel, RETRY_SECONDS));
}

void LevelLoader::CastDisconnectPopup() {
    auto* popup = disconnectPopupTemplate.Instantiate();
    // Stops the poll, so a record arriving late cannot start the level under the popup.
    // RetryLoadData turns it on again.
    inLoad = false;
    if (!popup) return;
    disconnectPopup = popup;
    if (auto* retry = popup->GetButton(0)) retry->onClick.AddListener([this] { OnConnectButtonPressed(); });
    if (auto* close = popup->GetButton(1)) close->onClick.AddListener([this] { OnCloseButtonPressed(); });
    popup->Show();
}

void LevelLoader::HideDisconnectPopup() {
    if (auto* popup = disconnectPopup.Get()) popup->Hide();
    disconnectPopup.Reset();
}

void LevelLoader::RetryLoadData() {
    inLoad = true;
    StartRoutine(DelayedLoad(InternalLevel, 0));
    // Also resets the reference, without which HandleOnLoadFailed would ignore a failure of this
    // new attempt.
    HideDisconnectPopup();
}

void LevelLoader::OnConnectButtonPressed() { RetryLoadData(); }

void LevelLoader::OnCloseButtonPressed() {
    // Back to the menu as after a win (no level-finish report), at once: the shutter's show
    // animation is not waited for.
    if (!levelController) levelController.Find();
    if (auto* lc = dynamic_cast<LevelController*>(levelController.Get())) {
        lc->ExitInMenu(true);
        Corvel::GameEvents::Of(engine()).Send("ShutterShowAnimEnd");
    }
    HideDisconnectPopup();
    // OnShutterShowed sets both flags the other way, so they are written here after the event has
    // been sent.
    inLoad = false;
    InMenu = true;
    HideShutter();
}

// ---- count update and completion

void LevelLoader::OnLevelCountUpdated(int newImagesCount) {
    if (newImagesCount <= 0 || newImagesCount == levelCount) return;
    if (newImagesCount > levelCount) {
        EngineLog::Error("Изменилось levelCount = " + std::to_string(levelCount));
        // A player who was going round the old files is sent to the first new one. If the count
        // grows from 100 to 120, InternalLevel 130 becomes 100, which is file 101. The change is
        // in memory only until CompleteLevel stores it.
        if (InternalLevel > levelCount) {
            InternalLevel = levelCount;
            EngineLog::Error("Установлене новый индекс = " + std::to_string(levelCount));
            LoadAdditionLevels();
        }
    }
    levelCount = newImagesCount;
}

void LevelLoader::CompleteLevel() {
    // Worked out before the counters move, as it names the finished level, whose cached files are
    // deleted below. The record in memory is not touched by that.
    int n = GetImageByLevel(InternalLevel) + 1;
    if (auto* data = engine().GetDataFolder()) {
        auto names = LevelDataLoader::GetFilesPaths(n);
        for (std::size_t i = 0; i < names.size(); ++i)
            if (data->Delete(names[i]) == Corvel::FileStatus::Ok && i == 2)
                EngineLog::Log("Уровень " + std::to_string(n) + " Удалён с устройства");
    }
    ++VisualLevel;
    ++InternalLevel;
    // Comes after the increments, so the VisualLevel target set in Awake already gives the new
    // level.
    if (notificationManager) notificationManager->SetNotifs();
    PlayerPrefsHelper::StoreInt(TRUE_CURRENT_LEVEL_KEY, InternalLevel);
    PlayerPrefsHelper::StoreInt(CURRENT_LEVEL_KEY, VisualLevel);
    LoadAdditionLevels();
    EngineLog::Log("Уровень пройден, записываем данные на сервер");
    if (Services().PushData) {
        Services().PushData("currentLevel", VisualLevel + 1);
        Services().PushData("trueLevel", InternalLevel + 1);
    }
    SetlevelText();
    Corvel::Sdk::ProductAnalytics::Shared()->SetUserPropertyText("levelBest", std::to_string(VisualLevel + 1));
    // Tests for equality, so the event goes out as the counter passes this level and not on every
    // later one.
    if (VisualLevel == ATTRIBUTION_LEVEL) AdjustManager::TrackEvent(AdjustManager::EVENT_LVL12);
}

void LevelLoader::SetlevelText() {
    auto set = [&](LocalizableText* text, const char* key) {
        if (!text) return;
        text->value = key;
        text->addDataX = std::to_string(VisualLevel + 1);
        text->UpdateValue();
    };
    set(levelText.Get(), LEVEL_TEXT_KEY);
    set(startLevelBtText.Get(), START_BUTTON_TEXT_KEY);
}

void LevelLoader::OnShutterHided() {
    if (VisualLevel == levelCount) SetPictureCanvases(true);
}

// ---- the menu's popups

void LevelLoader::CastFacebookPopup() {
    auto* logic = TestLogic::Instance();
    const int minLevel = logic && logic->InTestMode ? FB_POPUP_TEST_LEVEL : FB_POPUP_LEVEL;
    // The popup also needs a TestLogic object; the null test stands before GetFbBtState so that
    // the call is never made without one.
    if (VisualLevel < minLevel || Corvel::Sdk::SocialSdk::Shared()->IsLoggedIn() ||
        engine().Prefs().GetInt(FB_POPUP_KEY, 0) != 0 || !logic || !logic->GetFbBtState())
        return;
    if (auto* analytics = AnalyticCore::Instance()) analytics->CastWindowShown(FB_POPUP_WINDOW);
    // The first button starts the login. The second stores the key tested above, so the popup
    // stays away from then on.
    CastPopup(facebookPopupTemplate, facebookPopup,
              {[] {
                   if (Services().FacebookLogin) Services().FacebookLogin();
                   else EngineLog::Error("[LevelLoader] no Facebook login to start");
               },
               [] { PlayerPrefsHelper::StoreInt(FB_POPUP_KEY, 1); }});
}

void LevelLoader::CloseFBPopup() {
    if (auto* popup = facebookPopup.Get()) popup->Hide();
}

// The single empty action still gives button 0 a listener, which just hides the popup.
void LevelLoader::CastComigSoonPopup() { CastPopup(comingSoonPopupTemplate, comingSoonPopup, {nullptr}); }

void LevelLoader::CastPopup(const Corvel::PopupTemplate& popupTemplate, Corvel::Ref<Corvel::Popup>& keep,
                            std::vector<std::function<void()>> buttonActions) {
    auto* popup = popupTemplate.Instantiate();
    if (!popup) return;
    keep = popup;
    // The listeners keep their own reference, because keep may point to a newer popup by the time
    // a button is pressed.
    Corvel::Ref<Corvel::Popup> shown(popup);
    for (std::size_t i = 0; i < buttonActions.size(); ++i)
        if (auto* button = popup->GetButton(i))
            button->onClick.AddListener([shown, action = std::move(buttonActions[i])] {
                // Hides first, so an action that opens something else does not find this popup
                // still up.
                if (auto* p = shown.Get()) p->Hide();
                if (action) action();
            });
    popup->Show();
}

void LevelLoader::HandleOnLevelEnded(bool startNextLevel) {
    if (startNextLevel) CastShutter();
}

// The start poll restarts the current level from its record in levelsData.
void LevelLoader::HandleOnLevelReloaded() { inLoad = true; }
