/*
 * Drives the menu around a level: popups are made from templates, their buttons are wired by
 * index, and the level is paused, resumed or left through the hooks. When a popup has finished
 * hiding, its event comes back to OnGameEvent, which resumes the level unless `exit` is set or the
 * exit question is still open. StartUp subscribes to the market and Facebook events and then waits
 * for the server's attributes before it touches the Facebook buttons. Unsubscribe undoes those
 * subscriptions on disable or destroy.
 */
#include "game/app/MenuLogic.h"

#include "backend/session/FacebookProvider.h"
#include "game/app/AnalyticsReports.h"
#include "game/app/EventController.h"
#include "game/app/LocalizableText.h"
#include "game/app/PlayerPrefsHelper.h"
#include "game/app/Server.h"
#include "game/app/TestLogic.h"
#include "platform/engine/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Preferences.h"
#include "platform/runtime/EngineLog.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopupManager.h"
#include "platform/ui/Toggle.h"

#include <charconv>

using Corvel::EngineLog;
using Corvel::Popup;
using Corvel::Ref;

namespace {

// Skips an empty hook. It passes no result back, so hooks that answer a question, such as InLevel,
// are tested and called directly.
template <class F, class... A>
void Call(const F& hook, A&&... args) {
    if (hook) hook(std::forward<A>(args)...);
}

// The i-th button / toggle of a popup, or nullptr.
Corvel::Button* ButtonOf(Corvel::Popup& popup, std::size_t i) {
    const auto buttons = popup.Buttons();
    return i < buttons.size() ? buttons[i] : nullptr;
}

// Accepts null, so a popup with fewer buttons simply goes without that action.
void OnPress(Corvel::Button* button, std::function<void()> action) {
    if (button) button->onClick.AddListener(std::move(action));
}

}  // namespace

MenuLogic::Hooks& MenuLogic::Services() {
    // One set for the whole program. It outlives the scene, so whoever fills it must empty it
    // before the captured objects go.
    static Hooks hooks;
    return hooks;
}

std::optional<int> MenuLogic::SkipLevelsTarget(std::string_view typed) {
    while (!typed.empty() && (typed.front() == ' ' || typed.front() == '\t')) typed.remove_prefix(1);
    while (!typed.empty() && (typed.back() == ' ' || typed.back() == '\t')) typed.remove_suffix(1);
    // from_chars reads a minus sign but not a plus, so the plus is taken off by hand: "+3" becomes
    // "3" and gives level 2.
    if (!typed.empty() && typed.front() == '+') typed.remove_prefix(1);
    int number = 0;
    const auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), number);
    // The end check refuses leftovers: "12x" stops at the x and "4.5" at the point. A number too
    // large for int sets the error, and a number above 0 keeps the result from going below 0.
    if (typed.empty() || error != std::errc() || end != typed.data() + typed.size() || number <= 0) return std::nullopt;
    return number - 1;
}

// ---- life

void MenuLogic::Start() { StartRoutine(StartUp()); }

// Polled by StartUp; a server that does not exist yet counts as not arrived.
bool MenuLogic::AttributesArrived() {
    auto* server = Server::Instance();
    return server && server->AttrebutesRecieved;
}

Corvel::Routine MenuLogic::StartUp() {
    // The level sequencer's first-start event is connected by the scene to OnFirstStart.
    EventController::AddListener(EventMessage::OnMarketOpened, EventListener<>::Bind<&MenuLogic::OnMarketOpened>(*this),
                                 false);
    EventController::AddListener(EventMessage::OnMarketClosed, EventListener<>::Bind<&MenuLogic::OnMarketClosed>(*this),
                                 false);
    Corvel::Social::FacebookProvider::InstanceInitializationComplete.Add(
        Corvel::Event<>::Bind<&MenuLogic::OnFacebookInitialized>(this));
    // Set after the last subscription with no wait in between, so Unsubscribe finds either all
    // three or none.
    subscribed_ = true;
    SetDebugButtons();
    // Until this is true the Facebook buttons stay as the scene set them.
    co_await Corvel::WaitUntil(&MenuLogic::AttributesArrived);
    ShowFacebookButtons();
}

void MenuLogic::Unsubscribe() {
    // Runs from both OnDisable and OnDestroy; the flag turns the second call into nothing.
    if (!subscribed_) return;
    subscribed_ = false;
    EventController::RemoveListener(EventMessage::OnMarketOpened, EventListener<>::Bind<&MenuLogic::OnMarketOpened>(*this));
    EventController::RemoveListener(EventMessage::OnMarketClosed, EventListener<>::Bind<&MenuLogic::OnMarketClosed>(*this));
    // The provider outlives the scene: a handler left behind would reach a destroyed menu.
    Corvel::Social::FacebookProvider::InstanceInitializationComplete.Remove(
        Corvel::Event<>::Bind<&MenuLogic::OnFacebookInitialized>(this));
}

void MenuLogic::OnDisable() { Unsubscribe(); }
void MenuLogic::OnDestroy() { Unsubscribe(); }

void MenuLogic::OnFacebookInitialized() {
    if (auto* b = facebookSecondBt.Get()) b->SetActive(false);
}

void MenuLogic::ShowFacebookButtons() {
    auto* first = facebookBt.Get();
    auto* second = facebookSecondBt.Get();
    if (!first || !second) return;
    // Relies on StartUp having waited for AttributesArrived, which has checked that the server
    // exists.
    const auto& attributes = Server::Instance()->UserData;
    // Missing attributes and a missing blob count the same as an empty one. With no blob exactly
    // one button shows, chosen by the leaderboard setting; with a blob both are hidden.
    const bool noBlob = !attributes || attributes->facebookBlob().value_or("").empty();
    const bool leaderboard = TestLogic::GetLeaderboardEnabled();
    first->SetActive(noBlob && !leaderboard);
    second->SetActive(noBlob && leaderboard);
}

// ---- level state through the hooks

bool MenuLogic::InLevel() const { return Services().InLevel && Services().InLevel(); }
void MenuLogic::PauseLevel() const { Call(Services().PauseLevel); }

// ---- settings and pause

void MenuLogic::OnSettingsClick(bool fromPause) {
    EngineLog::Error("OnSettingsClick");
    // The menu opened by leaving the application is not reported as a shown window.
    if (!fromPause) AnalyticsReports::WindowShown(SETTINGS_WINDOW);
    auto* popup = settingsPopUpTemplate.Instantiate();
    if (!popup) return;
    settingsPopUp = popup;
    popup->Show();

    const auto texts = popup->FindAll<LocalizableText>();
    LocalizableText* title = texts.empty() ? nullptr : texts.front();
    // The listeners hold references instead of raw pointers, because the popup or the menu may be
    // gone when a button is pressed; Get() then gives null and the step is skipped.
    Ref<Popup> self = popup;
    Ref<MenuLogic> menu = this;
    auto hide = [self] {
        if (auto* p = self.Get()) p->Hide();
    };
    if (InLevel()) {
        // Lets the end of hide resume the level.
        exit = false;
        if (title) {
            title->value = PAUSE_TITLE_KEY;
            title->UpdateValue();
        }
        // In a level the shop opens over the pause menu, which stays; in the menu branch below,
        // the settings hide behind it.
        OnPress(ButtonOf(*popup, 1), [] { Corvel::PopupManager::Current().Open(SHOP_POPUP); });
        if (auto* play = ButtonOf(*popup, 2)) {
            play->onClick.AddListener(hide);
            const auto labels = play->gameObject().GetComponentsInChildren<LocalizableText>(true);
            if (!labels.empty()) {
                labels.front()->value = PLAY_BUTTON_KEY;
                labels.front()->UpdateValue();
            }
        }
        // When the hide ends, OnGameEvent looks at exitPopUp to decide whether to resume, so the
        // exit question has to be on screen by then.
        OnPress(ButtonOf(*popup, 3), [hide, menu] {
            hide();
            if (auto* m = menu.Get()) {
                m->OnExitBtClick();
                m->PauseLevel();
            }
        });
    } else {
        exit = true;
        if (title) {
            title->value = OPTIONS_TITLE_KEY;
            title->UpdateValue();
        }
        OnPress(ButtonOf(*popup, 1), [hide] {
            Corvel::PopupManager::Current().Open(SHOP_POPUP);
            hide();
        });
        if (auto* play = ButtonOf(*popup, 2)) play->gameObject().SetActive(false);
        OnPress(ButtonOf(*popup, 3), hide);
    }
    OnPress(ButtonOf(*popup, 0), [menu] {
        if (auto* m = menu.Get()) m->engine().GetDevice().OpenUrl(m->termsUrl);
    });

    const auto toggles = popup->Toggles();
    if (VIBRATION_TOGGLE < static_cast<int>(toggles.size())) {
        toggles[VIBRATION_TOGGLE]->onValueChanged.AddListener([menu](bool value) {
            if (auto* m = menu.Get()) m->OnVibrationToggleChange(value);
        });
        StartRoutine(RefreshVibrationToggle(self));
    }
    // Comes after the InLevel() branch, since pausing may change what that hook answers. It is
    // called in the menu as well.
    PauseLevel();
}

Corvel::Routine MenuLogic::RefreshVibrationToggle(Ref<Popup> popup) {
    // The popup can disappear during this frame, so it and its toggles are fetched again
    // afterwards.
    co_await Corvel::NextFrame();
    auto* p = popup.Get();
    if (!p) co_return;
    const auto toggles = p->Toggles();
    // Setting the toggle without notifying keeps OnVibrationToggleChange from storing the value
    // just read. With nothing stored, the default 1 shows the switch as on.
    if (VIBRATION_TOGGLE < static_cast<int>(toggles.size()))
        toggles[VIBRATION_TOGGLE]->SetIsOnWithoutNotify(engine().Prefs().GetInt(VIBRATION_KEY, 1) != 0);
}

void MenuLogic::OnVibrationToggleChange(bool value) { PlayerPrefsHelper::StoreInt(VIBRATION_KEY, value ? 1 : 0); }

void MenuLogic::OnExitBtClick() {
    auto* popup = exitPopUpTemplate.Instantiate();
    if (!popup) return;
    exitPopUp = popup;
    Ref<Popup> self = popup;
    Ref<MenuLogic> menu = this;
    OnPress(ButtonOf(*popup, 0), [self] {
        if (auto* p = self.Get()) p->Hide();
    });
    OnPress(ButtonOf(*popup, 1), [self, menu] {
        auto* m = menu.Get();
        // Set before Hide, so that "OnExitHided" finds it and does not resume the level being
        // left. The stay button leaves it alone, and the same event then resumes.
        if (m) m->exit = true;
        if (auto* p = self.Get()) p->Hide();
        Call(Services().ExitInMenu, false);
        if (m) m->ShowIconsLines();
    });
    popup->Show();
    PauseLevel();
}

void MenuLogic::OnGameEvent(const std::string& eventName) {
    if (eventName == "OnExitHided" || eventName == "OnSettingsHided") {
        // The pause menu hands over to the exit question: the level stays paused until it is answered.
        const bool asking = eventName == "OnSettingsHided" && exitPopUp && exitPopUp->IsVisible();
        // After "stay", exit is false and "OnExitHided" resumes; after the settings were opened in
        // the menu, exit is true and nothing happens.
        if (!exit && !asking) Call(Services().ResumeLevel);
    } else if (eventName == "OnLevelLoaded") {
        exit = false;
    }
}

void MenuLogic::OnApplicationPause(bool paused) {
    // Coming back to the application changes nothing; the player resumes from the pause menu.
    if (!paused) return;
    const bool timeoutOpen = Services().TimeoutPopupOpen && Services().TimeoutPopupOpen();
    if (InLevel() && !InAd && !timeoutOpen && !inMarket) OnSettingsClick(true);
}

// ---- icon lines

void MenuLogic::OnFirstStart() {
    // Both lines are switched together or not at all, here and in ShowIconsLines.
    if (!_upLine || !_downLine) return;
    _upLine->SetActive(false);
    _downLine->SetActive(false);
}

void MenuLogic::ShowIconsLines() {
    if (!_upLine || !_downLine) return;
    _upLine->SetActive(true);
    _downLine->SetActive(true);
}

// ---- test mode

void MenuLogic::SetDebugButtons() {
    auto* logic = TestLogic::Instance();
    // Without a TestLogic instance the controls are hidden, as outside test mode.
    const bool testMode = logic && logic->InTestMode;
    if (auto* b = clearDataBt.Get()) b->SetActive(testMode);
    if (auto* b = selectLevelBt.Get()) b->SetActive(testMode);
    if (auto* input = selectedLevelText.Get()) input->gameObject().SetActive(testMode);
}

void MenuLogic::OnClearDataClick() {
    if (auto provider = Corvel::Social::FacebookProvider::Instance(); provider && provider->IsLoggedIn())
        Call(Services().FacebookLogOut);
    auto& prefs = engine().Prefs();
    prefs.DeleteAll();
    // A failed save is logged, and the download cache is cleared all the same.
    if (!prefs.Save()) EngineLog::Error("[MenuLogic] the cleared preferences could not be saved");
    Call(Services().ClearDownloadCache);
}

void MenuLogic::OnSkipLevelsClick() {
    auto* input = selectedLevelText.Get();
    if (!input) return;
    // The same number serves as visual and internal level: "12" calls SetLevels(11, 11). Refused
    // input calls nothing.
    if (const auto target = SkipLevelsTarget(input->Text())) Call(Services().SetLevels, *target, *target);
}

void MenuLogic::MediationDebug() { Call(Services().ShowMediationDebugger); }
