#pragma once
// LevelLoader: which level the player is on and which content file it shows; keeps the current
// level and the next two loaded; starts a level behind the shutter while its content is fetched;
// advances and saves the counters at completion; retries a failed fetch and, when the last root
// fails, shows the disconnect popup.
//
// Two counters, both 0-based: VisualLevel (shown) and InternalLevel (content), mapped to a file by
// the loop rule once the player has passed the last file. Main thread only.
//
// Popups are made from templates set by the scene: the shutter (its second child is the
// web-loading indicator, with an image), the disconnect popup (retry first, close second among
// its buttons), the Facebook invitation (log in first, close second) and the coming-soon popup
// (its first button closes it). The first start opens the shop's popup "VIPPopup" by name through
// the popup manager; while none is registered the level starts at once.
//
// At creation it finds the level controller (through ILevelController), the notifications manager
// and the analytics core in the scene and hears the controller's OnLevelEnded and OnLevelReloaded.

#include "game/app/LocalizableText.h"
#include "game/level/ILevelController.h"
#include "game/level/ILevelLoader.h"
#include "game/level/LevelDataLoader.h"
#include "game/level/SceneLink.h"
#include "game/services/NotificationsManager.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/runtime/Event.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupTemplate.h"
#include "platform/ui/RawImage.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class LevelLoader : public Corvel::Component, public ILevelLoader {
public:
    static constexpr double FIRST_LOAD_DELAY_SECONDS = 0.5;
    static constexpr double SECOND_PRELOAD_SECONDS = 0.2, THIRD_PRELOAD_SECONDS = 0.7;
    static constexpr double RETRY_SECONDS = 0.3;
    static constexpr const char* CURRENT_LEVEL_KEY = "currentLevel";
    static constexpr const char* TRUE_CURRENT_LEVEL_KEY = "trueCurrentLevel";
    static constexpr const char* LEVEL_LOADED_EVENT = "OnLevelLoaded";
    static constexpr const char* TUTORIAL_KEY = "tutorial";
    static constexpr const char* FB_POPUP_KEY = "FBPopup";
    static constexpr const char* FB_POPUP_WINDOW = "fbPopup";
    static constexpr const char* VIP_POPUP = "VIPPopup";
    static constexpr const char* LEVEL_TEXT_KEY = "GAME_SCREEN_LEVEL";
    static constexpr const char* START_BUTTON_TEXT_KEY = "MAIN_SCREEN_BTN_START";
    static constexpr int FB_POPUP_LEVEL = 25, FB_POPUP_TEST_LEVEL = 5;
    static constexpr int ATTRIBUTION_LEVEL = 11;  // VisualLevel after the eleventh level is won

    // Where the sequencer reaches parts built later (progress synchronisation, Facebook glue); an
    // empty entry is skipped.
    struct Hooks {
        std::function<void(const std::string& key, int value)> PushData;  // the server attributes
        std::function<void()> FacebookLogin;
    };
    static Hooks& Services();

    // Raised at start for a player who has not begun (the menu starts the first level).
    static inline Corvel::Event<> OnFirstStart;

    // ---- the loop rule
    static int GetImageByLevel(int level, int levelCount);
    int GetImageByLevel(int level) const { return GetImageByLevel(level, levelCount); }
    static int GenerateLevelIndex(int level, int levelMax);

    // ---- scene-set parts (each may be absent)
    Corvel::Ref<LocalizableText> levelText;
    Corvel::PopupTemplate shutterPopupTemplate, disconnectPopupTemplate, comingSoonPopupTemplate,
        facebookPopupTemplate;
    Corvel::Ref<Corvel::RawImage> pic1, pic2;
    std::array<Corvel::Ref<Corvel::Canvas>, 2> levelCanvases;
    Corvel::Ref<Corvel::Canvas> startupView;
    Corvel::Ref<LocalizableText> startLevelBtText;

    // ---- state
    std::vector<LevelDataPtr> levelsData;
    int VisualLevel = 0;
    int InternalLevel = 0;
    bool inLoad = false;
    int levelCount = LevelDataLoader::DEFAULT_LEVEL_COUNT;
    bool InMenu = true;
    std::shared_ptr<Level> currentLevelData;
    SceneLink<ILevelController> levelController;
    Corvel::Ref<NotificationsManager> notificationManager;
    Corvel::Ref<Corvel::Popup> shutterPopup, disconnectPopup, comingSoonPopup, facebookPopup;

    std::shared_ptr<Level> CurrentLevelData() const override { return currentLevelData; }
    std::shared_ptr<Level> GetLevelData() const { return currentLevelData; }

    // ---- steps
    void OnStartBtActivated();
    void OnStartLevelClick();
    void StartLevel() { OnStartLevelClick(); }
    void CastShutter();
    void OnShutterShowed();
    void HideShutter();
    void OnShutterHided();     // the shutter opened on a level
    void CastFacebookPopup();  // the shutter opened on the menu
    void CompleteLevel();
    void SetlevelText();
    void CastComigSoonPopup();
    void CloseFBPopup();
    void RetryLoadData();
    void OnLevelCountUpdated(int newImagesCount);
    void LoadAdditionLevels();
    void RemoveOldLevels();
    Corvel::Routine LoadData(int level, double delaySeconds);

    void HandleOnLoadComplete(LevelDataLoader* sender, LevelDataPtr data);
    void HandleOnLoadFailed(LevelDataLoader* sender, LevelDataLoader::LoadFailData data);
    void HandleOnWebLoading(LevelDataLoader* sender, int fileNumber);
    // The level controller's OnLevelEnded, and its OnLevelReloaded.
    void HandleOnLevelEnded(bool startNextLevel);
    void HandleOnLevelReloaded();

    // The disconnect popup's buttons.
    void OnConnectButtonPressed();
    void OnCloseButtonPressed();

    // Loaders started by this sequencer that have not ended.
    std::size_t RunningLoaders() const { return loaders_.size(); }

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    void StartCurrentLevel(const LevelDataPtr& data);
    void CastDisconnectPopup();
    // Shows a popup from the template, kept in `keep`; button i hides it and runs action i.
    void CastPopup(const Corvel::PopupTemplate& popupTemplate, Corvel::Ref<Corvel::Popup>& keep,
                   std::vector<std::function<void()>> buttonActions);
    void HideDisconnectPopup();
    void ForgetLoader(LevelDataLoader* loader);
    Corvel::Routine DelayedHideShutter();
    Corvel::Routine DelayedLoad(int level, double delaySeconds);
    Corvel::Routine WaitForATTReadyAndStartLevel();
    void SetPictureCanvases(bool enabled);
    void Subscribe();
    void Unsubscribe();

    std::vector<std::shared_ptr<LevelDataLoader>> loaders_;
    SceneLink<ILevelController> subscribed_;
};
