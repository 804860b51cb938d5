// The walk of the UI model into a draw list, without a window.
#include "apps/frontend/DrawListBuilder.h"

#include "apps/frontend/TestScene.h"
#include "platform/engine/Camera.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiScreen.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Corvel;
using namespace Corvel::TestScene;

// Expected numbers in these tests follow from one canvas: its origin is the centre, y points up
// and a unit is two pixels, so canvas (x, y) lands on pixel (200 + 2x, 100 - 2y). All hands out
// pointers, so a test keeps its DrawList in a named local for as long as it reads them.
class DrawListBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineLog::SetEcho(false);
        UiScreen::Of(world.engine()).SetSize({400, 200});
        root = &world.engine().CreateObject("Canvas");
        auto& canvas = root->AddComponent<Canvas>();
        canvas.scaleMode = CanvasScaleMode::ConstantPixelSize;
        canvas.scaleFactor = 2;  // 200 x 100 canvas units on 400 x 200 pixels
    }
    // The layout runs before each walk, so a test can change sizes, pivots or states and simply
    // build again. With no argument, nothing is hovered or pressed.
    DrawList Build(PointerState pointer = {}) {
        UiLayout::Apply(world.engine());
        return DrawListBuilder::Build(world.engine(), pointer);
    }
    World world;
    GameObject* root = nullptr;
};

TEST_F(DrawListBuilderTest, CanvasUnitsBecomeWindowPixelsWithYDown) {
    // 20 x 10 units whose lower-left corner is at the canvas's centre.
    auto& image = ColouredImage("Box", root, {0, 0}, {20, 10}, {1, 0, 0, 1});
    // With the pivot on its corner the box spans x 0 to 20 and y 0 to 10, hence pixels 200 to 240
    // and, as y flips, 80 to 100.
    image.Rect()->pivot = {0, 0};
    const auto list = Build();
    const auto images = list.All<ImageCommand>();
    ASSERT_EQ(images.size(), 1u);
    // Corners go round from the upper left: 0 upper-left, 1 upper-right, 2 lower-right, 3
    // lower-left. They keep these indices when the box turns, so index 3 stays the pivot corner
    // below.
    const Quad& q = images[0]->quad;
    EXPECT_EQ(q[0], (Vector2{200, 80}));   // upper-left
    EXPECT_EQ(q[2], (Vector2{240, 100}));  // lower-right

    // Turned a quarter counter-clockwise about its pivot, with a child that turns with it.
    image.gameObject().transform().localEulerAngles.z = 90;
    auto& child = ColouredImage("Child", &image.gameObject(), {20, 0}, {2, 2}, {0, 0, 1, 1});
    (void)child;
    const auto turned = Build();
    const auto boxes = turned.All<ImageCommand>();
    ASSERT_EQ(boxes.size(), 2u);
    // A turn can leave rounding errors in the floats, so the turned corners are compared with a
    // tolerance.
    auto near = [](Vector2 a, Vector2 b) { return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f; };
    EXPECT_TRUE(near(boxes[0]->quad[3], {200, 100}));  // the pivot corner stays
    EXPECT_TRUE(near(boxes[0]->quad[2], {200, 60}));   // the length now runs up the window
    // The corner at (20, 10) turns to (-10, 20), which is pixel (200 - 20, 100 - 40).
    EXPECT_TRUE(near(boxes[0]->quad[1], {180, 60}));
    // The midpoint of two opposite corners is the centre at any rotation.
    const Vector2 childCentre = (boxes[1]->quad[0] + boxes[1]->quad[2]) / 2;
    EXPECT_TRUE(near(childCentre, {200, 60}));  // 20 units along the turned x axis
}

TEST_F(DrawListBuilderTest, SlicedImageMakesNinePatchesWithTheBorderUnstretched) {
    // Centred on the canvas, the panel covers pixels 100 to 300 across and 50 to 150 down.
    auto& panel = ColouredImage("Panel", root, {0, 0}, {100, 50}, {1, 1, 1, 1});
    panel.sprite = FramedSprite(20, 5, {0, 0, 0, 1}, {1, 1, 1, 1});
    panel.type = ImageType::Sliced;
    const auto imagesList = Build();
    const auto images = imagesList.All<ImageCommand>();
    // The checks below rely on the order of the patches: index 4 is the centre and index 6 the
    // upper-left corner.
    ASSERT_EQ(images.size(), 9u);
    // The upper-left corner: 5 units (10 pixels) of the sprite's first 5 of 20 pixels.
    EXPECT_EQ(images[6]->quad[0], (Vector2{100, 50}));
    EXPECT_EQ(images[6]->quad[2], (Vector2{110, 60}));
    EXPECT_FLOAT_EQ(images[6]->uv[2].x, 0.25f);
    EXPECT_FLOAT_EQ(images[6]->uv[2].y, 0.25f);
    // The centre stretches over the rest.
    EXPECT_EQ(images[4]->quad[0], (Vector2{110, 60}));
    EXPECT_EQ(images[4]->quad[2], (Vector2{290, 140}));

    // Smaller than its border: the border shrinks to fit, no patch is inside out.
    panel.Rect()->size = {6, 6};
    const auto small = Build();
    for (const auto* patch : small.All<ImageCommand>()) {
        EXPECT_LE(patch->quad[0].x, patch->quad[2].x);
        EXPECT_LE(patch->quad[0].y, patch->quad[2].y);
    }
}

TEST_F(DrawListBuilderTest, FilledImagesShowTheirShare) {
    // The full bar covers pixels 100 to 300 by 80 to 120, so a quarter is 50 pixels of its width
    // or 10 of its height.
    auto& bar = ColouredImage("Bar", root, {0, 0}, {100, 20}, {1, 1, 1, 1});
    bar.type = ImageType::Filled;
    bar.fillAmount = 0.25f;
    struct Case {
        FillMethod method;
        int origin;
        float x0, y0, x1, y1;
    } cases[] = {
        {FillMethod::Horizontal, 0, 100, 80, 150, 120},
        {FillMethod::Horizontal, 1, 250, 80, 300, 120},
        {FillMethod::Vertical, 0, 100, 110, 300, 120},
        {FillMethod::Vertical, 1, 100, 80, 300, 90},
    };
    // Origin 0 fills from the left or the bottom and origin 1 from the right or the top. The fill
    // cuts the quad itself, so each case still gives a single image.
    for (const auto& c : cases) {
        bar.fillMethod = c.method;
        bar.fillOrigin = c.origin;
        const auto imagesList = Build();
    const auto images = imagesList.All<ImageCommand>();
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0]->quad[0], (Vector2{c.x0, c.y0})) << c.origin;
        EXPECT_EQ(images[0]->quad[2], (Vector2{c.x1, c.y1})) << c.origin;
    }

    // A radial quarter from the bottom, clockwise, covers the lower-left quarter of the square.
    bar.Rect()->size = {20, 20};
    bar.fillMethod = FillMethod::Radial360;
    bar.fillOrigin = 0;
    const auto meshesList = Build();
    // A radial fill comes as a mesh, not as an image quad, since its wedge is in general no
    // rectangle.
    const auto meshes = meshesList.All<MeshCommand>();
    ASSERT_EQ(meshes.size(), 1u);
    double area = 0;
    const auto& v = meshes[0]->vertices;
    // The vertices form a plain triangle list, three to a triangle with no index list.
    ASSERT_EQ(v.size() % 3, 0u);
    for (std::size_t i = 0; i < v.size(); i += 3) {
        const Vector2 a = v[i].position, b = v[i + 1].position, c = v[i + 2].position;
        // Half the cross product of two edges is the triangle's area; the absolute value makes the
        // winding irrelevant.
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
        for (int k = 0; k < 3; ++k) {
            EXPECT_LE(v[i + k].position.x, 200.01f);  // left half
            EXPECT_GE(v[i + k].position.y, 99.99f);   // lower half (y down)
        }
    }
    // The square is 40 pixels a side, so a quarter is 400. Area and bounds are both needed: the
    // bounds alone would pass for a sliver, the area alone for the wrong quarter.
    EXPECT_NEAR(area, 40.0 * 40.0 / 4, 1);
}

TEST_F(DrawListBuilderTest, OpacityTintAndClippingFollowTheTree) {
    auto& group = Element("Group", root, {0, 0}, {200, 100});
    group.AddComponent<CanvasGroup>().alpha = 0.5f;
    auto& viewport = Element("Viewport", &group, {0, 0}, {50, 20});
    viewport.AddComponent<RectMask>();
    // At y 30 the image lies wholly above the viewport, which reaches only from -10 to 10. Its
    // command is expected all the same: clipping is left to the ClipCommand, and the walk does not
    // drop what falls outside.
    auto& buttonImage = ColouredImage("Buy", &viewport, {0, 30}, {40, 10}, {1, 1, 1, 1});
    auto& button = buttonImage.gameObject().AddComponent<Button>();
    button.targetGraphic = &buttonImage;
    button.colors.pressedColor = {0.5f, 0.5f, 0.5f, 1};
    // This one is a sibling of the group, so neither the half opacity nor the clip may reach it.
    ColouredImage("After", root, {0, 0}, {4, 4}, {0, 1, 0, 1});

    PointerState pointer;
    pointer.pressed = &buttonImage.gameObject();
    const auto list = Build(pointer);
    // The order matters as much as the count: clip on, button, clip off, then the sibling. A clip
    // that was not lifted would cut into whatever follows the mask.
    ASSERT_EQ(list.commands.size(), 4u);
    const auto* clip = std::get_if<ClipCommand>(&list.commands[0]);
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->enabled);
    // The 50 x 20 viewport around the centre is pixels 150 to 250 by 80 to 120.
    EXPECT_EQ(clip->xMin, 150);
    EXPECT_EQ(clip->yMax, 120);
    const auto* tinted = std::get_if<ImageCommand>(&list.commands[1]);
    ASSERT_NE(tinted, nullptr);
    EXPECT_EQ(tinted->color, (Color{0.5f, 0.5f, 0.5f, 0.5f}));  // pressed tint, half opacity
    const auto* lifted = std::get_if<ClipCommand>(&list.commands[2]);
    ASSERT_NE(lifted, nullptr);
    EXPECT_FALSE(lifted->enabled);
    EXPECT_EQ(std::get<ImageCommand>(list.commands[3]).color, (Color{0, 1, 0, 1}));

    button.interactable = false;
    const auto disabled = Build();
    // The image is white, so its final alpha is just the disabled tint's alpha times the group's
    // 0.5.
    EXPECT_EQ(disabled.All<ImageCommand>()[0]->color.a, button.colors.disabledColor.a * 0.5f);
    // An inactive group takes its whole subtree out, including both clip commands, and leaves only
    // the sibling's image.
    group.SetActive(false);
    EXPECT_EQ(Build().commands.size(), 1u);
}

TEST_F(DrawListBuilderTest, TextLinesAreAlignedInTheirRectangle) {
    // The fixed-advance stand-in: 10 units per code point at size 20, lines 24 units tall.
    auto& text = Element("Label", root, {0, 0}, {100, 60}).AddComponent<Text>("ab\nabcd");
    text.fontSize = 20;
    text.alignment = TextAnchor::LowerRight;
    const auto linesList = Build();
    const auto lines = linesList.All<TextCommand>();
    ASSERT_EQ(lines.size(), 2u);
    // Right edge at canvas x 50 (pixel 300); the block of two 24-unit lines sits on the bottom
    // (y -30), so the first line's top is at y 18 (pixel 100 - 36).
    EXPECT_EQ(lines[0]->origin, (Vector2{300 - 40, 100 - 36}));
    EXPECT_EQ(lines[1]->origin.x, 300 - 80);
    EXPECT_FLOAT_EQ(lines[1]->origin.y - lines[0]->origin.y, 48);
    // Font size scales with the canvas: 20 units at factor 2.
    EXPECT_FLOAT_EQ(lines[0]->pixelSize, 40);
    EXPECT_EQ(lines[0]->text, "ab");
}

TEST_F(DrawListBuilderTest, CamerasFilmTheWorldIntoTheTexturesRawImagesShow) {
    auto target = std::make_shared<RenderTexture>(80, 50);
    auto& cameraObject = world.engine().CreateObject("Camera");
    cameraObject.transform().localPosition = {100, 0, 0};
    auto& camera = cameraObject.AddComponent<Camera>();
    // This is half the height of the view: 50 world units fall on 50 texture pixels, one to one,
    // and the view spans x 60 to 140 around the camera.
    camera.orthographicSize = 25;
    camera.targetTexture = target;
    auto& picture = world.engine().CreateObject("Picture");
    picture.transform().localPosition = {100, 0, 0};
    auto& sprite = picture.AddComponent<SpriteRenderer>();
    sprite.texture = std::make_shared<Texture2D>(8, 5);
    // The drawn size comes from these fields in world units, not from the 8 x 5 texture, so the
    // sprite fills the view exactly.
    sprite.width = 80;
    sprite.height = 50;
    auto& far = world.engine().CreateObject("Elsewhere").AddComponent<SpriteRenderer>();
    far.texture = sprite.texture;
    far.gameObject().transform().localPosition = {1000, 0, 0};
    auto& raw = Element("View", root, {0, 0}, {80, 50}).AddComponent<RawImage>();
    raw.texture = target;

    const auto list = Build();
    ASSERT_GE(list.commands.size(), 4u);
    const auto& into = std::get<TargetCommand>(list.commands[0]);
    EXPECT_EQ(into.target, target);
    const auto& filmed = std::get<ImageCommand>(list.commands[1]);
    EXPECT_EQ(filmed.texture.picture, sprite.texture);
    EXPECT_EQ(filmed.quad[0], (Vector2{0, 0}));
    EXPECT_EQ(filmed.quad[2], (Vector2{80, 50}));
    // A null target means the window again. The filming comes before the canvas, so the RawImage
    // shows this frame's picture.
    EXPECT_EQ(std::get<TargetCommand>(list.commands[2]).target, nullptr);
    const auto& shown = std::get<ImageCommand>(list.commands[3]);
    EXPECT_EQ(shown.texture.target, target);
    EXPECT_EQ(list.commands.size(), 4u);  // the far picture is not filmed
}

}  // namespace
