// The level view drawn through the whole front end and checked by what its pixels mean.
#include "apps/game/LevelView.h"

#include "apps/frontend/TestScene.h"
#include "apps/game/testing/SampleLevel.h"
#include "game/level/LevelTuning.h"
#include "platform/engine/World.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Corvel;
using namespace Corvel::TestScene;

// 540 x 960 pixels: the canvas (1080 x 1920 units) at half scale, the pictures at 1.2 of that, so
// a picture unit is 0.6 pixels unzoomed. Picture 1's centre is at (270, 330), picture 2's at
// (270, 660).
constexpr int kWidth = 540, kHeight = 960;
constexpr int kCentreX = 270, kPicture1Y = 330, kPicture2Y = 660;
constexpr float kUnit = 0.5f * LevelView::VIEW_SCALE;
int Px(float units) { return static_cast<int>(std::lround(units * kUnit)); }
const Rgba kRed{220, 30, 30}, kGreen{30, 200, 60}, kBlue{40, 70, 200}, kYellow{240, 220, 40};

class LevelViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineLog::SetEcho(false);
        LevelTuning::SetSource([](std::string_view key, bool d) { return key == "picture_zoom" ? true : d; });
        world.prefs().SetInt("tutorial", 1);  // past the first level's tutorial
        std::string error;
        front = OpenHeadless(world.engine(), kWidth, kHeight, error);
        ASSERT_NE(front, nullptr) << error;
        view = LevelView::Build(world.engine(), SampleLevel::Make());
        Frames(2);
    }
    void TearDown() override { LevelTuning::SetSource(nullptr); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) front->Step(1.0 / 60);
    }
    RgbaImage Shot(const char* name) {
        auto image = front->Capture();
        KeepForViewing(image, std::string("LevelView-") + name);
        return image;
    }
    void ZoomToDouble() {
        front->Input().MouseMove({kCentreX, kPicture1Y});
        // 20 notches of 40 pixels of spread: 13.3 units off the size, past 200 %.
        front->Input().Wheel({kCentreX, kPicture1Y}, 20);
        ASSERT_TRUE(world.RunUntil([&] {
            front->Step(1.0 / 60);
            return view.scaler->scale == 2;
        }, 10.0));
        Frames(60);  // the last notches, then the wheel rests and the fingers lift
    }

    LogCapture log;
    World world;
    std::unique_ptr<FrontEnd> front;
    LevelView view;
};

TEST_F(LevelViewTest, BothPicturesShowWhereTheModelPlacesThem) {
    const auto image = Shot("start");
    for (int i = 0; i < 2; ++i) {
        // Where the model puts the picture's rectangle (screen y up, window y down).
        const ScreenRect r = view.pictures[static_cast<std::size_t>(i)]->Rect()->GetScreenRect();
        const int y = i == 0 ? kPicture1Y : kPicture2Y;
        EXPECT_NEAR((r.xMin + r.xMax) / 2, kCentreX, 1);
        EXPECT_NEAR(kHeight - (r.yMin + r.yMax) / 2, y, 1);
        EXPECT_GT(ShareNear(image, kCentreX - 10, y - 10, 20, 20, kRed), 0.95) << y;
        EXPECT_GT(ShareNear(image, kCentreX + Px(100) - 10, y - 10, 20, 20, kGreen), 0.95) << y;
        // The picture fills its 480 x 300 pixels; outside them is the frame, then the background.
        EXPECT_GT(ShareNear(image, kCentreX - Px(390), y - Px(240), 20, 20, kBlue), 0.95) << y;
        EXPECT_LT(ShareNear(image, kCentreX - Px(410), y - 60, 5, 120, kBlue), 0.05) << y;
    }
    // The difference is on picture 2 only: file point (200, 150) is 200 units left of and 100 above
    // the centre.
    EXPECT_GT(ShareNear(image, kCentreX - Px(200) - 8, kPicture2Y - Px(100) - 8, 16, 16, kYellow), 0.95);
    EXPECT_GT(ShareNear(image, kCentreX - Px(200) - 8, kPicture1Y - Px(100) - 8, 16, 16, kBlue), 0.95);
}

TEST_F(LevelViewTest, PinchMagnifiesBothPicturesAboutTheViewCentre) {
    ZoomToDouble();
    const auto image = Shot("zoomed");
    EXPECT_FLOAT_EQ(view.cameras[0]->orthographicSize, 12.5f);
    EXPECT_FLOAT_EQ(view.cameras[1]->orthographicSize, 12.5f);
    for (int y : {kPicture1Y, kPicture2Y}) {
        // The red square is twice as wide (48 pixels) and still centred; the green one twice as
        // far out, and where it was is the blue field.
        EXPECT_GT(ShareNear(image, kCentreX - 22, y - 22, 44, 44, kRed), 0.95) << y;
        EXPECT_GT(ShareNear(image, kCentreX + Px(200) - 20, y - 20, 40, 40, kGreen), 0.95) << y;
        EXPECT_GT(ShareNear(image, kCentreX + Px(100) - 5, y - 5, 10, 10, kBlue), 0.95) << y;
    }
}

TEST_F(LevelViewTest, DragMovesBothPicturesWithTheFinger) {
    ZoomToDouble();
    auto& input = front->Input();
    input.MouseDown({kCentreX, kPicture1Y});
    Frames(2);
    for (int step = 1; step <= 10; ++step) {
        input.MouseMove({kCentreX - 10.0f * step, kPicture1Y});
        Frames(1);
    }
    input.MouseUp({kCentreX - 100, kPicture1Y});
    Frames(2);
    const auto image = Shot("dragged");
    // A drag of d pixels moves the pictures by d / 1.2 at this zoom: 100 pixels left, 83 left.
    for (int y : {kPicture1Y, kPicture2Y}) {
        EXPECT_GT(ShareNear(image, kCentreX - 83 - 18, y - 18, 36, 36, kRed), 0.9) << y;
        EXPECT_LT(ShareNear(image, kCentreX + 30, y - 15, 30, 30, kRed), 0.05) << y;
        EXPECT_GT(ShareNear(image, kCentreX + Px(200) - 83 - 15, y - 15, 30, 30, kGreen), 0.9) << y;
    }
}

TEST_F(LevelViewTest, TapsAreCheckedByTheLevelRecords) {
    auto& input = front->Input();
    auto tap = [&](float x, float y) {
        input.MouseDown({x, y});
        Frames(1);
        input.MouseUp({x, y});
        Frames(1);
    };
    tap(kCentreX + Px(300), kPicture1Y);  // on no zone: a miss costs 30 s
    EXPECT_EQ(view.session->missClicks, 1);
    EXPECT_EQ(view.session->FoundDiffCount(), 0);
    tap(kCentreX - Px(200), kPicture1Y - Px(100));  // the difference's zone, on picture 1
    EXPECT_EQ(view.session->FoundDiffCount(), 1);
    EXPECT_TRUE(view.checker->levelData->shapes[0].hasFinded);
    EXPECT_EQ(view.session->levelProcess.levelProcessInfo[0].zoneInd, 0);
    Frames(3);
    const auto image = Shot("found");
    // The time on top says what is left (1:30 after the miss), in white.
    EXPECT_GT(ShareNear(image, 300, 20, 230, 70, {245, 245, 250}, 60), 0.02);
    // The miss's penalty shows whole, over the pictures: red text in both halves of its backing.
    GameObject* penalty = view.session->timePenaltyAnimObject.Get();
    ASSERT_TRUE(penalty && penalty->ActiveInHierarchy());
    const ScreenRect r = penalty->GetComponent<RectTransform>()->GetScreenRect();
    const int left = static_cast<int>(r.xMin), top = kHeight - static_cast<int>(r.yMax);
    const int width = static_cast<int>(r.xMax - r.xMin), half = static_cast<int>(r.yMax - r.yMin) / 2;
    EXPECT_GE(left, 0);
    EXPECT_LE(left + width, kWidth);
    EXPECT_GT(ShareNear(image, left, top, width, half, {255, 89, 77}, 60), 0.03) << "its upper half";
    EXPECT_GT(ShareNear(image, left, top + half, width, half, {255, 89, 77}, 60), 0.03) << "its lower half";
}

}  // namespace
