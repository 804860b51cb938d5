#include "platform/ui/RawImage.h"

#include "platform/engine/Camera.h"
#include "platform/engine/World.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

using namespace Corvel;

// A finger on a raw image that shows a camera's texture lands on the world point under it:
// screen -> the texture's (the camera's viewport) point -> world.
TEST(RawImage, TurnsAScreenPointIntoTheWorldPointItsCameraShows) {
    World world;
    auto& camObj = world.engine().CreateObject("Camera1");
    camObj.transform().localPosition = {50, 30, -10};
    auto& cam = camObj.AddComponent<Camera>();
    cam.orthographicSize = 12.5f;  // sees x 30..70, y 17.5..42.5
    cam.targetTexture = std::make_shared<RenderTexture>(800, 500);

    auto& ui = world.engine().CreateObject("Raw1");
    ui.transform().localPosition = {500, 300, 0};
    ui.transform().localScale = {0.5f, 0.5f, 1};
    auto& rect = ui.AddComponent<RectTransform>();
    rect.size = {800, 500};  // 400 x 250 on screen, from (300, 175)
    auto& raw = ui.AddComponent<RawImage>();
    raw.texture = cam.targetTexture;

    struct Case {
        Vector2 screen, uv;
        float worldX, worldY;
    };
    const Case cases[] = {
        {{300, 175}, {0, 0}, 30, 17.5f},
        {{500, 300}, {0.5f, 0.5f}, 50, 30},
        {{700, 425}, {1, 1}, 70, 42.5f},
        {{400, 200}, {0.25f, 0.1f}, 40, 20},
    };
    for (const auto& c : cases) {
        Vector2 uv;
        ASSERT_TRUE(raw.ScreenPointToUV(c.screen, uv));
        EXPECT_NEAR(uv.x, c.uv.x, 1e-5);
        EXPECT_NEAR(uv.y, c.uv.y, 1e-5);
        const Vector3 w = cam.ViewportToWorldPoint({uv.x, uv.y, 0});
        EXPECT_NEAR(w.x, c.worldX, 1e-4);
        EXPECT_NEAR(w.y, c.worldY, 1e-4);
    }

    // A uvRect showing the texture's right half maps the rectangle's left edge to its middle.
    raw.uvRect = {0.5f, 0, 0.5f, 1};
    Vector2 uv;
    ASSERT_TRUE(raw.ScreenPointToUV({300, 175}, uv));
    EXPECT_FLOAT_EQ(uv.x, 0.5f);

    // No rectangle, or one scaled to nothing: no point.
    ui.transform().localScale = {0, 0.5f, 1};
    EXPECT_FALSE(raw.ScreenPointToUV({500, 300}, uv));
    auto& bare = world.engine().CreateObject("Bare").AddComponent<RawImage>();
    EXPECT_FALSE(bare.ScreenPointToUV({0, 0}, uv));
}
