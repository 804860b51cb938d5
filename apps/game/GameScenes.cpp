#include "apps/game/GameScenes.h"

#include "apps/game/GameServices.h"
#include "apps/game/LevelView.h"
#include "apps/game/LoaderView.h"
#include "apps/game/MenuPopups.h"
#include "apps/game/MenuView.h"
#include "apps/game/MetaScene.h"
#include "game/app/Currency.h"
#include "game/app/GameLoaderController.h"
#include "game/app/MainSceneManager.h"
#include "game/app/MenuLogic.h"
#include "game/app/Network.h"
#include "game/app/TestLogic.h"
#include "game/app/UserDataConflictResolver.h"
#include "game/level/LevelController.h"
#include "game/level/LevelLoader.h"
#include "game/services/ATTInit.h"
#include "game/services/AdRevenueReport.h"
#include "game/services/AdjustManager.h"
#include "game/services/AnalyticCore.h"
#include "game/services/BannerAd.h"
#include "game/services/CurrencyWiring.h"
#include "game/services/FBController.h"
#include "game/services/FBTracker.h"
#include "game/services/InterstitialAd.h"
#include "game/services/PerformanceTunerController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Canvas.h"

using namespace Corvel;

namespace GameScenes {

namespace {

void BuildLoader(Engine& engine) {
    auto& services = engine.CreateObject("LoaderServices");
    services.AddComponent<ATTInit>();
    services.AddComponent<PerformanceTunerController>();
    // Product analytics and attribution live for the run on objects of their own. Analytics is
    // there before the A/B settings start, which hand it the test name and switch it on.
    engine.CreateObject("AnalyticCore").AddComponent<AnalyticCore>();
    engine.CreateObject("AdjustManager").AddComponent<AdjustManager>();
    engine.CreateObject("TestLogic").AddComponent<TestLogic>();
    auto& loader = engine.CreateObject("GameLoader").AddComponent<GameLoaderController>();
    loader.sceneLoader.sceneName = MAIN_SCENE;
    auto& telemetry = GameLoaderController::Services();
    telemetry.StartLoadingScene = [](const std::string& scene) { return PerformanceTunerController::StartLoadingScene(scene); };
    telemetry.StopLoadingScene = [](const GameLoaderController::LoadingHandle& h) { PerformanceTunerController::StopLoadingScene(h); };
    LoaderView::Build(engine, loader);
}

// What the parts of the app shell and the services call of the level view's sequencer and
// controller, and of the menu.
void Connect(const LevelView& level, const MenuView& menu) {
    Ref<LevelLoader> loader = level.loader;
    Ref<LevelController> controller = level.session;
    Ref<MenuLogic> shell = menu.menu;

    auto setLevels = [loader](int visual, int internal) {
        if (auto* l = loader.Get()) {
            l->VisualLevel = visual;
            l->InternalLevel = internal;
        }
    };
    LevelLoader::Services().PushData = [](const std::string& key, int value) { Network::PushData(key, value); };
    LevelLoader::Services().FacebookLogin = [] {
        if (auto* fb = FBController::Instance()) fb->FacebookLogin();
    };
    CurrencyWiring::Connect([](const std::string& key, int value) { Network::PushData(key, value); });
    AdRevenueReport::Inputs().VisualLevel = [loader] { return loader ? loader->VisualLevel : 0; };

    auto& network = Network::Services();
    network.InMenu = [loader] { return loader && loader->InMenu; };
    network.SetLevels = setLevels;
    network.ResetInterstitialTimer = [] { InterstitialAd::ResetTimer(); };
    Network::ProgressResolved.Add(Event<>::Make(loader.Get(), &Network::ProgressResolved, [loader] {
        if (auto* l = loader.Get()) l->SetlevelText();
    }));

    auto& hooks = MenuLogic::Services();
    hooks.InLevel = [controller] { return controller && controller->InLevel(); };
    hooks.PauseLevel = [controller] {
        if (auto* c = controller.Get()) c->PauseLevel();
    };
    hooks.ResumeLevel = [controller] {
        if (auto* c = controller.Get()) c->ResumeLevel();
    };
    hooks.ExitInMenu = [controller](bool fromWin) {
        if (auto* c = controller.Get()) c->ExitInMenu(fromWin);
    };
    hooks.TimeoutPopupOpen = [controller] { return controller && controller->timeoutPopUp; };
    hooks.SetLevels = setLevels;
    hooks.OnStartBtActivated = [loader] {
        if (auto* l = loader.Get()) l->OnStartBtActivated();
    };
    hooks.BuyProduct = [](const std::string& product, const std::string& location) {
        if (const auto& buy = LevelController::Services().BuyProduct) buy(product, location);
    };
    LevelController::Services().ShowIconsLines = [shell] {
        if (auto* m = shell.Get()) m->ShowIconsLines();
    };
    TestLogic::Targets().SetDebugButtons = [shell] {
        if (auto* m = shell.Get()) m->SetDebugButtons();
    };

    for (auto* button : {menu.facebookButton, menu.facebookSecondButton})
        button->onClick.AddListener([] {
            if (auto* fb = FBController::Instance()) fb->FacebookLogin();
        });
}

// Lets the start button be used from the menu's first frame.
class StartButtonActivation : public Component {
public:
    Ref<StartButtonFixer> fixer;

protected:
    void Start() override {
        if (auto* f = fixer.Get()) f->ActivateStartBt();
    }
};

void BuildMain(Engine& engine, const Options& options) {
    // App-wide services: the ones that live for the run keep their own objects.
    GameServices::Add(engine);
    Currency::Instance();
    Network::Instance();
    FBTracker::Instance();
    engine.CreateObject("MainSceneManager").AddComponent<MainSceneManager>();

    // The sequencer tells a player who has not begun while it is made, before the menu exists:
    // the menu hears it once it is there, and every later time directly.
    auto shell = std::make_shared<Ref<MenuLogic>>();
    auto firstStart = std::make_shared<bool>(false);
    LevelLoader::OnFirstStart.Add(Event<>::Make(shell.get(), &LevelLoader::OnFirstStart, [shell, firstStart] {
        if (auto* m = shell->Get()) m->OnFirstStart();
        else *firstStart = true;
    }));
    const LevelView level = LevelView::Build(engine);
    // The banner comes up under a level: the level's canvas takes the taller reference while it
    // shows, which draws the level smaller about its centre and clears the bottom for the strip.
    if (auto* banner = BannerAd::Instance())
        if (auto* canvas = Canvas::Of(level.playButton->gameObject())) banner->scalableCanvases.emplace_back(canvas);
    const MenuView menu = MenuView::Build(engine, level);
    *shell = menu.menu;
    if (*firstStart) menu.menu->OnFirstStart();
    auto& resolver = engine.CreateObject("UserDataConflictResolver").AddComponent<UserDataConflictResolver>();
    resolver.merge1Popup = MenuPopups::Merge(true);
    resolver.merge2Popup = MenuPopups::Merge(false);
    auto& fb = engine.CreateObject("FBController").AddComponent<FBController>();
    fb.fbButton = &menu.facebookButton->gameObject();
    Connect(level, menu);
    MetaScene::Build(engine, menu);
    engine.CreateObject("StartButton").AddComponent<StartButtonActivation>().fixer = menu.startFixer;
    if (options.addToMainScene) options.addToMainScene(engine);
}

}  // namespace

void Build(Engine& engine, Options options) {
    MetaScene::Connect();
    engine.RegisterScene(LOADER_SCENE, 0, BuildLoader);
    engine.RegisterScene(MAIN_SCENE, 1, [options](Engine& e) { BuildMain(e, options); });
    BuildLoader(engine);
}

}  // namespace GameScenes
