/*
 * Builds a complete level scene around a real LevelController and LevelLoader, with fakes for
 * marks and tutorial. The constructor installs the tuning lookups first, then creates the
 * collaborators, fills the controller's fields while its object is inactive, activates it and
 * connects it to game events. Tests then drive it from outside: Start hands over a level, Find
 * reports a find and Send raises any other event. The tuning sources and services are global
 * state, so the destructor puts them back for the next test.
 */
#pragma once
// A play screen for the level controller's tests: the sequencer, the controller with its labels,
// counter slots, completion animations and plain popup templates (buttons in the order the
// controller relies on), the marks and tutorial fakes, on the advertisement test world (remote
// configuration, ads, attribution and social fakes on one Recorder). Switches come from a table.

#include "game/app/Currency.h"
#include "game/level/LevelController.h"
#include "game/level/LevelLoader.h"
#include "game/level/LevelTuning.h"
#include "game/level/WinPopup.h"
#include "game/level/testing/FakeNeighbours.h"
#include "game/services/RewardedAd.h"
#include "game/services/testing/AdTestSupport.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/GameEvents.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupManager.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Corvel::Testing {

// Base fixture for controller tests. The raw pointers it keeps refer to components created in the
// test world's engine, so they are for use during the test and must not be deleted.
class LevelSessionTest : public AdTest {
protected:
    LevelSessionTest() {
        // A key missing from the table yields the caller's default. The table is searched on each
        // call, so a test may change a switch after construction. The lambda holds this, which is
        // why the destructor must remove it.
        LevelTuning::SetSource([this](std::string_view key, bool d) {
            auto it = switches.find(std::string(key));
            return it == switches.end() ? d : it->second;
        });
        LevelTuning::SetNumberSource([this](std::string_view key, int d) {
            auto it = numbers.find(std::string(key));
            return it == numbers.end() ? d : it->second;
        });
        // Starts from default services, so nothing a former test installed is carried into this
        // one.
        LevelController::Services() = {};
        world_.prefs().SetInt(LevelController::POLICY_KEY, 1);  // terms accepted unless a test says not
        auto& engine = world_.engine();
        auto& popups = PopupManager::Of(engine);
        for (const char* name : {"TipPopup", "PopupShop", "VIPPopup", "WheelPopup", "OfferPopup", "TournamentStartPopup"})
            popups.Register(name, [](Popup& p) { p.showDuration = p.hideDuration = 0; });

        loader = &engine.CreateObject("LevelLoader").AddComponent<LevelLoader>();
        loader->shutterPopupTemplate = PopupTemplate("Shutter", [](Popup& p) { p.showDuration = p.hideDuration = 0; });
        marks = &engine.CreateObject("Marks").AddComponent<FakeMarks>(&trace);
        tutorial = &engine.CreateObject("Tutorial").AddComponent<FakeTutorial>(&trace);
        rewarded = &engine.CreateObject("Rewarded").AddComponent<RewardedAd>();

        auto& root = engine.CreateObject("LevelController");
        // The object stays inactive while its fields are filled, so the controller does not wake
        // in a half-built scene; it is activated once everything below is in place.
        root.SetActive(false);
        controller = &root.AddComponent<LevelController>();
        controller->timeText = &GameObject::Create("Time", &root).AddComponent<Text>();
        // Builds two layouts: index 0 has five slots and index 1 has nine, each with a completion
        // animation holding the same number of zones. The index is also the place in containers
        // and marksDoneAnims, so the two arrays must stay in step.
        for (int k = 0; k < 2; ++k) {
            auto& layout = GameObject::Create(k == 0 ? "Slots5" : "Slots", &root);
            auto& anim = GameObject::Create(k == 0 ? "Done5" : "Done", &root);
            for (int i = 0; i < (k == 0 ? 5 : 9); ++i) {
                auto& slot = GameObject::Create("Slot", &layout);
                // Child order matters more than the names here: "Found" is child 0 and starts
                // hidden, "Field" is child 1.
                GameObject::Create("Found", &slot).SetActive(false);
                GameObject::Create("Field", &slot);
                GameObject::Create("Zone", &anim);
            }
            controller->containers[static_cast<std::size_t>(k)] = &layout;
            controller->marksDoneAnims[static_cast<std::size_t>(k)] = &anim;
        }
        controller->timePenaltyAnimObject = &GameObject::Create("Penalty", &root);
        controller->timePenaltyAnimObject->SetActive(false);
        controller->tipArrow = &GameObject::Create("TipArrow", &root);
        controller->levelView = &GameObject::Create("LevelView", &root);
        controller->startupView = &GameObject::Create("StartupView", &root);
        hint = &GameObject::Create("HintButton", &root).AddComponent<Button>();
        controller->hintBt = hint;
        // The same button serves as the hint button and as the only entry of uiButtons, so a test
        // sees both uses on one object.
        controller->uiButtons = {hint};
        controller->timeoutPopupTemplate = Buttons("TimeoutPopup", 4, true);
        controller->policyPopupTemplate = Buttons("PolicyPopup", 2, false);
        controller->purchasePopupTemplate = Buttons("PurchasePopup", 2, false);
        // Only the next, exit and level label fields are set. WinPopup skips its unset coin, ad
        // button and container references, so this smaller template is enough.
        controller->winPopupTemplate = PopupTemplate("WinPopup", [](Popup& p) {
            p.showDuration = p.hideDuration = 0;
            auto& win = p.gameObject().AddComponent<WinPopup>();
            win.nextLevelButton = &GameObject::Create("Next", &p.gameObject()).AddComponent<Button>();
            win.exitButton = &GameObject::Create("Exit", &p.gameObject()).AddComponent<Button>();
            win.levelText = &GameObject::Create("Level", &p.gameObject()).AddComponent<Text>();
        });
        root.SetActive(true);
        // The handler holds a Ref, so an event sent after the controller is destroyed is dropped
        // instead of reaching a dead object.
        GameEvents::Of(engine).BindAll(*controller, [c = Ref<LevelController>(controller)](const std::string& name) {
            if (auto* lc = c.Get()) lc->OnGameEvent(name);
        });
        world_.RunFrame();
    }
    // The lookups capture this fixture; left installed, they would read its tables after their
    // destruction.
    ~LevelSessionTest() override {
        LevelTuning::SetSource(nullptr);
        LevelTuning::SetNumberSource(nullptr);
        LevelController::Services() = {};
    }

    // A popup template with `count` buttons, each with a badge as child 1 when `badges`.
    static PopupTemplate Buttons(const char* name, int count, bool badges) {
        // Count and badges are captured by value because the builder runs later, when the template
        // is instantiated, after this call has returned.
        return PopupTemplate(name, [count, badges](Popup& p) {
            p.showDuration = p.hideDuration = 0;
            for (int i = 0; i < count; ++i) {
                auto& b = GameObject::Create("Button" + std::to_string(i), &p.gameObject());
                b.AddComponent<Button>();
                // Created before the badge so that the label is child 0 and the badge child 1.
                GameObject::Create("Label", &b);
                if (badges) GameObject::Create("Badge", &b);
            }
        });
    }

    // A level of `zones` square zones 60 units apart, zone k around file point (60 + 60 k, 100).
    static std::shared_ptr<Level> Squares(int zones) {
        auto level = std::make_shared<Level>();
        for (int k = 0; k < zones; ++k) {
            Shape s;
            // Zone 0 is centred on x = 60 and spans 40 to 80, zone 1 on 120 and spans 100 to 140.
            // The 20 units between neighbours keep a point from lying in two zones.
            const float x = 60.0f + 60.0f * static_cast<float>(k);
            s.x = static_cast<int>(x) - 20;
            s.y = 80;
            s.width = s.height = 40;
            s.path = {x - 20, 80, x + 20, 80, x + 20, 120, x - 20, 120};
            s.index = k;
            // Called after path is filled, since the points are derived from it.
            s.ExtractPoints();
            level->shapes.push_back(s);
        }
        return level;
    }

    // Starts `level` as the sequencer does: its record, then the "OnLevelLoaded" game event.
    void Start(std::shared_ptr<Level> level, int visualLevel = 2) {
        // Both level numbers get the same value, and they and the level data are set before the
        // event, whose handler may read them at once.
        loader->VisualLevel = loader->InternalLevel = visualLevel;
        loader->currentLevelData = std::move(level);
        GameEvents::Of(world_.engine()).Send("OnLevelLoaded");
    }
    // A find of zone `k` as the hit test reports it.
    void Find(int k) {
        // Keeps the order of a real find: the zone is written, the shape is marked as found, and
        // only then does the event go out. A level must have been started and k must be below its
        // number of shapes, as the index is not checked.
        controller->WriteZone(k);
        controller->levelData->shapes[static_cast<std::size_t>(k)].hasFinded = true;
        GameEvents::Of(world_.engine()).Send("OnFindClick");
    }
    void Send(const char* name) { GameEvents::Of(world_.engine()).Send(name); }
    std::string TimeLabel() const { return controller->timeText->GetText(); }
    Popup* OpenNamed(const char* templateName) {
        // Several popups can come from one template, so the name alone is not enough: the first
        // visible one is returned, or null when none is open.
        for (auto* p : world_.engine().FindAllOfType<Popup>(true))
            if (p->TemplateName() == templateName && p->IsVisible()) return p;
        return nullptr;
    }
    Currency& Wallet() { return *Currency::Instance(); }
    std::vector<std::string> Attribution() const { return recorder_->Texts("attribution", "trackEvent"); }

    // Holds only the overrides. An empty table leaves each switch at the default its caller
    // passes, and numbers works the same way for integers.
    std::map<std::string, bool> switches;
    std::map<std::string, int> numbers;
    // Handed by address to the marks and tutorial fakes; the marks fake appends its calls here in
    // order.
    Trace trace;
    LevelLoader* loader = nullptr;
    FakeMarks* marks = nullptr;
    FakeTutorial* tutorial = nullptr;
    RewardedAd* rewarded = nullptr;
    LevelController* controller = nullptr;
    Button* hint = nullptr;
};

}  // namespace Corvel::Testing
