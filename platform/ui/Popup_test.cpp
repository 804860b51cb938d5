#include "platform/ui/Popup.h"

#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/GameEvents.h"
#include "platform/ui/PopupManager.h"
#include "platform/ui/PopupTemplate.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Corvel;

GameObject& Child(GameObject& parent, const std::string& name) { return GameObject::Create(name, &parent); }

class Probe : public Component {
public:
    int awakes = 0;

protected:
    void Awake() override { ++awakes; }
};

class PopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineLog::SetEcho(false);
        world.SetFrameStep(Seconds(0.05));
    }
    Popup& MakePopup(const std::string& name = "Dialog") {
        Popup* p = PopupTemplate(name, [](Popup& popup) {
                       Child(popup.gameObject(), "Title").AddComponent<Text>("Hello");
                   }).Instantiate();
        return *p;
    }
    World world;
};

TEST_F(PopupTest, AnimatedShowAndHideMoveThroughTheStatesOverLaterFrames) {
    Popup& popup = MakePopup();
    popup.showEndEvent = "DialogShown";
    popup.hideEndEvent = "DialogHidden";
    int shown = 0, hidden = 0;
    popup.onShown.AddListener([&] { ++shown; });
    popup.onHidden.AddListener([&] { ++hidden; });
    EXPECT_EQ(popup.State(), PopupState::Hidden);
    EXPECT_FALSE(popup.gameObject().ActiveSelf());

    popup.Show();
    EXPECT_EQ(popup.State(), PopupState::Showing);
    EXPECT_TRUE(popup.gameObject().ActiveSelf());
    world.RunFrame();
    EXPECT_EQ(popup.State(), PopupState::Showing);
    EXPECT_GT(popup.Visibility(), 0.0f);
    world.Advance(popup.showDuration);
    EXPECT_EQ(popup.State(), PopupState::Shown);
    EXPECT_EQ(shown, 1);

    popup.Hide();
    EXPECT_EQ(popup.State(), PopupState::Hiding);
    world.RunFrame();
    EXPECT_EQ(popup.State(), PopupState::Hiding);
    world.Advance(popup.hideDuration);
    EXPECT_EQ(popup.State(), PopupState::Hidden);
    EXPECT_FALSE(popup.gameObject().ActiveSelf());
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(GameEvents::Of(world.engine()).Sent(), (std::vector<std::string>{"DialogShown", "DialogHidden"}));
}

TEST_F(PopupTest, AnimationRunsOnRealTimeWhileTheGameIsPaused) {
    Popup& popup = MakePopup();
    world.engine().SetTimeScale(0);
    popup.Show();
    world.Advance(popup.showDuration + 0.05);
    EXPECT_EQ(popup.State(), PopupState::Shown);
}

TEST_F(PopupTest, ShowAndHideAtOnce) {
    Popup& popup = MakePopup();
    popup.hideEndEvent = "Gone";
    popup.Show(false);
    EXPECT_EQ(popup.State(), PopupState::Shown);
    EXPECT_EQ(popup.Visibility(), 1.0f);
    popup.Hide(false);
    EXPECT_EQ(popup.State(), PopupState::Hidden);
    EXPECT_EQ(GameEvents::Of(world.engine()).Sent(), std::vector<std::string>{"Gone"});
}

TEST_F(PopupTest, EndOfHideActionsRunOnceAtTheEndOfTheNextHide) {
    Popup& popup = MakePopup();
    std::vector<std::string> ran;
    popup.Show(false);
    popup.AddHideEndAction([&] { ran.push_back("first"); });
    popup.AddHideEndAction([&] {
        ran.push_back("second");
        throw std::runtime_error("action broke");
    });
    popup.AddHideEndAction([&] { ran.push_back("third"); });

    popup.Hide();
    EXPECT_TRUE(ran.empty());  // not before the hide has ended
    world.Advance(popup.hideDuration + 0.05);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_TRUE(world.log().Contains("action broke"));

    popup.Show(false);
    popup.Hide(false);
    EXPECT_EQ(ran.size(), 3u);
    EXPECT_EQ(popup.PendingHideEndActions(), 0u);
}

TEST_F(PopupTest, ShowDuringAHideTurnsItBackAndKeepsTheActions) {
    Popup& popup = MakePopup();
    int ran = 0;
    popup.Show(false);
    popup.AddHideEndAction([&] { ++ran; });
    popup.Hide();
    world.RunFrames(2);
    popup.Show();
    EXPECT_EQ(popup.State(), PopupState::Showing);
    world.Advance(popup.hideDuration + popup.showDuration);
    EXPECT_EQ(popup.State(), PopupState::Shown);
    EXPECT_EQ(ran, 0);
    popup.Hide(false);
    EXPECT_EQ(ran, 1);
}

TEST_F(PopupTest, DestroyOnHideRemovesTheObject) {
    Popup& popup = MakePopup();
    popup.destroyOnHide = true;
    Ref<Popup> ref(popup);
    popup.Show(false);
    popup.Hide(false);
    EXPECT_FALSE(ref);
}

TEST_F(PopupTest, ControlsAreFoundInHierarchyOrderInactiveOnesIncluded) {
    Popup* popup = PopupTemplate("Settings", [](Popup& p) {
                       auto& root = p.gameObject();
                       Child(root, "Terms").AddComponent<Button>();
                       auto& panel = Child(root, "Panel");
                       panel.SetActive(false);
                       Child(panel, "Shop").AddComponent<Button>();
                       Child(panel, "Sound").AddComponent<Toggle>();
                       auto& play = Child(root, "Play");
                       play.AddComponent<Button>();
                       Child(play, "Exit").AddComponent<Button>();
                       Child(root, "Music").AddComponent<Toggle>();
                       Child(root, "Vibration").AddComponent<Toggle>();
                   }).Instantiate();
    ASSERT_NE(popup, nullptr);
    std::vector<std::string> buttons, toggles;
    for (auto* b : popup->Buttons()) buttons.push_back(b->gameObject().Name());
    for (auto* t : popup->Toggles()) toggles.push_back(t->gameObject().Name());
    EXPECT_EQ(buttons, (std::vector<std::string>{"Terms", "Shop", "Play", "Exit"}));
    EXPECT_EQ(toggles, (std::vector<std::string>{"Sound", "Music", "Vibration"}));
    EXPECT_EQ(popup->GetToggle(2)->gameObject().Name(), "Vibration");
    EXPECT_EQ(popup->GetButton(4), nullptr);
}

TEST_F(PopupTest, TemplateMakesAHiddenPopupWhoseComponentsWakeOnShow) {
    Probe* probe = nullptr;
    Popup* popup = PopupTemplate("Shop", [&](Popup& p) { probe = &p.gameObject().AddComponent<Probe>(); }).Instantiate();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->TemplateName(), "Shop");
    EXPECT_EQ(popup->gameObject().Name(), "Shop");
    EXPECT_EQ(probe->awakes, 0);
    popup->Show();
    EXPECT_EQ(probe->awakes, 1);

    EXPECT_EQ(PopupTemplate("Broken", [](Popup&) { throw std::runtime_error("no layout"); }).Instantiate(), nullptr);
    EXPECT_TRUE(world.log().Contains("no layout"));
    EXPECT_EQ(world.engine().Find("Broken"), nullptr);
}

// ---------------------------------------------------------------- manager

class PopupManagerTest : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        for (const char* name : {"WinnerChestPopup", "WheelPopup", "OfferPopup", "PopupShop"})
            manager().Register(name, [](Popup& p) { Child(p.gameObject(), "Close").AddComponent<Button>(); });
    }
    PopupManager& manager() { return PopupManager::Of(world.engine()); }
    std::vector<std::string> OnScreen() {
        std::vector<std::string> out;
        for (auto* p : manager().OnScreen()) out.push_back(p->TemplateName());
        return out;
    }
};

TEST_F(PopupManagerTest, QueuedPopupsOpenOneAfterAnotherAsEachHides) {
    manager().Enqueue("WinnerChestPopup");
    manager().Enqueue("WheelPopup");
    manager().Enqueue("OfferPopup");
    EXPECT_EQ(OnScreen(), std::vector<std::string>{"WinnerChestPopup"});
    EXPECT_EQ(manager().Queued(), (std::vector<std::string>{"WheelPopup", "OfferPopup"}));

    Popup* chest = manager().Find("WinnerChestPopup");
    world.Advance(chest->showDuration);
    ASSERT_EQ(chest->State(), PopupState::Shown);
    chest->Hide();
    world.RunFrame();
    EXPECT_EQ(OnScreen(), std::vector<std::string>{"WinnerChestPopup"});  // still hiding
    world.Advance(chest->hideDuration);
    EXPECT_EQ(OnScreen(), std::vector<std::string>{"WheelPopup"});

    manager().Find("WheelPopup")->Hide(false);
    EXPECT_EQ(OnScreen(), std::vector<std::string>{"OfferPopup"});
    manager().Find("OfferPopup")->Hide(false);
    EXPECT_TRUE(OnScreen().empty());
    EXPECT_EQ(manager().OpenedNames(), (std::vector<std::string>{"WinnerChestPopup", "WheelPopup", "OfferPopup"}));
}

TEST_F(PopupManagerTest, OpenAtOnceGoesOverTheQueueWhichWaitsForIt) {
    Popup* shop = manager().Open("PopupShop");
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->State(), PopupState::Showing);
    manager().Enqueue("WheelPopup");
    EXPECT_EQ(OnScreen(), std::vector<std::string>{"PopupShop"});

    // Opened at once while a queued one is up: both on screen, newest last.
    shop->Hide(false);
    EXPECT_EQ(OnScreen(), std::vector<std::string>{"WheelPopup"});
    manager().Open("OfferPopup", false);
    EXPECT_EQ(OnScreen(), (std::vector<std::string>{"WheelPopup", "OfferPopup"}));
}

TEST_F(PopupManagerTest, ADestroyedPopupLetsTheQueueGoOnTheNextFrame) {
    manager().Enqueue("WinnerChestPopup");
    manager().Enqueue("WheelPopup");
    GameObject::Destroy(&manager().Find("WinnerChestPopup")->gameObject());
    world.RunFrame();
    EXPECT_EQ(OnScreen(), std::vector<std::string>{"WheelPopup"});
}

TEST_F(PopupManagerTest, UnknownNamesAreLoggedAndDropped) {
    EXPECT_EQ(manager().Open("Nope"), nullptr);
    manager().Enqueue("Nope");
    EXPECT_TRUE(manager().Queued().empty());
    EXPECT_EQ(world.log().Count("Popup \"Nope\" is not registered"), 2u);
}

TEST_F(PopupManagerTest, PopupsOpenedByNameHaveTheirButtons) {
    int closes = 0;
    Popup* shop = manager().Open("PopupShop", false);
    shop->GetButton(0)->onClick.AddListener([&] {
        ++closes;
        shop->Hide(false);
    });
    EXPECT_TRUE(shop->GetButton(0)->Press());
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(shop->State(), PopupState::Hidden);
}

}  // namespace
