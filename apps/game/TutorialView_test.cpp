// The first level's tutorial steps on the level view, drawn through the whole front end, checked
// by what their pixels mean and played with the window's mouse.
#include "apps/frontend/TestScene.h"
#include "apps/game/LevelView.h"
#include "apps/game/UiArt.h"
#include "apps/game/testing/SampleLevel.h"
#include "game/level/LevelTuning.h"
#include "game/level/TutorialLogic.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Corvel;
using namespace Corvel::TestScene;

// 540 x 960 pixels: the canvas at half scale; the picture view's units are 0.6 pixels.
constexpr int kWidth = 540, kHeight = 960;
const Rgba kRing{255, 214, 64}, kDimBlue{19, 33, 92}, kBlue{40, 70, 200}, kCaption{26, 33, 56};

// The centre of an element on the window (y down).
Vector2 WindowCentre(GameObject& o) {
    const ScreenRect r = o.GetComponent<RectTransform>()->GetScreenRect();
    return {(r.xMin + r.xMax) / 2, kHeight - (r.yMin + r.yMax) / 2};
}

class TutorialViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineLog::SetEcho(false);
        LevelTuning::SetSource([](std::string_view, bool d) { return d; });
        std::string error;
        front = OpenHeadless(world.engine(), kWidth, kHeight, error);
        ASSERT_NE(front, nullptr) << error;
        auto& e = world.engine();
        view = LevelView::Build(e, SampleLevel::Make());
        GameObject& pictureView = *view.pictures[0]->gameObject().Parent();

        // The hint button at the lower right; in the picture view's units, (350, -650) from its centre.
        const Vector2 hintAt{350, -650};
        auto& hint = Element("HintButton", &pictureView, hintAt, {110, 110});
        hint.AddComponent<Image>().sprite = UiArt::RoundedPanel(64, 32);
        hintBt = &hint.AddComponent<Button>();

        auto& tutorialObject = e.CreateObject("Tutorial");
        tutorialObject.SetActive(false);
        tutorial = &tutorialObject.AddComponent<TutorialLogic>();
        tutorial->tutorTapTemplate = UiArt::TutorialTapPointer({0, -LevelView::PICTURE_SPACING});
        tutorial->tutorZoomTemplate = UiArt::TutorialZoomPrompt();
        tutorial->tutorHintTemplate = UiArt::TutorialHintPrompt("TutorialHint", hintAt, true);
        tutorial->tutorHintTemplateV2 = UiArt::TutorialHintPrompt("TutorialHintV2", hintAt, false);
        tutorial->parentCanvas = &pictureView;
        tutorial->hintBt = hintBt;
        tutorial->shapePoints = {{0, 0}, {-200, 100}};
        tutorial->onHintClick = [this](bool t) { hintClicks += t ? 1 : 100; };
        tutorialObject.SetActive(true);
        Frames(2);
    }
    void TearDown() override { LevelTuning::SetSource(nullptr); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) front->Step(1.0 / 60);
    }
    void Click(Vector2 at) {
        front->Input().MouseMove(at);
        front->Input().MouseDown(at);
        Frames(1);
        front->Input().MouseUp(at);
        Frames(2);
    }
    RgbaImage Shot(const char* name) {
        auto image = front->Capture();
        KeepForViewing(image, std::string("TutorialView-") + name);
        return image;
    }
    double RingAt(const RgbaImage& image, Vector2 centre) {
        // The ring's band: 150 units across, its band 15 units, about 42 pixels out from the centre.
        const int x = static_cast<int>(std::lround(centre.x)), y = static_cast<int>(std::lround(centre.y));
        return ShareNear(image, x - 3, y - 43, 6, 4, kRing, 40);
    }

    World world;
    std::unique_ptr<FrontEnd> front;
    LevelView view;
    TutorialLogic* tutorial = nullptr;
    Button* hintBt = nullptr;
    int hintClicks = 0;
};

TEST_F(TutorialViewTest, TheTapPointerRingsTheDifferenceOnBothPicturesAndItsRingFindsIt) {
    // Zone 0's centre, file point (200, 150): 200 left of and 100 above picture 1's centre, which
    // sits half the spacing above the view's centre.
    tutorial->SpawnTapStep(0, {-200, 100 + LevelView::PICTURE_SPACING / 2});
    Frames(2);
    const auto image = Shot("tap");
    GameObject* pointer = view.pictures[0]->gameObject().Parent()->Find("TutorialTap");
    ASSERT_NE(pointer, nullptr);
    const Vector2 ring1 = WindowCentre(*pointer->Find("Picture1"));
    const Vector2 ring2 = WindowCentre(*pointer->Find("Picture2"));
    EXPECT_NEAR(ring1.x, 270 - 120, 1);
    EXPECT_NEAR(ring1.y, 330 - 60, 1);
    EXPECT_NEAR(ring2.y, 660 - 60, 1);
    EXPECT_GT(RingAt(image, ring1), 0.8);
    EXPECT_GT(RingAt(image, ring2), 0.8);
    // The cover dims the pictures; inside the ring the picture shows dimmed too.
    EXPECT_GT(ShareNear(image, 380, 420, 30, 30, kDimBlue, 12), 0.9);
    EXPECT_LT(ShareNear(image, 380, 420, 30, 30, kBlue, 12), 0.05);

    // A click elsewhere lands on the cover; the ring on picture 2 finds the difference.
    Click({380, 420});
    EXPECT_TRUE(tutorial->InTap());
    Click(ring2);
    EXPECT_FALSE(tutorial->InTap());
    EXPECT_TRUE(view.checker->levelData->shapes[0].hasFinded);
    EXPECT_TRUE(tutorial->InTutorial());

    Frames(2);
    const auto hint = Shot("hint");
    GameObject* prompt = view.pictures[0]->gameObject().Parent()->Find("TutorialHint");
    ASSERT_NE(prompt, nullptr);
    const Vector2 hintRing = WindowCentre(*prompt->Find("Hint"));
    EXPECT_NEAR(hintRing.x, 270 + 0.6 * 350, 1);
    EXPECT_GT(RingAt(hint, hintRing), 0.8);
    // The caption panel at the view's centre.
    EXPECT_GT(ShareNear(hint, 150, 470, 240, 10, kCaption, 25), 0.8);
    Click(hintRing);
    EXPECT_EQ(hintClicks, 1);
    EXPECT_FALSE(tutorial->InTutorial());
    EXPECT_EQ(world.prefs().GetInt(TutorialLogic::TUTORIAL_KEY, 0), 1);
    Frames(2);
    const auto done = Shot("done");
    EXPECT_GT(ShareNear(done, 380, 420, 30, 30, kBlue, 12), 0.9) << "no cover any more";
}

}  // namespace
