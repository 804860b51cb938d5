#include "apps/game/MetaScene.h"

#include "apps/game/ChampionshipView.h"
#include "apps/game/ChestView.h"
#include "apps/game/DailyView.h"
#include "apps/game/MenuView.h"
#include "apps/game/PlateView.h"
#include "apps/game/ShopView.h"
#include "apps/game/UiWidgets.h"
#include "apps/game/WheelView.h"
#include "game/app/MainSceneManager.h"
#include "game/app/MenuLogic.h"
#include "game/meta/ChampBoardWiring.h"
#include "game/meta/DailyController.h"
#include "game/meta/IAPManager.h"
#include "game/meta/MenuPurchaseButtons.h"
#include "game/meta/RewardsWiring.h"
#include "game/meta/ShopWiring.h"
#include "game/meta/UserPanel.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/PopupManager.h"
#include "platform/ui/RectTransform.h"

using namespace Corvel;

namespace MetaScene {

void Connect() {
    ShopWiring::Connect();
    RewardsWiring::Connect();
    ChampBoardWiring::Connect();
    MenuLogic::Services().RefreshVipButton = [] {
        if (auto* buttons = MenuPurchaseButtons::Instance()) buttons->RefreshVipButton();
    };
}

void Build(Engine& engine, const MenuView& menu) {
    // A store with its receipt key set up before (a test's) is kept; otherwise the program's
    // stand-in signs the receipts.
    if (IAPManager::ConfiguredReceiptKey().empty()) ShopWiring::UseLocalTestStore();
    auto& popups = PopupManager::Of(engine);
    ShopView::Register(popups);
    DailyView::Register(popups);
    WheelView::Register(popups);
    ChestView::Register(popups);
    ShopWiring::CreateManager(IAPManager::ConfiguredReceiptKey());
    DailyController::Instance();

    auto& box = *menu.metaButtons;
    box.SetActive(false);
    auto& shop = UiWidgets::CaptionButton("ShopButton", box, "Shop", {-330, 0}, {230, 130}, UiWidgets::kGold);
    auto& daily = UiWidgets::CaptionButton("DailyButton", box, "Daily", {330, 0}, {230, 130}, UiWidgets::kBlue);
    auto& purchases = ShopView::BuildMenuButtons(box);
    MenuLogic* shell = menu.menu;
    purchases.settingsPopUp = [shell]() -> Popup* { return shell ? shell->settingsPopUp.Get() : nullptr; };
    ChestView::AddProgressWidget(box, {0, -190}, false);
    box.SetActive(true);
    if (auto* scene = MainSceneManager::Instance()) {
        scene->marketBt = &shop;
        scene->dailyBt = &daily;
    }

    ChampionshipView::Build(engine);
    // The plate belongs to the menu, under its icon lines: it goes when a level starts.
    auto& panel = PlateView::Build(engine);
    if (auto* plate = panel.gameObject().Find("Plate"); plate && box.Parent()) {
        plate->SetParent(box.Parent());
        // Centred with its two buttons at its right: the whole row is 745 units wide.
        plate->GetComponent<RectTransform>()->AnchorAt({0.5f, 0.5f}, {-122, -300}, {500, 170});
    }
}

}  // namespace MetaScene
