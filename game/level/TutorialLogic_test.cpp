#include "game/level/TutorialLogic.h"

#include "game/level/LevelTuning.h"
#include "game/level/testing/FakeNeighbours.h"
#include "game/services/testing/AnalyticsTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/GameEvents.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>

using namespace Corvel;

namespace {

// A 100-unit square whose upper-left file corner is (x, y). Square(500, 300) covers x 500 to 600
// and, after the flip, y 100 to 200 in picture space.
Shape Square(float x, float y) {
    Shape s;
    s.path = {x, y, x + 100, y, x + 100, y + 100, x, y + 100};  // file coordinates
    s.ExtractPoints();
    return s;
}

// Adds a child that carries a button. An inactive one is left out by the tutorial's button search,
// which is how tests build a template that is short of buttons.
GameObject& WithButton(GameObject& parent, const char* name, bool active = true) {
    auto& o = GameObject::Create(name, &parent);
    o.AddComponent<RectTransform>();
    o.AddComponent<Button>();
    o.SetActive(active);
    return o;
}

// The play screen around the tutorial: the hit test with a two-zone level and its two pictures,
// recording stand-ins for the controller and the marks, the hint button, and step templates
// made of plain objects and buttons. The tap pointer's first button is inactive, so its active
// buttons are "Picture1" and "Picture2".
class TutorialTest : public Testing::AnalyticsTest {
protected:
    void SetUp() override {
        EngineLog::SetEcho(false);
        // Looks the key up at each read, so a test may fill switches_ after SetUp; a key that is
        // absent gives the caller's default.
        LevelTuning::SetSource([this](std::string_view key, bool d) {
            auto it = switches_.find(std::string(key));
            return it == switches_.end() ? d : it->second;
        });
        MakeStartedCore();
        auto& e = world_.engine();
        scene_ = &e.CreateObject("Scene");
        // The scene stays inactive while it is put together, so the fields below are set before
        // activation, as TutorialLogic requires.
        scene_->SetActive(false);
        controller_ = &e.CreateObject("LevelController", scene_).AddComponent<FakeLevelController>(&trace_);
        e.CreateObject("Marks", scene_).AddComponent<FakeMarks>(&trace_);
        auto& loader = e.CreateObject("LevelLoader", scene_).AddComponent<FakeLevelLoader>();
        loader.current = std::make_shared<Level>();
        loader.current->shapes = {Square(100, 100), Square(500, 300)};
        // Square leaves index at 0, so the second zone needs its own number here.
        for (int i = 0; i < 2; ++i) loader.current->shapes[static_cast<std::size_t>(i)].index = i;

        canvas_ = &e.CreateObject("Canvas", scene_);
        canvas_->AddComponent<RectTransform>();
        for (int i = 0; i < 2; ++i) {
            auto& picture = GameObject::Create(i == 0 ? "Picture1" : "Picture2", canvas_);
            pictures_[static_cast<std::size_t>(i)] = &picture.AddComponent<RectTransform>();
        }
        hintBt_ = WithButton(*canvas_, "HintButton").GetComponent<Button>();

        auto& checkerObject = e.CreateObject("DifferenceChecker", scene_);
        checker_ = &checkerObject.AddComponent<DifferenceChecker>();
        checker_->tutorialTarget = {pictures_[0], pictures_[1]};
        // The name "Found" is what the tests search for under a picture to see where the effect
        // was placed.
        checker_->correctTemplate = ObjectTemplate("Found", [](GameObject& o) { o.AddComponent<RectTransform>(); });

        auto& tutorialObject = e.CreateObject("Tutorial", scene_);
        tutorial_ = &tutorialObject.AddComponent<TutorialLogic>();
        tutorial_->tutorTapTemplate = ObjectTemplate("TapPointer", [](GameObject& o) {
            o.AddComponent<RectTransform>();
            WithButton(o, "Hidden", false);
            WithButton(o, "Picture1");
            WithButton(o, "Picture2");
        });
        tutorial_->tutorZoomTemplate = ObjectTemplate("ZoomPrompt", [](GameObject& o) { o.AddComponent<RectTransform>(); });
        tutorial_->tutorHintTemplate = ObjectTemplate("HintPrompt", [](GameObject& o) { WithButton(o, "Press"); });
        tutorial_->tutorHintTemplateV2 = ObjectTemplate("HintPromptV2", [](GameObject& o) { WithButton(o, "Press"); });
        tutorial_->parentCanvas = canvas_;
        tutorial_->hintBt = hintBt_;
        // Only entry 1 is used. The two entries differ, so taking the wrong one would show up in
        // the effect's position.
        tutorial_->shapePoints = {{0, 0}, {12, 34}};
        GameEvents::Of(e).Bind("OnMissClick", *scene_, [this] { trace_.push_back("OnMissClick"); });
        // Activation comes after all fields are set and before the level is announced to the
        // checker.
        scene_->SetActive(true);
        checker_->OnLevelLoaded();
        world_.RunFrame();
    }
    // The source installed in SetUp captures this fixture, so it must be removed before the
    // fixture is destroyed.
    void TearDown() override { LevelTuning::SetSource(nullptr); }

    // Null once the step's object has left the canvas, which is how the tests see that a step
    // ended.
    GameObject* Step(const char* name) const { return canvas_->Find(name); }
    // False also when the step or its button does not exist, so an ASSERT on it stops the test
    // before later checks mislead.
    bool Press(const char* step, const char* button) {
        GameObject* o = Step(step);
        GameObject* b = o ? o->Find(button) : nullptr;
        return b && b->GetComponent<Button>()->Press();
    }
    int TutorialPref() { return world_.prefs().GetInt(TutorialLogic::TUTORIAL_KEY, 0); }
    // The "type" of every "Tutorial" event sent, in order.
    std::vector<std::string> TutorialEvents() const {
        std::vector<std::string> types;
        // Captures the capital letters of the type: an event line with {type: "ZOOM" yields ZOOM.
        // Other events do not match and are skipped.
        const std::regex pattern(R"re(logEvent\("Tutorial", \{type: "([A-Z]+)")re");
        for (const auto& e : PrimaryEvents()) {
            std::smatch m;
            if (std::regex_search(e, m, pattern)) types.push_back(m[1]);
        }
        return types;
    }
    bool Traced(const std::string& line) const { return std::find(trace_.begin(), trace_.end(), line) != trace_.end(); }

    std::map<std::string, bool> switches_;
    Trace trace_;
    GameObject* scene_ = nullptr;
    GameObject* canvas_ = nullptr;
    std::array<RectTransform*, 2> pictures_{};
    Button* hintBt_ = nullptr;
    FakeLevelController* controller_ = nullptr;
    DifferenceChecker* checker_ = nullptr;
    TutorialLogic* tutorial_ = nullptr;
};

struct StepsCase {
    const char* name;
    bool pictureZoom, useHint;
    int button;  // the tap pointer's button pressed: 0 picture 1, 1 picture 2
};

// googletest picks this overload up to print the case by its name instead of as raw bytes.
void PrintTo(const StepsCase& c, std::ostream* out) { *out << c.name; }

class TutorialStepsTest : public TutorialTest, public ::testing::WithParamInterface<StepsCase> {};

TEST_P(TutorialStepsTest, RunsTheTapZoomAndHintStepsAsTheSwitchesSay) {
    const StepsCase& c = GetParam();
    switches_ = {{"picture_zoom", c.pictureZoom}, {"tutorial_usehint", c.useHint}};

    // ---- tap step: the pointer over zone 0 at the given place; its buttons find the zone.
    tutorial_->SpawnTapStep(0, {50, 60});
    GameObject* pointer = Step("TapPointer");
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(pointer->transform().localPosition, (Vector3{50, 60, 0}));
    EXPECT_TRUE(tutorial_->InTap());
    EXPECT_TRUE(tutorial_->InTutorial());
    EXPECT_FALSE(tutorial_->InZoom());
    ASSERT_TRUE(Press("TapPointer", c.button == 0 ? "Picture1" : "Picture2"));
    EXPECT_EQ(Step("TapPointer"), nullptr);
    EXPECT_FALSE(tutorial_->InTap());
    EXPECT_TRUE(Traced("ShowMark 0"));
    EXPECT_FALSE(Traced("WriteZone 0")) << "the tutorial's find writes no zone record";
    EXPECT_TRUE(checker_->levelData->shapes[0].hasFinded);
    // Looked up under the picture that matches the pressed button, so an effect on the other
    // picture fails here.
    GameObject* effect = pictures_[static_cast<std::size_t>(c.button)]->gameObject().Find("Found");
    ASSERT_NE(effect, nullptr) << "the found effect shows on the picture of the pressed button";
    // The effect stands at shapePoints[1], not at the pointer's place (50, 60).
    EXPECT_EQ(effect->transform().localPosition, (Vector3{12, 34, 0}));

    // ---- zoom step: held hint button; any tap or pinch ends it 1.5 s later, once.
    if (c.pictureZoom) {
        EXPECT_TRUE(tutorial_->InZoom());
        ASSERT_NE(Step("ZoomPrompt"), nullptr);
        EXPECT_EQ(Step("HintPrompt"), nullptr);
        // The button is held by Update, so a frame must pass before the check.
        world_.RunFrame();
        EXPECT_FALSE(hintBt_->interactable);
        tutorial_->RemoveZoom();
        world_.Advance(1.0);
        // A second call during the wait must neither restart nor repeat it. At 1.0 + 0.45 = 1.45 s
        // the prompt still shows, and at 1.55 s it is gone; a restarted wait would last until 2.5
        // s.
        tutorial_->RemoveZoom();
        world_.Advance(0.45);
        EXPECT_NE(Step("ZoomPrompt"), nullptr);
        world_.Advance(0.1);
        EXPECT_EQ(Step("ZoomPrompt"), nullptr);
        EXPECT_FALSE(tutorial_->InZoom());
    }
    world_.RunFrame();
    EXPECT_TRUE(hintBt_->interactable);

    // ---- hint step: with the switch on the tutorial ends at the prompt's button, else at once.
    const char* prompt = c.useHint ? "HintPrompt" : "HintPromptV2";
    ASSERT_NE(Step(prompt), nullptr);
    EXPECT_EQ(Step(c.useHint ? "HintPromptV2" : "HintPrompt"), nullptr);
    EXPECT_EQ(tutorial_->InTutorial(), c.useHint);
    // With the switch on, nothing is stored until the prompt is pressed; with it off, the
    // preference is already 1 while the prompt still shows.
    EXPECT_EQ(TutorialPref(), c.useHint ? 0 : 1);
    EXPECT_FALSE(Traced("OnHintClick true"));
    ASSERT_TRUE(Press(prompt, "Press"));
    EXPECT_TRUE(Traced("OnHintClick true"));
    EXPECT_EQ(Step(prompt), nullptr);
    EXPECT_FALSE(tutorial_->InTutorial());
    EXPECT_EQ(TutorialPref(), 1);
    // The three left are the two pictures and the hint button.
    EXPECT_EQ(canvas_->Children().size(), 3u) << "every step's object is gone";

    std::vector<std::string> expected{"TAP"};
    if (c.pictureZoom) expected.push_back("ZOOM");
    // The free hint prompt sends no event, so the list then ends with TAP or ZOOM.
    if (c.useHint) expected.push_back("HINT");
    EXPECT_EQ(TutorialEvents(), expected);
}

// Each of the two pointer buttons is pressed once with zoom on and once with it off, and likewise
// for the hint switch.
INSTANTIATE_TEST_SUITE_P(Switches, TutorialStepsTest,
                         ::testing::Values(StepsCase{"TapThenHint", false, true, 0},
                                           StepsCase{"TapZoomHint", true, true, 1},
                                           StepsCase{"TapThenFreeHint", false, false, 1},
                                           StepsCase{"TapZoomFreeHint", true, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Zone 0 covers x 100 to 200 and y 300 to 400 in picture space, zone 1 x 500 to 600 and y 100 to
// 200. So (700, 50) lies outside both and (550, 150) is the middle of zone 1.
TEST_F(TutorialTest, DuringTheZoomStepATapOutsideTheZonesIsNoMissAndATapOnAZoneStillFinds) {
    switches_ = {{"picture_zoom", true}};
    tutorial_->SpawnTapStep(0, {0, 0});
    ASSERT_TRUE(Press("TapPointer", "Picture1"));
    ASSERT_TRUE(tutorial_->InZoom());
    checker_->CheckClick({700, 50});  // on no zone
    EXPECT_FALSE(Traced("OnMissClick"));
    checker_->CheckClick({550, 150});  // inside zone 1 (file box from (500, 300), y flipped)
    EXPECT_TRUE(Traced("ShowMark 1"));
    // The zoom step's end was set off by the first tap and runs on real time, even at scale 0.
    world_.engine().SetTimeScale(0);
    // 1.6 s is just past the 1.5 s wait. A wait on scaled time would never finish at scale 0.
    world_.Advance(1.6);
    EXPECT_FALSE(tutorial_->InZoom());
    EXPECT_NE(Step("HintPrompt"), nullptr);
    // The same point as before now counts as a miss, so it was the zoom step that held the event
    // back.
    checker_->CheckClick({700, 50});
    EXPECT_TRUE(Traced("OnMissClick"));
}

// Calls RemoveZoom before the tutorial, during the tap step and after the hint prompt has
// appeared. No zoom prompt exists at any of these moments.
TEST_F(TutorialTest, RemoveZoomOutsideTheZoomStepDoesNothing) {
    tutorial_->RemoveZoom();
    switches_ = {{"picture_zoom", false}};
    tutorial_->SpawnTapStep(0, {0, 0});
    tutorial_->RemoveZoom();
    ASSERT_TRUE(Press("TapPointer", "Picture2"));
    tutorial_->RemoveZoom();
    // Longer than the 1.5 s wait, so an end scheduled by mistake would have run by now.
    world_.Advance(2);
    EXPECT_EQ(Step("ZoomPrompt"), nullptr);
    // Counts the children because a lookup by name returns one object and would hide a second
    // prompt.
    int prompts = 0;
    for (auto* child : canvas_->Children()) prompts += child->Name() == "HintPrompt";
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(TutorialEvents(), (std::vector<std::string>{"TAP", "HINT"}));
}

// The tap pointer has one button, the hint prompt only an inactive one, and shapePoints a single
// entry. Each shortage is logged, and the tap step still finds its zone.
TEST_F(TutorialTest, AStepTemplateShortOfButtonsOrPointsIsReportedAndTheRestStillRuns) {
    tutorial_->tutorTapTemplate = ObjectTemplate("TapPointer", [](GameObject& o) { WithButton(o, "Picture1"); });
    tutorial_->tutorHintTemplate = ObjectTemplate("HintPrompt", [](GameObject& o) { WithButton(o, "Press", false); });
    tutorial_->shapePoints = {{5, 5}};
    tutorial_->SpawnTapStep(0, {0, 0});
    EXPECT_TRUE(world_.log().Contains("[TutorialLogic] the tap pointer has 1 active buttons of 2"));
    ASSERT_TRUE(Press("TapPointer", "Picture1"));
    EXPECT_TRUE(world_.log().Contains("[TutorialLogic] shapePoints needs two entries"));
    // With entry 1 absent, the effect falls back to a default position of (0, 0), not to the lone
    // entry (5, 5).
    EXPECT_EQ(pictures_[0]->gameObject().Find("Found")->transform().localPosition, (Vector3{0, 0, 0}));
    EXPECT_TRUE(world_.log().Contains("[TutorialLogic] the hint prompt has no active button"));
    // The hint step returned before wiring a button, so nothing has ended the tutorial.
    EXPECT_TRUE(tutorial_->InTutorial()) << "the tutorial waits; the player can still play";
}

}  // namespace
