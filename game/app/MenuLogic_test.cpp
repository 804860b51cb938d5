#include "game/app/MenuLogic.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(MenuLogicTest, TheLevelJumpTakesOnlyAWholeNumberOfOneOrMore) {
    // The refused texts cover different checks: "0" and the negatives are below 1, "4.5" and "12x"
    // leave characters unread, and "99999999999" does not fit an int.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"1", 0},    {"25", 24},         {" 7 ", 6},         {"+3", 2},      {"0", std::nullopt},
        {"-1", std::nullopt}, {"-20", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt},
        {"4.5", std::nullopt}, {"12x", std::nullopt}, {"99999999999", std::nullopt},
    };
    for (const auto& [typed, target] : cases) EXPECT_EQ(MenuLogic::SkipLevelsTarget(typed), target) << '"' << typed << '"';
}

}  // namespace

// ---- the menu shell on the headless engine

#include "backend/api/UserAttributes.h"
#include "game/app/EventController.h"
#include "game/app/LocalizableText.h"
#include "game/app/Server.h"
#include "game/app/TestLogic.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/GameEvents.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupManager.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace {

using namespace Corvel;

// The settings popup's controls in the order the menu takes them: a title, buttons 0 to 3 (2 with
// its own localised label) and three toggles; its hide ends with "OnSettingsHided".
PopupTemplate SettingsTemplate() {
    return PopupTemplate("Settings", [](Popup& p) {
        p.hideEndEvent = "OnSettingsHided";
        // The popup is destroyed once hidden, which turns the menu's settingsPopUp reference null;
        // tests rely on that to see that it closed.
        p.destroyOnHide = true;
        // Made before the buttons, because the menu takes the first LocalizableText as the title
        // and each button has one of its own.
        auto& title = GameObject::Create("Title", &p.gameObject());
        title.AddComponent<LocalizableText>().textfield = &title.AddComponent<Text>();
        // The order gives the indexes: Terms 0, Shop 1, Play 2, Close 3.
        for (const char* name : {"Terms", "Shop", "Play", "Close"}) {
            auto& b = GameObject::Create(name, &p.gameObject());
            b.AddComponent<Button>();
            auto& label = GameObject::Create("Label", &b);
            label.AddComponent<LocalizableText>().textfield = &label.AddComponent<Text>("caption");
        }
        // Vibration has to be third, since VIBRATION_TOGGLE is 2.
        for (const char* name : {"Sound", "Music", "Vibration"}) GameObject::Create(name, &p.gameObject()).AddComponent<Toggle>();
    });
}
// Button 0 stays and button 1 leaves. The hide event is what makes OnGameEvent decide whether the
// level resumes.
PopupTemplate ExitTemplate() {
    return PopupTemplate("Exit", [](Popup& p) {
        p.hideEndEvent = "OnExitHided";
        p.destroyOnHide = true;
        GameObject::Create("Stay", &p.gameObject()).AddComponent<Button>();
        GameObject::Create("Leave", &p.gameObject()).AddComponent<Button>();
    });
}

// Keeps one menu with both templates and icon lines ready, and started, for each test. `calls`
// holds the hook calls in order, and `inLevel` plays the part of the level controller's state.
class MenuShellTest : public ::testing::Test {
protected:
    MenuShellTest() {
        EngineLog::SetEcho(false);
        EventController::ResetForTesting();
        auto& hooks = MenuLogic::Services();
        hooks.InLevel = [this] { return inLevel; };
        // A paused level no longer answers as in level, and resuming makes it so again. A wrong
        // resume therefore shows in `inLevel` as well as in `calls`.
        hooks.PauseLevel = [this] { calls.push_back("pause"), inLevel = false; };
        hooks.ResumeLevel = [this] { calls.push_back("resume"), inLevel = true; };
        hooks.ExitInMenu = [this](bool fromWin) { calls.push_back(fromWin ? "exit(win)" : "exit"); };
        hooks.TimeoutPopupOpen = [this] { return timeoutOpen; };
        hooks.SetLevels = [this](int v, int i) { calls.push_back("levels " + std::to_string(v) + "/" + std::to_string(i)); };
        PopupManager::Of(world.engine()).Register("PopupShop", [](Popup&) {});
        auto& object = world.engine().CreateObject("Menu");
        menu = &object.AddComponent<MenuLogic>();
        menu->settingsPopUpTemplate = SettingsTemplate();
        menu->exitPopUpTemplate = ExitTemplate();
        menu->termsUrl = "https://terms.test/";
        up = &world.engine().CreateObject("Up");
        down = &world.engine().CreateObject("Down");
        menu->_upLine = up;
        menu->_downLine = down;
        auto& events = GameEvents::Of(world.engine());
        // The handler holds a reference, so an event sent after the menu is gone is ignored.
        Ref<MenuLogic> m = menu;
        for (const char* name : {"OnSettingsHided", "OnExitHided", "OnLevelLoaded"})
            events.Bind(name, *menu, [m, name] {
                if (m) m->OnGameEvent(name);
            });
        // Runs Start, which subscribes to the market events; the templates and lines are already
        // in place by then.
        world.RunFrame();
    }
    ~MenuShellTest() override {
        // The hooks capture this fixture and InAd is static, so either would carry over into the
        // next test.
        MenuLogic::Services() = {};
        MenuLogic::InAd = false;
    }

    // Valid only while the popup exists; after a finished hide the reference is null.
    Popup& Settings() { return *menu->settingsPopUp; }
    Button& SettingsButton(std::size_t i) { return *Settings().Buttons().at(i); }
    // No string table is set here, so a lookup returns its key and the tests can compare the title
    // with key names.
    std::string Title() { return Settings().FindAll<LocalizableText>().front()->textfield->GetText(); }
    // One second of world time, enough for a show or hide to finish and its end event to arrive.
    void Settle() { world.Advance(1.0); }

    World world;
    MenuLogic* menu = nullptr;
    GameObject* up = nullptr;
    GameObject* down = nullptr;
    bool inLevel = false, timeoutOpen = false;
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

TEST_F(MenuShellTest, ThePauseMenuOfALevelPausesItAndPlayOnResumesIt) {
    inLevel = true;
    menu->OnSettingsClick(false);
    Settle();
    EXPECT_EQ(Title(), "PAUSE_WINDOW_TITLE");
    EXPECT_EQ(calls, Calls{"pause"});
    // With exit false, the end of hide is allowed to resume the level.
    EXPECT_FALSE(menu->exit);
    auto* playLabel = SettingsButton(2).gameObject().GetComponentInChildren<LocalizableText>();
    EXPECT_EQ(playLabel->value, "OPTIONS_WINDOW_PLAY_BUTTON");
    SettingsButton(1).Press();  // the shop opens over the pause menu
    EXPECT_EQ(PopupManager::Of(world.engine()).OpenedNames(), std::vector<std::string>{"PopupShop"});
    EXPECT_TRUE(Settings().IsVisible());
    SettingsButton(2).Press();
    Settle();
    // A single "resume": it comes from "OnSettingsHided", not from the button itself.
    EXPECT_EQ(calls, (Calls{"pause", "resume"}));
    EXPECT_TRUE(inLevel);
}

TEST_F(MenuShellTest, TheSettingsOfTheMenuCloseWithoutResumingAnything) {
    menu->OnSettingsClick(false);
    Settle();
    EXPECT_EQ(Title(), "OPTIONS_WINDOW_TITLE");
    EXPECT_TRUE(menu->exit);
    // The play button has no use without a level, so it is made inactive, yet it keeps its index
    // and Close is still number 3.
    EXPECT_FALSE(SettingsButton(2).gameObject().ActiveSelf());
    SettingsButton(0).Press();
    EXPECT_EQ(world.device().OpenedUrls(), std::vector<std::string>{"https://terms.test/"});
    SettingsButton(3).Press();
    Settle();
    EXPECT_EQ(menu->settingsPopUp.Get(), nullptr) << "hidden and destroyed";
    EXPECT_EQ(calls, Calls{"pause"});  // the pause of no level; nothing resumes
    EXPECT_FALSE(inLevel);

    // Opened a second time from a new instance, since the first was destroyed on hide.
    menu->OnSettingsClick(false);
    Settle();
    SettingsButton(1).Press();  // the shop replaces the settings
    Settle();
    EXPECT_EQ(menu->settingsPopUp.Get(), nullptr);
    EXPECT_EQ(PopupManager::Of(world.engine()).OpenedNames(), std::vector<std::string>{"PopupShop"});
}

TEST_F(MenuShellTest, LeavingTheLevelAsksFirstAndAConfirmedExitIsNotResumed) {
    inLevel = true;
    menu->OnSettingsClick(false);
    Settle();
    // Leave: the pause menu hides while the exit question opens.
    SettingsButton(3).Press();
    Settle();
    ASSERT_TRUE(menu->exitPopUp);
    // The countdown stays stopped while the question is on screen, though the pause menu is gone.
    EXPECT_FALSE(inLevel);
    menu->exitPopUp->Buttons()[0]->Press();  // stay
    Settle();
    EXPECT_TRUE(inLevel);
    EXPECT_EQ(calls.back(), "resume");

    menu->OnSettingsClick(false);
    Settle();
    SettingsButton(3).Press();
    Settle();
    // Hidden by hand, so that finding them active later proves that the confirmed exit brought
    // them back.
    up->SetActive(false);
    down->SetActive(false);
    // Emptied so that the list below holds just what follows the confirmation; a stray "resume"
    // would show up in it.
    calls.clear();
    menu->exitPopUp->Buttons()[1]->Press();  // leave
    Settle();
    EXPECT_EQ(calls, Calls{"exit"});
    EXPECT_TRUE(menu->exit);
    EXPECT_TRUE(up->ActiveSelf() && down->ActiveSelf()) << "the icon lines are back with the menu";
    // Loading a level clears the flag; without that, the next pause menu could not resume its
    // level.
    GameEvents::Of(world.engine()).Send("OnLevelLoaded");
    EXPECT_FALSE(menu->exit);
}

// One row of the pause rule: the four conditions at the moment of leaving, and whether the pause
// menu is expected to open.
struct PauseCase {
    const char* label;
    bool inLevel, inAd, timeout, market;
    bool opens;
};

TEST_F(MenuShellTest, LeavingTheApplicationOpensThePauseMenuOnlyDuringAPlainLevel) {
    const PauseCase cases[] = {
        {"menu", false, false, false, false, false},    {"level", true, false, false, false, true},
        {"advertisement", true, true, false, false, false}, {"time-out popup", true, false, true, false, false},
        {"shop", true, false, false, true, false},
    };
    for (const auto& c : cases) {
        inLevel = c.inLevel;
        MenuLogic::InAd = c.inAd;
        timeoutOpen = c.timeout;
        // Goes through the events instead of setting inMarket, so the listeners added by StartUp
        // are tested too. The closed event also undoes the shop row's state for later rows.
        if (c.market) EventController::Invoke(EventMessage::OnMarketOpened);
        else EventController::Invoke(EventMessage::OnMarketClosed);
        world.engine().SetPaused(true);
        // Checked while still paused: the menu has to appear during the pause itself, not on
        // return.
        EXPECT_EQ(static_cast<bool>(menu->settingsPopUp), c.opens) << c.label;
        world.engine().SetPaused(false);
        if (menu->settingsPopUp) {
            // The first pause made inLevel false, and that is what keeps the next one from opening
            // another menu.
            EXPECT_FALSE(inLevel) << "a second pause opens no second menu";
            world.engine().SetPaused(true);
            world.engine().SetPaused(false);
            menu->settingsPopUp->Hide(false);
        }
        Settle();
        // Lets each row start without a popup, whatever the one before left.
        menu->settingsPopUp = nullptr;
    }
}

TEST_F(MenuShellTest, TheVibrationSwitchIsStoredAndShownByTheNextPopup) {
    menu->OnSettingsClick(false);
    // The switch takes its stored value one frame after the popup opens, so a single frame might
    // read it too early.
    world.RunFrames(2);
    auto* vibration = Settings().Toggles().at(2);
    EXPECT_TRUE(vibration->IsOn()) << "on by default";
    vibration->Press();
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(world.prefs().GetInt("vibration", -1), 0);
    SettingsButton(3).Press();
    Settle();
    menu->OnSettingsClick(false);
    world.RunFrames(2);
    // This popup is a new instance, so its "off" can only come from the stored preference.
    EXPECT_FALSE(Settings().Toggles().at(2)->IsOn());
}

// One row: whether the attributes have arrived, the blob they hold, and the expected state of the
// two buttons.
struct FacebookCase {
    const char* label;
    bool arrived;
    const char* blob;
    bool first, second;
};

TEST_F(MenuShellTest, TheFacebookButtonsFollowTheServersAttributesOnly) {
    const FacebookCase cases[] = {
        {"no answer", false, "", true, true},  // left as the scene set them
        {"not connected", true, "", true, false},  // no leaderboard: the first
        {"connected", true, "{\"id\":\"7\"}", false, false},
    };
    for (const auto& c : cases) {
        auto& first = world.engine().CreateObject("Fb1");
        auto& second = world.engine().CreateObject("Fb2");
        auto& object = world.engine().CreateObject("FbMenu");
        // Each row gets a menu of its own, because StartUp passes its wait once and does not look
        // at the attributes again.
        auto& m = object.AddComponent<MenuLogic>();
        m.facebookBt = &first;
        m.facebookSecondBt = &second;
        auto* server = Server::Instance();
        // The server's answer is set before any frame runs, so the new menu's first look already
        // sees this row's values.
        server->UserData = Brivo::UserAttributes::Create(nullptr);
        server->UserData->SetFacebookBlob(c.blob);
        server->AttrebutesRecieved = c.arrived;
        // Enough frames for Start to run and for the wait to notice the attributes.
        world.RunFrames(3);
        EXPECT_EQ(first.ActiveSelf(), c.first) << c.label;
        EXPECT_EQ(second.ActiveSelf(), c.second) << c.label;
        // In the "no answer" row the menu is destroyed while StartUp is still waiting, which has
        // to end quietly.
        GameObject::Destroy(&object);
        GameObject::Destroy(&first);
        GameObject::Destroy(&second);
        world.RunFrame();
    }
}

TEST_F(MenuShellTest, TestModeControlsJumpToATypedLevelAndClearTheStore) {
    auto& input = world.engine().CreateObject("Input").AddComponent<InputField>();
    menu->selectedLevelText = &input;
    // Refused texts must not reach SetLevels at all, so `calls` stays empty.
    for (const char* typed : {"0", "-3", "abc"}) {
        input.SetText(typed);
        menu->OnSkipLevelsClick();
    }
    EXPECT_TRUE(calls.empty());
    input.SetText("12");
    menu->OnSkipLevelsClick();
    // The typed 12 counts from 1 and the levels from 0, hence 11 for both numbers.
    EXPECT_EQ(calls, Calls{"levels 11/11"});

    // A number and a text under unrelated keys, to show that the whole store is emptied.
    world.prefs().SetInt("currentLevel", 9);
    world.prefs().SetString("id", "5");
    menu->OnClearDataClick();
    EXPECT_FALSE(world.prefs().HasKey("currentLevel"));
    EXPECT_FALSE(world.prefs().HasKey("id"));
}

TEST_F(MenuShellTest, TheTestModeControlsShowOnlyInTestMode) {
    auto& clear = world.engine().CreateObject("Clear");
    auto& select = world.engine().CreateObject("Select");
    auto& input = world.engine().CreateObject("Input").AddComponent<InputField>();
    menu->clearDataBt = &clear;
    menu->selectLevelBt = &select;
    menu->selectedLevelText = &input;
    auto& logic = world.engine().CreateObject("TestLogic").AddComponent<TestLogic>();
    // True comes first and then false, so the controls have to be switched by the flag and not
    // merely left as created.
    for (const bool testMode : {true, false}) {
        logic.InTestMode = testMode;
        menu->SetDebugButtons();
        EXPECT_EQ(clear.ActiveSelf(), testMode);
        EXPECT_EQ(select.ActiveSelf(), testMode);
        EXPECT_EQ(input.gameObject().ActiveSelf(), testMode);
    }
}

TEST_F(MenuShellTest, TheIconLinesHideForAFirstStartAndComeBackWithTheMenu) {
    menu->OnFirstStart();
    EXPECT_FALSE(up->ActiveSelf() || down->ActiveSelf());
    menu->ShowIconsLines();
    EXPECT_TRUE(up->ActiveSelf() && down->ActiveSelf());
    // With one line missing, the other must stay as it was, here active from the step before.
    menu->_downLine = nullptr;  // both lines or nothing
    menu->OnFirstStart();
    EXPECT_TRUE(up->ActiveSelf());
}

}  // namespace
