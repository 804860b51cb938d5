// The marks and the hint's flight on the level view, drawn through the whole front end and checked
// by what their pixels mean.
#include "apps/game/UiArt.h"
#include "apps/game/testing/LevelViewScreen.h"
#include "game/level/MarksController.h"
#include "platform/ui/Image.h"

namespace {

using namespace Corvel;
using namespace Corvel::TestScene;

constexpr Color kOutline{0.55f, 1, 0.2f, 1}, kFlight{1, 0.45f, 0.9f, 1}, kSparkle{1, 1, 0.8f, 1};
const Rgba kOutlinePx{140, 255, 51}, kFlightPx{255, 115, 230}, kSparklePx{255, 255, 204}, kBlue{40, 70, 200};

// The sample level's zones are 50-unit squares; zone k's centre from the picture's centre (y up).
Vector2 ZoneCentre(int k) {
    const float x = k == 0 ? SampleLevel::DIFFERENCE_X : 100.0f + 150.0f * static_cast<float>(k);
    const float y = k == 0 ? SampleLevel::DIFFERENCE_Y : 420;
    return {x - 400, 250 - y};
}

class MarksViewTest : public LevelViewScreen {
protected:
    void SetUp() override {
        world.prefs().SetInt("tutorial", 1);  // the window's own tutorial stays away
        Open("MarksView");
        auto& e = world.engine();
        // The marks' holders over each picture in the world (picture units, ten to a world unit),
        // the hint button at the lower right of the canvas.
        GameObject& pictureView = PictureView();
        GameObject& canvas = *pictureView.Parent();
        auto& button = Element("HintButton", &canvas, {400, -820}, {140, 140});
        auto& buttonImage = button.AddComponent<Image>();
        buttonImage.sprite = UiArt::RoundedPanel(64, 32);
        buttonImage.color = {0.98f, 0.76f, 0.22f, 1};

        auto& marksObject = e.CreateObject("MarksController");
        marksObject.SetActive(false);
        marks = &marksObject.AddComponent<MarksController>();
        for (int i = 0; i < 2; ++i) {
            auto& holder = e.CreateObject(i == 0 ? "Marks1" : "Marks2");
            holder.transform().localPosition = {LevelView::PICTURE_GAP * static_cast<float>(i), 0, 0};
            holder.transform().localScale = {0.1f, 0.1f, 1};
            (i == 0 ? marks->pic1 : marks->pic2) = &holder;
        }
        marks->raw1 = &view.pictures[0]->gameObject();
        marks->raw2 = &view.pictures[1]->gameObject();
        marks->rootView = &pictureView;
        marks->buttonPos = &button;
        marks->markTemplate = UiArt::MarkOutline(kOutline, 6, kSparkle);
        marks->particle = UiArt::HintParticle(kFlight);
        marksObject.SetActive(true);
        marks->OnLevelLoaded();
        Frames(2);
    }

    // Share of outline colour along the top edge of zone k's square on picture p.
    double TopEdge(const RgbaImage& image, int k, int p) {
        const Vector2 c = ZoneCentre(k);
        const int y = kPictureY[p] - Px(c.y + 25);
        return ShareNear(image, kCentreX + Px(c.x - 20), y - 2, Px(40), 5, kOutlinePx, 60);
    }

    MarksController* marks = nullptr;
};

TEST_F(MarksViewTest, FoundZonesShowTheirOutlinesOnBothPicturesAndTheOthersStayHidden) {
    EXPECT_EQ(marks->marks.size(), 10u);
    const auto before = Shot("none");
    for (int p = 0; p < 2; ++p)
        for (int k = 0; k < 5; ++k) EXPECT_LT(TopEdge(before, k, p), 0.02) << k << " on " << p;

    marks->ShowMark(0);
    marks->ShowMark(3);
    Frames(2);
    const auto image = Shot("two-found");
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        for (int k : {0, 3}) EXPECT_GT(TopEdge(image, k, p), 0.5) << k;
        for (int k : {1, 2, 4}) EXPECT_LT(TopEdge(image, k, p), 0.02) << k;
        // The outline is a frame: the zone's inside still shows the picture.
        const Vector2 c = ZoneCentre(3);
        EXPECT_GT(ShareNear(image, kCentreX + Px(c.x) - 5, kPictureY[p] - Px(c.y) - 5, 10, 10, kBlue), 0.95);
        // Its four sides: the left and right edges too, and the bottom.
        const int left = kCentreX + Px(c.x - 25), right = kCentreX + Px(c.x + 25);
        const int top = kPictureY[p] - Px(c.y + 20), bottom = kPictureY[p] - Px(c.y - 25);
        EXPECT_GT(ShareNear(image, left - 2, top, 5, Px(40), kOutlinePx, 60), 0.5);
        EXPECT_GT(ShareNear(image, right - 2, top, 5, Px(40), kOutlinePx, 60), 0.5);
        EXPECT_GT(ShareNear(image, kCentreX + Px(c.x - 20), bottom - 2, Px(40), 5, kOutlinePx, 60), 0.5);
    }
}

TEST_F(MarksViewTest, TheHintFliesFromTheButtonOnABowedPathToTheZoneOnBothPictures) {
    marks->ShowHint(2);
    GameObject& pictureView = *marks->rootView;
    std::vector<GameObject*> flights;
    for (auto* c : pictureView.Children())
        if (c->Name() == "HintParticle") flights.push_back(c);
    ASSERT_EQ(flights.size(), 4u);  // flying, destination; for each picture
    const Vector3 start = flights[0]->WorldPosition();
    const Vector3 end1 = flights[1]->WorldPosition();
    Frames(12);
    const auto image = Shot("hint-flight");

    for (int f : {0, 2}) {
        SCOPED_TRACE(f);
        // Drawn where the model has it (screen y up, window y down).
        const Vector3 at = flights[static_cast<std::size_t>(f)]->WorldPosition();
        const int x = static_cast<int>(std::lround(at.x)), y = kHeight - static_cast<int>(std::lround(at.y));
        EXPECT_GT(ShareNear(image, x - 5, y - 5, 10, 10, kFlightPx, 50), 0.8) << x << "," << y;
        const Vector3 end = flights[static_cast<std::size_t>(f + 1)]->WorldPosition();
        // On its way, and bowed to the left of the straight line from the button.
        EXPECT_LT(at.y, end.y - 20);
        EXPECT_GT(at.y, start.y + 20);
        const float straightX = start.x + (end.x - start.x) * (at.y - start.y) / (end.y - start.y);
        EXPECT_LT(at.x, straightX - 20);
    }
    // The destination sits on zone 2's leftmost point (its first, the upper-left corner) on picture 1.
    const Vector2 c = ZoneCentre(2);
    EXPECT_NEAR(end1.x, kCentreX + Px(c.x - 25), 1);
    EXPECT_NEAR(kHeight - end1.y, kPictureY[0] - Px(c.y + 25), 1);
    // Nothing shows the outline yet.
    for (int p = 0; p < 2; ++p) EXPECT_LT(TopEdge(image, 2, p), 0.02);

    ASSERT_TRUE(world.RunUntil([&] {
        front->Step(1.0 / 60);
        return marks->marks[4]->IsHintActivated() && marks->marks[5]->IsHintActivated();
    }, 5.0));
    Frames(20);
    const auto arrived = Shot("hint-arrived");
    // The sparkle runs along the outline while the outline itself stays hidden.
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        const Vector3 sparkle = marks->marks[static_cast<std::size_t>(4 + p)]->child->transform().localPosition;
        const int x = kCentreX + Px(sparkle.x), y = kPictureY[p] - Px(sparkle.y);
        EXPECT_GT(ShareNear(arrived, x - 12, y - 12, 24, 24, kSparklePx, 50), 0.05) << x << "," << y;
        EXPECT_LT(ShareNear(image, x - 12, y - 12, 24, 24, kSparklePx, 50), 0.01);
        EXPECT_FALSE(marks->marks[static_cast<std::size_t>(4 + p)]->IsClicked());
    }
}

}  // namespace
