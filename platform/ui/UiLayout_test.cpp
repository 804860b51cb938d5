/*
 * Checks the canvas scale formula by itself, then a whole layout pass on a small hierarchy. The
 * second test works in canvas units and expects pixels, so at scale 2 each inset and size appears
 * doubled. It then shrinks the screen and applies the layout again to show that a pass can be
 * repeated.
 */
#include "platform/ui/UiLayout.h"

#include "platform/engine/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiScreen.h"

#include <gtest/gtest.h>

namespace {

using namespace Corvel;

class UiLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { EngineLog::SetEcho(false); }
    World world;
};

TEST_F(UiLayoutTest, CanvasScaleFollowsItsModeAndTheScreen) {
    // With match 0.5 the ratios are 2160/1080 = 2 and 960/1920 = 0.5. Their logarithms cancel out,
    // which gives scale 1, where a plain average would give 1.25.
    struct Case {
        CanvasScaleMode mode;
        float match;
        Vector2 screen;
        float expected;
    } cases[] = {
        {CanvasScaleMode::ScaleWithScreenSize, 0, {540, 960}, 0.5f},   // width fitted
        {CanvasScaleMode::ScaleWithScreenSize, 1, {540, 480}, 0.25f},  // height fitted
        {CanvasScaleMode::ScaleWithScreenSize, 0.5f, {2160, 960}, 1},  // log blend of 2 and 0.5
        {CanvasScaleMode::ConstantPixelSize, 0, {300, 300}, 2},        // scaleFactor
    };
    for (const auto& c : cases) {
        // This canvas belongs to no object, since the scale comes from its own fields and the
        // screen passed in.
        Canvas canvas;
        canvas.referenceWidth = 1080;
        canvas.referenceHeight = 1920;
        canvas.scaleMode = c.mode;
        canvas.matchWidthOrHeight = c.match;
        canvas.scaleFactor = 2;
        EXPECT_NEAR(canvas.ScaleFor(c.screen), c.expected, 1e-5) << c.screen.x << "x" << c.screen.y;
    }
}

TEST_F(UiLayoutTest, RootCanvasCoversTheScreenAndAnchorsPlaceChildren) {
    UiScreen::Of(world.engine()).SetSize({800, 600});
    auto& root = world.engine().CreateObject("Canvas");
    auto& canvas = root.AddComponent<Canvas>();
    // 800/400 and 600/300 are both 2, so the scale is 2 whichever side is matched.
    canvas.referenceWidth = 400;
    canvas.referenceHeight = 300;

    // A bar stretched along the top, 50 units tall with 10-unit side insets.
    auto& bar = GameObject::Create("Bar", &root);
    auto& barRect = bar.AddComponent<RectTransform>();
    barRect.useAnchors = true;
    // Both anchors have y = 1, which pins the bar to the top edge, and a pivot y of 1 makes its 50
    // units hang down from there.
    barRect.anchorMin = {0, 1};
    barRect.anchorMax = {1, 1};
    barRect.pivot = {0.5f, 1};
    barRect.size = {0, 50};
    barRect.left = barRect.right = 10;
    // A fixed 20 x 20 button at the bar's right end, 5 units in.
    auto& button = GameObject::Create("Close", &bar);
    auto& buttonRect = button.AddComponent<RectTransform>();
    // The centre lies 15 units left of the bar's right end; half the width of 20 takes up 10,
    // which leaves the gap of 5.
    buttonRect.AnchorAt({1, 0.5f}, {-15, 0}, {20, 20});
    // A child without anchors keeps what the game gave it.
    auto& free = GameObject::Create("Free", &root);
    auto& freeRect = free.AddComponent<RectTransform>();
    free.transform().localPosition = {7, 8, 0};
    freeRect.size = {1, 2};

    UiLayout::Apply(world.engine());

    // The test gave the root no RectTransform, so Apply must have added it.
    auto* canvasRect = root.GetComponent<RectTransform>();
    ASSERT_NE(canvasRect, nullptr);
    const ScreenRect screen = canvasRect->GetScreenRect();
    EXPECT_FLOAT_EQ(screen.xMin, 0);
    EXPECT_FLOAT_EQ(screen.yMax, 600);
    EXPECT_FLOAT_EQ(canvasRect->size.x, 400);  // scale 2

    const ScreenRect barOnScreen = barRect.GetScreenRect();
    // The inset of 10 units is 20 pixels at scale 2.
    EXPECT_FLOAT_EQ(barOnScreen.xMin, 20);
    EXPECT_FLOAT_EQ(barOnScreen.xMax, 780);
    EXPECT_FLOAT_EQ(barOnScreen.yMax, 600);
    // 50 units are 100 pixels below the top at 600.
    EXPECT_FLOAT_EQ(barOnScreen.yMin, 500);

    const ScreenRect closeOnScreen = buttonRect.GetScreenRect();
    EXPECT_FLOAT_EQ(closeOnScreen.xMax, 780 - 10);
    EXPECT_FLOAT_EQ(closeOnScreen.xMin, 780 - 50);
    EXPECT_FLOAT_EQ((closeOnScreen.yMin + closeOnScreen.yMax) / 2, 550);

    EXPECT_EQ(free.transform().localPosition, (Vector3{7, 8, 0}));
    EXPECT_EQ(freeRect.size, (Vector2{1, 2}));

    // A resized screen moves the stretched bar with it.
    UiScreen::Of(world.engine()).SetSize({400, 300});
    UiLayout::Apply(world.engine());
    // The scale is now 1, so the right edge is 400 - 10.
    EXPECT_FLOAT_EQ(barRect.GetScreenRect().xMax, 390);
    EXPECT_FLOAT_EQ(barRect.GetScreenRect().yMax, 300);
}

}  // namespace
