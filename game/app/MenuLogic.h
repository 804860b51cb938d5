#pragma once
// MenuLogic: the menu shell of the main scene: the settings popup (also the pause menu of a
// level), the exit confirmation, the pause-on-leave rule, the vibration switch, the Facebook
// buttons that wait for the server's attributes, the two decorative icon lines and the test-mode
// controls.
//
// - The settings popup's controls are taken by their order among its buttons (inactive ones
//   included): 0 the terms page, 1 the shop, 2 play on (in a level) / nothing (in the menu, made
//   inactive), 3 leave the level (in a level) / close (in the menu); its title is the first
//   LocalizableText; its vibration switch the third toggle. The exit confirmation: button 0 stays,
//   button 1 leaves the level for the menu.
// - `exit` tells the popups' end of hide ("OnSettingsHided", "OnExitHided") not to resume the
//   level: set when the settings popup was opened in the menu or the exit was confirmed, cleared by
//   "OnLevelLoaded".
// - The pause rule: leaving the application during a running level opens the pause menu, unless an
//   advertisement is on screen (InAd), the time-out popup is open or the coin shop is open.
//
// The level controller and sequencer, the purchase manager and the VIP bonus are built above this
// part; MenuLogic, MainSceneManager and StartButtonFixer reach them through Services(), which the
// scene fills (an empty entry is skipped: without a level nothing is "in level").
// Main thread only.

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupTemplate.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class MenuLogic : public Corvel::Component {
public:
    static constexpr const char* VIBRATION_KEY = "vibration";
    static constexpr const char* PAUSE_TITLE_KEY = "PAUSE_WINDOW_TITLE";
    static constexpr const char* OPTIONS_TITLE_KEY = "OPTIONS_WINDOW_TITLE";
    static constexpr const char* PLAY_BUTTON_KEY = "OPTIONS_WINDOW_PLAY_BUTTON";
    static constexpr const char* SHOP_POPUP = "PopupShop";
    static constexpr const char* SETTINGS_WINDOW = "settingsPopUp";
    static constexpr const char* FACEBOOK_BLOB_ATTRIBUTE = "facebookBlob";
    static constexpr int VIBRATION_TOGGLE = 2;

    struct Hooks {
        // The level controller.
        std::function<bool()> InLevel;
        std::function<void()> PauseLevel;
        std::function<void()> ResumeLevel;
        std::function<void(bool fromWin)> ExitInMenu;
        std::function<bool()> TimeoutPopupOpen;
        // The level sequencer.
        std::function<void(int visualLevel, int internalLevel)> SetLevels;
        std::function<void()> OnStartBtActivated;
        // The purchase manager (sets the new-purchase flag and the location, then buys) and the
        // VIP bonus's button refresh.
        std::function<void(const std::string& productId, const std::string& location)> BuyProduct;
        std::function<void()> RefreshVipButton;
        // Device services the platform may lack.
        std::function<void()> FacebookLogOut;
        std::function<void()> ClearDownloadCache;
        std::function<void()> ShowMediationDebugger;
    };
    static Hooks& Services();

    static inline bool InAd = false;

    // ---- set in the scene
    Corvel::PopupTemplate exitPopUpTemplate, settingsPopUpTemplate;
    Corvel::Ref<Corvel::GameObject> facebookBt, facebookSecondBt;
    Corvel::Ref<Corvel::GameObject> clearDataBt, selectLevelBt;
    Corvel::Ref<Corvel::InputField> selectedLevelText;
    Corvel::Ref<Corvel::GameObject> _upLine, _downLine;
    std::string termsUrl;

    // ---- state
    Corvel::Ref<Corvel::Popup> settingsPopUp;
    Corvel::Ref<Corvel::Popup> exitPopUp;  // the exit confirmation made last
    bool exit = false;
    bool inMarket = false;

    void OnSettingsClick(bool fromPause);
    void OnExitBtClick();
    void OnGameEvent(const std::string& eventName);
    void OnVibrationToggleChange(bool value);
    void OnFirstStart();
    void ShowIconsLines();
    void OnMarketOpened() { inMarket = true; }
    void OnMarketClosed() { inMarket = false; }
    void SetDebugButtons();
    void OnClearDataClick();
    void OnSkipLevelsClick();
    void MediationDebug();

    // The 0-based level the test-mode jump input asks for: the typed number minus 1. None for a
    // text that is not a whole number, for 0, and for a negative number (no level lies before the
    // first, and the counters must never go below 0).
    static std::optional<int> SkipLevelsTarget(std::string_view typed);

protected:
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    Corvel::Routine StartUp();
    Corvel::Routine RefreshVibrationToggle(Corvel::Ref<Corvel::Popup> popup);
    static bool AttributesArrived();
    void ShowFacebookButtons();
    void OnFacebookInitialized();
    void Unsubscribe();
    bool InLevel() const;
    void PauseLevel() const;
    bool subscribed_ = false;
};
