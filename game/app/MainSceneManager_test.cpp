/*
 * Runs MainSceneManager and StartButtonFixer in a headless World with recording hooks in place of
 * the purchase manager, the VIP bonus and the level sequencer. Button presses and purchase events
 * go in; the tests then compare the opened popup names and the order of the entries in `calls`.
 */
#include "game/app/MainSceneManager.h"

#include "game/app/EventController.h"
#include "game/app/MenuLogic.h"
#include "game/app/StartButtonFixer.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupManager.h"

#include <gtest/gtest.h>

namespace Corvel {
namespace {

class MainSceneManagerTest : public ::testing::Test {
protected:
    MainSceneManagerTest() {
        EngineLog::SetEcho(false);
        // The event controller is shared between tests, so listeners left by an earlier one are
        // dropped first.
        EventController::ResetForTesting();
        // Empty builders are enough, since the tests look at the names of the opened popups and
        // not at their content.
        for (const char* name : {"PopupDailyBonus", "PopupShop", "VIPPopup", "WinnerChestPopup"})
            PopupManager::Of(world.engine()).Register(name, [](Popup&) {});
        auto& hooks = MenuLogic::Services();
        hooks.BuyProduct = [this](const std::string& product, const std::string& location) {
            calls.push_back("buy " + product + " at " + location);
        };
        hooks.RefreshVipButton = [this] { calls.push_back("refresh vip"); };
        hooks.OnStartBtActivated = [this] { calls.push_back("start activated"); };
    }
    // The hooks capture this fixture and live in static storage, so they are emptied before
    // `calls` is destroyed.
    ~MainSceneManagerTest() override { MenuLogic::Services() = {}; }

    Button& MakeButton(const char* name) { return world.engine().CreateObject(name).AddComponent<Button>(); }
    std::vector<std::string> Opened() { return PopupManager::Of(world.engine()).OpenedNames(); }

    World world;
    std::vector<std::string> calls;
};

TEST_F(MainSceneManagerTest, EachButtonActsOnPointerDownAndPurchasesRefreshTheVipButton) {
    auto& manager = world.engine().CreateObject("MainSceneManager").AddComponent<MainSceneManager>();
    auto& daily = MakeButton("Daily");
    auto& market = MakeButton("Market");
    auto& coin = MakeButton("Coin");
    auto& removeAd = MakeButton("RemoveAd");
    auto& vip = MakeButton("Vip");
    // The buttons have to be set before the first frame, because Start binds them during it and
    // does not look at them again.
    manager.dailyBt = &daily;
    manager.marketBt = &market;
    manager.coinBt = &coin;
    manager.removeAdBt = &removeAd;
    manager.vipBt = &vip;
    world.RunFrame();
    // This refresh comes from Start itself, before any purchase.
    EXPECT_EQ(calls, std::vector<std::string>{"refresh vip"});

    daily.PointerDown();
    market.PointerDown();
    coin.PointerDown();
    vip.PointerDown();  // the VIP offer is off without its remote value
    // Market and coin both lead to the shop, hence its name twice; the VIP press adds nothing.
    EXPECT_EQ(Opened(), (std::vector<std::string>{"PopupDailyBonus", "PopupShop", "PopupShop"}));
    removeAd.PointerDown();
    EventController::Invoke(EventMessage::OnPurchaseSuccess, std::string("quimbala_disableads"));
    // The press records the purchase, and the success event sent by hand adds the second refresh.
    EXPECT_EQ(calls, (std::vector<std::string>{"refresh vip", "buy quimbala_disableads at Shop", "refresh vip"}));

    manager.ShowWinnerChestPopup();
    EXPECT_EQ(Opened().back(), "WinnerChestPopup");

    // Deactivating the object runs OnDisable, which removes the listener, so the next purchase
    // leaves the count at 3.
    manager.gameObject().SetActive(false);
    EventController::Invoke(EventMessage::OnPurchaseSuccess, std::string("coins"));
    EXPECT_EQ(calls.size(), 3u) << "no refresh after the disable step";
}

// Start has to pass over five empty references without failing and without opening a popup.
TEST_F(MainSceneManagerTest, UnsetButtonsAreSkipped) {
    world.engine().CreateObject("MainSceneManager").AddComponent<MainSceneManager>();
    world.RunFrame();
    EXPECT_TRUE(Opened().empty());
}

TEST_F(MainSceneManagerTest, TheStartButtonBecomesUsableAndTheSequencerIsTold) {
    auto& start = MakeButton("Start");
    // Switched off first, so that the check below can only pass through the fixer's work.
    start.SetInteractable(false);
    auto& fixer = world.engine().CreateObject("Fixer").AddComponent<StartButtonFixer>();
    fixer.startButton = &start;
    fixer.ActivateStartBt();
    EXPECT_TRUE(start.IsInteractable());
    EXPECT_EQ(calls, std::vector<std::string>{"start activated"});
}

}  // namespace
}  // namespace Corvel
