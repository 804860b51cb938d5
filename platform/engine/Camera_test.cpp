/*
 * Checks the camera's geometry with numbers that can be worked out by hand, then the bounds of a
 * sprite and the loading of a texture. PictureCamera builds the usual camera, and the tests vary
 * its position, size, aspect or target. The conversion cases run in both directions, so an error
 * in one of a pair shows up against the same table.
 */
#include "platform/engine/Camera.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Corvel;

namespace {

// The picture view's camera: 800 x 500 target, size 25, over a picture centred at (40, 25).
Camera& PictureCamera(World& world, Vector3 at = {40, 25, -10}, float size = 25) {
    // Each call adds another camera object to the world, so a test can hold several views at once.
    auto& obj = world.engine().CreateObject("Camera");
    obj.transform().localPosition = at;
    auto& cam = obj.AddComponent<Camera>();
    cam.orthographicSize = size;
    cam.targetTexture = std::make_shared<RenderTexture>(800, 500);
    return cam;
}

}  // namespace

TEST(Camera, SeesItsTargetsProportionsAroundItsPosition) {
    World world;
    auto& cam = PictureCamera(world);
    // 800 / 500 = 1.6, so the half-width is 25 x 1.6 = 40 around x 40.
    EXPECT_FLOAT_EQ(cam.Aspect(), 1.6f);
    const WorldRect r = cam.ViewRect();
    EXPECT_FLOAT_EQ(r.xMin, 0);
    EXPECT_FLOAT_EQ(r.xMax, 80);
    EXPECT_FLOAT_EQ(r.yMin, 0);
    EXPECT_FLOAT_EQ(r.yMax, 50);

    // Zoomed to 200 % and moved: a quarter of the picture around the new centre.
    cam.orthographicSize = 12.5f;
    cam.gameObject().transform().localPosition = {50, 30, -10};
    // The half-height is 12.5 and the half-width 12.5 x 1.6 = 20, around (50, 30).
    const WorldRect z = cam.ViewRect();
    EXPECT_FLOAT_EQ(z.xMin, 30);
    EXPECT_FLOAT_EQ(z.xMax, 70);
    EXPECT_FLOAT_EQ(z.yMin, 17.5f);
    EXPECT_FLOAT_EQ(z.yMax, 42.5f);

    // An explicit aspect wins over the target's; with no target the screen's is used.
    cam.aspect = 2;
    // The height is still 25, so an aspect of 2 gives a width of 50.
    EXPECT_FLOAT_EQ(cam.ViewRect().Width(), 50);
    // Zero hands the choice back to the target; with that removed, the screen's 1000 / 500
    // decides.
    cam.aspect = 0;
    cam.targetTexture.reset();
    cam.screenWidth = 1000;
    cam.screenHeight = 500;
    EXPECT_FLOAT_EQ(cam.Aspect(), 2);
}

TEST(Camera, ConvertsBetweenWorldViewportAndScreenPoints) {
    World world;
    auto& cam = PictureCamera(world, {50, 30, 0}, 12.5f);  // sees x 30..70, y 17.5..42.5
    struct Case {
        Vector3 world, viewport, screen;
    };
    // In the fourth case (40 - 30) / 40 = 0.25 and (20 - 17.5) / 25 = 0.1, which on 800 x 500
    // pixels is (200, 50).
    const Case cases[] = {
        {{30, 17.5f, 0}, {0, 0, 0}, {0, 0, 0}},
        {{50, 30, 0}, {0.5f, 0.5f, 0}, {400, 250, 0}},
        {{70, 42.5f, 3}, {1, 1, 3}, {800, 500, 3}},
        {{40, 20, 0}, {0.25f, 0.1f, 0}, {200, 50, 0}},
        {{10, 50, 0}, {-0.5f, 1.3f, 0}, {-400, 650, 0}},  // outside the view: no clamping
    };
    for (const auto& c : cases) {
        const Vector3 v = cam.WorldToViewportPoint(c.world);
        EXPECT_NEAR(v.x, c.viewport.x, 1e-5);
        EXPECT_NEAR(v.y, c.viewport.y, 1e-5);
        // Compared exactly because z is passed through without arithmetic.
        EXPECT_EQ(v.z, c.viewport.z);
        const Vector3 s = cam.WorldToScreenPoint(c.world);
        // The tolerance is wider than for the viewport, as rounding errors grow with the pixel
        // size.
        EXPECT_NEAR(s.x, c.screen.x, 1e-3);
        EXPECT_NEAR(s.y, c.screen.y, 1e-3);
        const Vector3 back = cam.ScreenToWorldPoint(c.screen);
        EXPECT_NEAR(back.x, c.world.x, 1e-4);
        EXPECT_NEAR(back.y, c.world.y, 1e-4);
        const Vector3 fromViewport = cam.ViewportToWorldPoint(c.viewport);
        EXPECT_NEAR(fromViewport.x, c.world.x, 1e-4);
        EXPECT_NEAR(fromViewport.y, c.world.y, 1e-4);
    }
}

TEST(Camera, AViewOfNoSizeMapsToItsCentreWithoutDividingByZero) {
    World world;
    // Zero, a negative size and NaN must all count as no size.
    for (float size : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
        auto& cam = PictureCamera(world, {5, 6, 0}, size);
        const Vector3 v = cam.WorldToViewportPoint({100, -100, 0});
        EXPECT_EQ(v.x, 0.5f);
        EXPECT_EQ(v.y, 0.5f);
        // The pixel gives an ordinary viewport point, but the rectangle has no extent, so the
        // camera's own position (5, 6) comes back.
        const Vector3 w = cam.ScreenToWorldPoint({123, 45, 0});
        EXPECT_EQ(w.x, 5);
        EXPECT_EQ(w.y, 6);
    }
    auto& noPixels = PictureCamera(world);
    // Here the orthographic size is valid and the pixels are missing, which exercises the other
    // guards against division by zero.
    noPixels.targetTexture = std::make_shared<RenderTexture>(0, 0);
    const Vector3 w = noPixels.ScreenToWorldPoint({10, 10, 0});
    EXPECT_TRUE(std::isfinite(w.x) && std::isfinite(w.y));
}

TEST(SpriteRenderer, CoversItsWorldRectangleAndMeetsTheViewsThatSeeIt) {
    World world;
    auto& root = world.engine().CreateObject("Pictures");
    root.transform().localScale = {2, 1, 1};
    auto& pic = world.engine().CreateObject("Picture1", &root);
    pic.transform().localPosition = {20, 25, 0};  // world (40, 25) under the parent's scale
    auto& sprite = pic.AddComponent<SpriteRenderer>();
    sprite.width = 40;
    sprite.height = 50;
    // The parent's scale doubles the width of 40 to 80 around x 40, while the height stays 50.
    const WorldRect b = sprite.Bounds();
    EXPECT_FLOAT_EQ(b.xMin, 0);
    EXPECT_FLOAT_EQ(b.xMax, 80);
    EXPECT_FLOAT_EQ(b.yMin, 0);
    EXPECT_FLOAT_EQ(b.yMax, 50);
    EXPECT_TRUE(PictureCamera(world).ViewRect().Overlaps(b));
    // This camera sees x 160 to 240, well past the picture's right edge at 80.
    EXPECT_FALSE(PictureCamera(world, {200, 25, 0}).ViewRect().Overlaps(b));
}

TEST(Texture2D, LoadsAPictureAndKeepsItsPixelsWhenTheFileIsBad) {
    Texture2D tex(800, 500);
    EXPECT_EQ(tex.width, 800);
    ASSERT_EQ(tex.Image().pixels.size(), 800u * 500u * 4u);
    // Byte 3 is the alpha of the first pixel: a new texture starts opaque.
    EXPECT_EQ(tex.Image().pixels[3], 255);

    // Encoded here so that the test needs no picture file; 4 x 2 pixels of 4 bytes make 32 bytes.
    RgbaImage small{4, 2, std::vector<std::uint8_t>(4 * 2 * 4, 200)};
    const auto png = EncodePng(small);
    ASSERT_TRUE(tex.LoadImage(png));
    EXPECT_EQ(tex.width, 4);
    EXPECT_EQ(tex.height, 2);

    const std::vector<std::uint8_t> junk{1, 2, 3};
    std::string error;
    EXPECT_FALSE(tex.LoadImage(junk, &error));
    EXPECT_FALSE(error.empty());
    // The failed load must leave the size and pixels of the last good picture in place.
    EXPECT_EQ(tex.width, 4);
    EXPECT_EQ(tex.Image().pixels.size(), 4u * 2u * 4u);
}
