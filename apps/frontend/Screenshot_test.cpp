// Frames of test scenes drawn through the whole front end (SDL's dummy video driver, the software
// renderer) and checked by what the pixels mean.
#include "apps/frontend/FrontEnd.h"
#include "apps/frontend/TestScene.h"

#include "platform/engine/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LineRenderer.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextMeasurer.h"

#include <gtest/gtest.h>


namespace {

using namespace Corvel;
using namespace Corvel::TestScene;

constexpr int kWidth = 640, kHeight = 360;
const Rgba kBackground{20, 23, 31};

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineLog::SetEcho(false);
        std::string error;
        front = OpenHeadless(world.engine(), kWidth, kHeight, error);
        ASSERT_NE(front, nullptr) << error;
        root = &world.engine().CreateObject("Canvas");
        auto& canvas = root->AddComponent<Canvas>();
        canvas.scaleMode = CanvasScaleMode::ConstantPixelSize;
    }

    // Window pixel of a canvas point (the canvas's centre is the window's).
    static int Wx(float x) { return static_cast<int>(kWidth / 2 + x); }
    static int Wy(float y) { return static_cast<int>(kHeight / 2 - y); }

    RgbaImage Frame() {
        world.RunFrame();
        front->Draw();
        auto image = front->Capture();
        KeepForViewing(image, ::testing::UnitTest::GetInstance()->current_test_info()->name());
        return image;
    }

    World world;
    std::unique_ptr<FrontEnd> front;
    GameObject* root = nullptr;
};

TEST_F(ScreenshotTest, SlicedPanelKeepsItsFrameAndStretchesItsCentre) {
    auto& panel = ColouredImage("Panel", root, {0, 0}, {300, 150}, {1, 1, 1, 1});
    panel.sprite = FramedSprite(32, 8, {0.1f, 0.2f, 0.8f, 1}, {0.9f, 0.9f, 0.6f, 1});
    panel.type = ImageType::Sliced;
    const auto image = Frame();
    const Rgba frame{26, 51, 204}, fill{230, 230, 153};
    // Left edge x = 170, top y = 105: the frame stays 8 pixels wide however far it is stretched.
    EXPECT_GT(ShareNear(image, 171, 110, 6, 140, frame), 0.95);      // left side
    EXPECT_GT(ShareNear(image, 180, 106, 280, 6, frame), 0.95);      // top side
    EXPECT_GT(ShareNear(image, 464, 110, 5, 140, frame), 0.95);      // right side
    EXPECT_GT(ShareNear(image, 180, 115, 280, 130, fill), 0.98);     // the centre
    EXPECT_GT(ShareNear(image, 150, 100, 15, 150, kBackground), 0.98);  // nothing outside
}

TEST_F(ScreenshotTest, RotatedImageTurnsAboutItsPivot) {
    auto& bar = ColouredImage("Bar", root, {-150, 0}, {120, 20}, {0.9f, 0.1f, 0.1f, 1});
    bar.gameObject().transform().localEulerAngles.z = 90;
    // A child turns with its parent: 40 units along the bar's length is 40 units up.
    auto& tip = ColouredImage("Tip", &bar.gameObject(), {40, 0}, {10, 10}, {0.1f, 0.9f, 0.1f, 1});
    (void)tip;
    const auto image = Frame();
    const Rgba red{230, 26, 26}, green{26, 230, 26};
    EXPECT_GT(ShareNear(image, Wx(-155), Wy(55), 10, 10, red), 0.95);     // above the pivot
    EXPECT_GT(ShareNear(image, Wx(-155), Wy(-45), 10, 10, red), 0.95);    // below it
    EXPECT_GT(ShareNear(image, Wx(-205), Wy(5), 10, 10, kBackground), 0.95);  // not sideways
    EXPECT_GT(ShareNear(image, Wx(-153), Wy(43), 6, 6, green), 0.95);
}

TEST_F(ScreenshotTest, LineRunsThroughItsPoints) {
    auto& holder = Element("Outline", root, {100, 0}, {10, 10});
    auto& line = holder.AddComponent<LineRenderer>();
    line.SetPositions({{0, 0}, {100, 0}, {100, 100}});
    line.startWidth = line.endWidth = 6;
    line.startColor = line.endColor = {0.2f, 1, 0.3f, 1};
    const auto image = Frame();
    const Rgba green{51, 255, 77};
    EXPECT_GT(ShareNear(image, Wx(140), Wy(2), 20, 4, green), 0.95);    // first segment
    EXPECT_GT(ShareNear(image, Wx(198), Wy(60), 4, 20, green), 0.95);   // second segment
    EXPECT_GT(ShareNear(image, Wx(140), Wy(60), 20, 20, kBackground), 0.98);  // inside the corner
}

TEST_F(ScreenshotTest, CyrillicTextIsDrawnInsideItsRectangle) {
    auto& label = Element("Label", root, {0, 100}, {400, 60}).AddComponent<Text>("Привет, мир");
    label.fontSize = 40;
    label.color = {1, 1, 1, 1};
    label.alignment = TextAnchor::MiddleCenter;
    const float width = TextMeasurer::Current().Width("Привет, мир", "DejaVuSans", 40);
    ASSERT_GT(width, 150);  // the real font's measure, not the stand-in's
    const auto image = Frame();
    const Rgba white{255, 255, 255};
    const int left = Wx(-width / 2), right = Wx(width / 2);
    // Ink across the measured width, centred, in the rectangle's band.
    const double inkLeftHalf = ShareNear(image, left, Wy(130), (right - left) / 2, 60, white, 60);
    const double inkRightHalf = ShareNear(image, left + (right - left) / 2, Wy(130), (right - left) / 2, 60, white, 60);
    EXPECT_GT(inkLeftHalf, 0.08);
    EXPECT_GT(inkRightHalf, 0.05);
    EXPECT_GT(ShareNear(image, left - 30, Wy(130), 25, 60, kBackground), 0.99);
    EXPECT_GT(ShareNear(image, right + 5, Wy(130), 25, 60, kBackground), 0.99);
    EXPECT_GT(ShareNear(image, Wx(-200), Wy(60), 400, 30, kBackground), 0.99);  // below the band
}

TEST_F(ScreenshotTest, PopupFadesInOverTheScreen) {
    ColouredImage("Backdrop", root, {0, 0}, {640, 360}, {0, 0, 0, 1});
    auto& popupObject = Element("Popup", root, {0, 0}, {200, 100});
    auto& popup = popupObject.AddComponent<Popup>();
    popupObject.AddComponent<Image>().color = {1, 1, 1, 1};
    popupObject.SetActive(false);
    popup.showDuration = 0.5;
    world.SetFrameStep(Seconds(0.125));
    popup.Show();

    auto grey = [](const RgbaImage& image) { return PixelAt(image, Wx(0), Wy(0)).r; };
    const auto early = Frame();
    const auto half = (world.RunFrame(), Frame());
    world.Advance(0.5);
    const auto shown = Frame();
    EXPECT_GT(grey(early), 10);
    EXPECT_LT(grey(early), 128);
    EXPECT_GT(grey(half), grey(early));
    EXPECT_LT(grey(half), 230);
    EXPECT_GT(ShareNear(shown, Wx(-95), Wy(45), 190, 90, {255, 255, 255}, 5), 0.99);
    EXPECT_GT(ShareNear(shown, Wx(-140), Wy(45), 30, 90, {0, 0, 0}, 5), 0.99);  // beside it
}

}  // namespace
