#include "game/level/CameraRender.h"
#include "game/level/LevelTuning.h"
#include "game/level/PictureBoundsFixer.h"
#include "game/level/PictureMover.h"
#include "game/level/PictureScailer.h"
#include "game/level/testing/FakeNeighbours.h"
#include "platform/engine/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TouchInput.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Corvel;

namespace {

constexpr Vector3 kCam1Start{40, 25, 0}, kCam2Start{140, 25, 0};
constexpr Vector2 kViewCentre{540, 960};

// The play screen's picture view: one UI element "PictureView" (1000 x 1400 on screen) carrying
// the four view components, two cameras over two pictures, two indicators with a text each.
struct View {
    World world;
    Trace trace;
    GameObject& scene = world.engine().CreateObject("Scene");
    FakeLevelController* controller;
    FakeTutorial* tutorial;
    Camera* cam1;
    Camera* cam2;
    std::array<GameObject*, 2> indicators{};
    std::array<RawImage*, 2> raws{};
    PictureMover* mover;
    PictureScailer* scailer;
    CameraRender* render;

    explicit View(bool zoomSwitch, float moveCd = 0) {
        LevelTuning::SetSource([zoomSwitch](std::string_view key, bool def) {
            return key == "picture_zoom" ? zoomSwitch : def;
        });
        auto& e = world.engine();
        scene.SetActive(false);
        controller = &e.CreateObject("LevelController", &scene).AddComponent<FakeLevelController>(&trace);
        tutorial = &e.CreateObject("Tutorial", &scene).AddComponent<FakeTutorial>(&trace);
        cam1 = &MakeCamera("Camera1", kCam1Start);
        cam2 = &MakeCamera("Camera2", kCam2Start);

        auto& view = e.CreateObject("PictureView", &scene);
        view.transform().localPosition = {kViewCentre.x, kViewCentre.y, 0};
        view.AddComponent<RectTransform>().size = {1000, 1400};
        view.AddComponent<Image>();
        for (int i = 0; i < 2; ++i) {
            auto& raw = e.CreateObject("Raw" + std::to_string(i + 1), &view);
            raw.AddComponent<RectTransform>().size = {800, 500};
            raws[static_cast<std::size_t>(i)] = &raw.AddComponent<RawImage>();
            raws[static_cast<std::size_t>(i)]->raycastTarget = false;
            auto& indicator = e.CreateObject("ScaleIndicator" + std::to_string(i + 1), &view);
            e.CreateObject("Label", &indicator).AddComponent<Text>();
            indicator.SetActive(false);
            indicators[static_cast<std::size_t>(i)] = &indicator;
        }
        mover = &view.AddComponent<PictureMover>();
        mover->cam1 = cam1;
        mover->cam2 = cam2;
        mover->moveCd = moveCd;
        scailer = &view.AddComponent<PictureScailer>();
        scailer->cam1 = cam1;
        scailer->cam2 = cam2;
        scailer->scaleIndicators = {indicators[0], indicators[1]};
        auto& bounds = view.AddComponent<PictureBoundsFixer>();
        bounds.cam1 = cam1;
        bounds.cam2 = cam2;
        render = &view.AddComponent<CameraRender>();
        render->cam1 = cam1;
        render->cam2 = cam2;
        render->raw1 = raws[0];
        render->raw2 = raws[1];
        scene.SetActive(true);
        world.Advance(0.1);  // past the first pan sample's earliest time
        scailer->SetToDefault();  // the level start
    }
    ~View() { LevelTuning::SetSource(nullptr); }

    Camera& MakeCamera(const std::string& name, Vector3 at) {
        auto& obj = world.engine().CreateObject(name, &scene);
        obj.transform().localPosition = at;
        auto& cam = obj.AddComponent<Camera>();
        cam.orthographicSize = 25;
        return cam;
    }
    TouchInput& touch() { return TouchInput::Of(world.engine()); }
    void Frame() { world.RunFrame(); }
    // Pinches from `from` to `to` pixels apart over two frames (the first only samples).
    void Pinch(float from, float to) {
        touch().BeginPinch(kViewCentre, from);
        Frame();
        touch().MovePinch(kViewCentre, to);
        Frame();
        touch().EndPinch();
        Frame();
        Frame();  // no finger
    }
    // A one-finger drag by `d` screen units: down, first sample, moved, second sample, up.
    void Drag(Vector2 d) {
        touch().BeginTouch(0, kViewCentre);
        Frame();
        touch().MoveTouch(0, kViewCentre + d);
        Frame();
        touch().CancelTouch(0);
        Frame();
        Frame();  // no finger
    }
    Vector3 Offset(const Camera& cam, Vector3 start) const { return cam.gameObject().transform().localPosition - start; }
    std::optional<std::string> Indicator(int i) const {
        auto* o = indicators[static_cast<std::size_t>(i)];
        if (!o->ActiveSelf()) return std::nullopt;
        return o->GetComponentInChildren<Text>(true)->GetText();
    }
};

void ExpectOffset(const View& v, float x, float y) {
    const Vector3 o1 = v.Offset(*v.cam1, kCam1Start), o2 = v.Offset(*v.cam2, kCam2Start);
    EXPECT_NEAR(o1.x, x, 1e-4);
    EXPECT_NEAR(o1.y, y, 1e-4);
    EXPECT_NEAR(o2.x, x, 1e-4);  // both cameras always move together
    EXPECT_NEAR(o2.y, y, 1e-4);
}

}  // namespace

TEST(PictureView, EachCameraRendersIntoItsOwnTextureShownByItsRawImage) {
    View v(false);
    for (auto& tex : {v.render->texture1, v.render->texture2}) {
        ASSERT_TRUE(tex);
        EXPECT_EQ(tex->width, 800);
        EXPECT_EQ(tex->height, 500);
        EXPECT_EQ(tex->depthBits, 0);
    }
    EXPECT_NE(v.render->texture1, v.render->texture2);
    EXPECT_EQ(v.cam1->targetTexture, v.render->texture1);
    EXPECT_EQ(v.raws[0]->texture, v.render->texture1);
    EXPECT_EQ(v.cam2->targetTexture, v.render->texture2);
    EXPECT_EQ(v.raws[1]->texture, v.render->texture2);
    // Each camera sees its picture of 80 x 50 world units.
    const WorldRect r = v.cam1->ViewRect();
    EXPECT_FLOAT_EQ(r.Width(), 80);
    EXPECT_FLOAT_EQ(r.Height(), 50);
}

TEST(PictureView, ZoomIsClampedAndTheIndicatorsShowIt) {
    View v(true);
    struct Case {
        float size;
        float clamped;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {25, 25, std::nullopt},  // 100 %: hidden
        {24.9f, 24.9f, "100%"},  // not exactly 1: shown, integer part of 100.4
        {20, 20, "125%"},
        {12.5f, 12.5f, "200%"},
        {5, 12.5f, "200%"},
        {40, 25, std::nullopt},
    };
    for (const auto& c : cases) {
        v.cam1->orthographicSize = c.size;
        v.Frame();
        EXPECT_FLOAT_EQ(v.cam1->orthographicSize, c.clamped) << c.size;
        EXPECT_FLOAT_EQ(v.cam2->orthographicSize, c.clamped) << c.size;
        EXPECT_EQ(v.Indicator(0), c.text) << c.size;
        EXPECT_EQ(v.Indicator(1), c.text) << c.size;
    }
}

TEST(PictureView, PinchingZoomsWithinItsLimits) {
    View v(true);
    v.Pinch(200, 260);  // 60 pixels apart: 1 unit off the size
    EXPECT_FLOAT_EQ(v.cam1->orthographicSize, 24);
    EXPECT_EQ(v.Indicator(0), "104%");
    EXPECT_GT(v.tutorial->removeZoomCalls, 0);

    v.Pinch(200, 960);  // would pass 200 %
    EXPECT_FLOAT_EQ(v.cam1->orthographicSize, 12.5f);
    EXPECT_FLOAT_EQ(v.cam2->orthographicSize, 12.5f);
    EXPECT_EQ(v.Indicator(1), "200%");

    v.Pinch(960, 100);  // would pass 100 %
    EXPECT_FLOAT_EQ(v.cam1->orthographicSize, 25);
    EXPECT_EQ(v.Indicator(0), std::nullopt);
}

TEST(PictureView, TheFirstSampleOfADragOrAPinchMovesNothing) {
    View v(true);
    v.touch().BeginPinch(kViewCentre, 300);
    v.Frame();
    v.Frame();
    EXPECT_FLOAT_EQ(v.cam1->orthographicSize, 25);
    v.touch().EndPinch();
    v.Frame();

    v.cam1->orthographicSize = 12.5f;
    v.touch().BeginTouch(0, {100, 200});
    v.Frame();
    ExpectOffset(v, 0, 0);
    // Lifted and put down elsewhere: the new first sample does not jump either.
    v.touch().EndTouch(0);
    v.Frame();
    v.touch().BeginTouch(0, {900, 1500});
    v.Frame();
    ExpectOffset(v, 0, 0);
}

TEST(PictureView, PanFollowsTheFingerSlowerWhenZoomedAndStaysInsideThePicture) {
    View v(true);
    v.cam1->orthographicSize = 12.5f;  // z = 2: a drag of d moves the cameras by -d / 24
    v.Frame();
    v.Drag({120, -48});
    ExpectOffset(v, -5, 2);

    // Two fingers move the cameras by minus the average of their movements: here both turn a
    // quarter round their midpoint (the spread, and so the zoom, stays) while it moves by (36, 12).
    v.touch().BeginPinch(kViewCentre, 100);
    v.Frame();
    v.touch().MoveTouch(0, kViewCentre + Vector2{36, 12 - 50});
    v.touch().MoveTouch(1, kViewCentre + Vector2{36, 12 + 50});
    v.Frame();
    v.touch().EndPinch();
    v.Frame();
    EXPECT_FLOAT_EQ(v.cam1->orthographicSize, 12.5f);
    ExpectOffset(v, -6.5f, 1.5f);

    // At 200 % the cameras may move 20 units across and 12.5 up or down.
    v.Drag({450, 600});
    v.Drag({450, 600});
    ExpectOffset(v, -20, -12.5f);
    for (int i = 0; i < 3; ++i) v.Drag({-450, -600});
    ExpectOffset(v, 20, 12.5f);

    // Back to 100 % at the next level start: both cameras are at their starts in the same frame.
    v.scailer->SetToDefault();
    v.Frame();
    ExpectOffset(v, 0, 0);
}

TEST(PictureView, WithTheZoomSwitchOffNothingZoomsOrPans) {
    View v(false);
    v.Pinch(100, 1000);
    EXPECT_FLOAT_EQ(v.cam1->orthographicSize, 25);
    EXPECT_FLOAT_EQ(v.scailer->scale, 1);
    EXPECT_EQ(v.Indicator(0), std::nullopt);
    v.Drag({300, 300});
    ExpectOffset(v, 0, 0);
}

TEST(PictureView, PanSamplesWaitForTheCoolDown) {
    View v(true, 0.1f);
    v.cam1->orthographicSize = 12.5f;
    std::vector<double> samples;  // times at which a sample was taken
    Vector2 finger = kViewCentre;
    v.touch().BeginTouch(0, finger);
    for (int frame = 0; frame < 60; ++frame) {
        const Vector2 before = v.mover->priviousPosition;
        v.Frame();
        if (!PictureMover::SamePoint(before, v.mover->priviousPosition))
            samples.push_back(v.world.engine().RealtimeSinceStartup());
        finger = finger + Vector2{6, 0};
        v.touch().MoveTouch(0, finger);
    }
    ASSERT_GE(samples.size(), 5u);
    EXPECT_GE(samples.front(), 0.05 - 1e-9);  // the first sample no earlier than 0.05 s
    for (std::size_t i = 1; i < samples.size(); ++i) EXPECT_GE(samples[i] - samples[i - 1], 0.1 - 1e-9);
    EXPECT_LE(samples.size(), 11u);
}

TEST(PictureView, AHintReturnsSmoothlyToFullViewAndLocksPanAndPinch) {
    View v(true);
    v.Pinch(200, 960);
    v.Drag({240, 0});
    ExpectOffset(v, -10, 0);

    v.controller->OnHintSet.Raise(2);
    const double hintAt = v.world.engine().RealtimeSinceStartup();
    bool overshot = false;
    for (int frame = 0; frame < 30 && v.cam1->orthographicSize <= 25; ++frame) v.Frame();
    // The frame that overshoots 25: the bounds of z below 1 put camera 1 slightly left and down
    // (camera 2 keeps its own size until the next frame's clamp copies camera 1's).
    const float size = v.cam1->orthographicSize;
    if (size > 25) {
        overshot = true;
        const float z = 25 / size;
        const Vector3 o = v.Offset(*v.cam1, kCam1Start);
        EXPECT_NEAR(o.x, 40 - 40 / z, 1e-4);
        EXPECT_NEAR(o.y, 25 - 25 / z, 1e-4);
    }
    EXPECT_TRUE(overshot);
    EXPECT_LE(v.world.engine().RealtimeSinceStartup() - hintAt, 0.17);  // about 0.16 s from 200 %
    v.Frame();
    EXPECT_FLOAT_EQ(v.cam1->orthographicSize, 25);
    ExpectOffset(v, 0, 0);

    // Locked until every hinted zone is found.
    v.Pinch(200, 960);
    EXPECT_FLOAT_EQ(v.cam1->orthographicSize, 25);
    v.controller->OnAllHintUsed.Raise();
    v.Pinch(200, 960);
    EXPECT_FLOAT_EQ(v.cam1->orthographicSize, 12.5f);
    v.Drag({240, 0});
    ExpectOffset(v, -10, 0);
}

TEST(PictureView, ThreeFingersNeitherPanNorPinchAndKeepThePinchDistance) {
    View v(true);
    v.touch().BeginPinch(kViewCentre, 200);
    v.Frame();
    v.touch().BeginTouch(2, kViewCentre + Vector2{0, 100});
    v.touch().MovePinch(kViewCentre, 400);
    v.Frame();
    EXPECT_FLOAT_EQ(v.cam1->orthographicSize, 25);
    v.touch().EndTouch(2);
    v.Frame();  // the lifted finger is still reported in this frame
    v.Frame();  // two fingers again: the pinch goes on from the distance kept, 200
    EXPECT_NEAR(v.cam1->orthographicSize, 25 - 200.0f / 60, 1e-4);
}

TEST(PictureView, TheTutorialsTapStepSuspendsPanAndHidesTheIndicators) {
    View v(true);
    v.cam1->orthographicSize = 12.5f;
    v.Frame();
    ASSERT_EQ(v.Indicator(0), "200%");
    v.tutorial->inTap = true;
    v.Frame();
    EXPECT_EQ(v.Indicator(0), std::nullopt);
    EXPECT_FLOAT_EQ(v.scailer->scale, 1);
    v.Drag({240, 0});
    ExpectOffset(v, 0, 0);
    v.tutorial->inTap = false;
    v.Drag({240, 0});
    ExpectOffset(v, -10, 0);
}
