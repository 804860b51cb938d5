// The first level's tutorial steps on the level view, drawn through the whole front end, checked
// by what their pixels mean and played with the window's mouse.
#include "apps/game/UiArt.h"
#include "apps/game/testing/LevelViewScreen.h"
#include "game/level/LevelTuning.h"
#include "game/level/TutorialLogic.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace {

using namespace Corvel;
using namespace Corvel::TestScene;

const Rgba kRing{255, 214, 64}, kDimBlue{19, 33, 92}, kBlue{40, 70, 200}, kCaption{26, 33, 56};

class TutorialViewTest : public LevelViewScreen {
protected:
    void SetUp() override {
        LevelTuning::SetSource([](std::string_view, bool d) { return d; });
        // The window's own tutorial stays away at the level's start: this scene drives its own.
        world.prefs().SetInt(TutorialLogic::TUTORIAL_KEY, 1);
        Open("TutorialView");
        auto& e = world.engine();
        GameObject& pictureView = PictureView();
        // This scene's own hint button stands where the view's would: the view's is put away.
        view.hintButton->gameObject().SetActive(false);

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
        tutorialObject.SetActive(true);
        Frames(2);
        world.prefs().SetInt(TutorialLogic::TUTORIAL_KEY, 0);
    }
    void TearDown() override { LevelTuning::SetSource(nullptr); }

    // The centre of an element on the window (y down).
    static Vector2 WindowCentre(GameObject& o) {
        const ScreenRect r = o.GetComponent<RectTransform>()->GetScreenRect();
        return {(r.xMin + r.xMax) / 2, kHeight - (r.yMin + r.yMax) / 2};
    }
    double RingAt(const RgbaImage& image, Vector2 centre) {
        // The ring's band: 150 units across, its band 15 units, about 42 pixels out from the centre.
        const int x = static_cast<int>(std::lround(centre.x)), y = static_cast<int>(std::lround(centre.y));
        return ShareNear(image, x - 3, y - 43, 6, 4, kRing, 40);
    }

    TutorialLogic* tutorial = nullptr;
    Button* hintBt = nullptr;
};

TEST_F(TutorialViewTest, TheTapPointerRingsTheDifferenceOnBothPicturesAndItsRingFindsIt) {
    // Zone 0's centre, file point (200, 150): 200 left of and 100 above picture 1's centre, which
    // sits half the spacing above the view's centre.
    tutorial->SpawnTapStep(0, {-200, 100 + LevelView::PICTURE_SPACING / 2});
    Frames(2);
    const auto image = Shot("tap");
    GameObject* pointer = PictureView().Find("TutorialTap");
    ASSERT_NE(pointer, nullptr);
    const Vector2 ring1 = WindowCentre(*pointer->Find("Picture1"));
    const Vector2 ring2 = WindowCentre(*pointer->Find("Picture2"));
    EXPECT_NEAR(ring1.x, kCentreX - Px(200), 1);
    EXPECT_NEAR(ring1.y, kPictureY[0] - Px(100), 1);
    EXPECT_NEAR(ring2.y, kPictureY[1] - Px(100), 1);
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
    GameObject* prompt = PictureView().Find("TutorialHint");
    ASSERT_NE(prompt, nullptr);
    const Vector2 hintRing = WindowCentre(*prompt->Find("Hint"));
    EXPECT_NEAR(hintRing.x, kCentreX + Px(350), 1);
    EXPECT_GT(RingAt(hint, hintRing), 0.8);
    // The caption panel at the view's centre.
    EXPECT_GT(ShareNear(hint, 150, 470, 240, 10, kCaption, 25), 0.8);
    Click(hintRing);
    // The level's tutorial hint: the next zone, not counted.
    EXPECT_TRUE(view.session->levelData->shapes[1].hinted);
    EXPECT_EQ(view.session->hintsUsed, 0);
    EXPECT_FALSE(tutorial->InTutorial());
    EXPECT_EQ(world.prefs().GetInt(TutorialLogic::TUTORIAL_KEY, 0), 1);
    Frames(2);
    const auto done = Shot("done");
    EXPECT_GT(ShareNear(done, 380, 420, 30, 30, kBlue, 12), 0.9) << "no cover any more";
}

}  // namespace
