// The prize wheel drawn through the whole front end, stopped and in the middle of a spin: the
// sectors' colours turn with the wheel, the pointer stays on top.
#include "apps/game/WheelView.h"

#include "apps/game/RewardArt.h"
#include "apps/game/testing/PopupScreen.h"
#include "backend/api/UserData.h"
#include "game/app/Currency.h"
#include "game/meta/WheelPopup.h"

#include <cmath>
#include <numbers>

namespace {

using namespace Corvel;
using namespace Corvel::TestScene;

class WheelViewTest : public PopupScreen {
protected:
    // The share of sector k's colour around its middle, 0.8 of the radius out, with the wheel
    // turned by `degrees`.
    double SectorShare(const RgbaImage& image, int k, float degrees) {
        const float angle = (90.0f - 36.0f * static_cast<float>(k) + degrees) * std::numbers::pi_v<float> / 180;
        const float r = 0.8f * WheelView::WHEEL_SIZE / 2;
        const int x = Px(r * std::cos(angle)), y = Py(WheelView::WHEEL_Y + r * std::sin(angle));
        return ShareNear(image, x - 4, y - 4, 8, 8, Rgb(RewardArt::SectorColor(k)), 30);
    }
};

TEST_F(WheelViewTest, TheSectorsTurnWithTheWheelUnderAPointerThatStaysOnTop) {
    Currency::Instance()->Set(10);
    UserData::Instance();       // draws its default avatar first
    world.random().PushInt(3);  // the wheel opens at sector 3
    WheelView::Register(Popups());
    auto& popup = Open(WheelPopup::POPUP_NAME);
    auto* wheel = popup.FindFirst<WheelPopup>();
    ASSERT_NE(wheel, nullptr);
    auto still = Shot("WheelView-still");
    const float start = wheel->Wheel->gameObject().transform().localEulerAngles.z;
    EXPECT_FLOAT_EQ(WheelPopup::NormalizedAngle(start), 108);
    for (int k : {0, 3, 4, 9}) EXPECT_GT(SectorShare(still, k, start), 0.9) << k;
    // Sector 3 (20 coins, purple) right under the pointer.
    EXPECT_GT(ShareNear(still, Px(0) - 4, Py(WheelView::WHEEL_Y + 350) - 4, 8, 8, Rgb(RewardArt::SectorColor(3)), 30), 0.9);
    const Rgba pointer{219, 51, 51};
    EXPECT_GT(ShareNear(still, Px(0) - 5, Py(WheelView::WHEEL_Y + WheelView::WHEEL_SIZE / 2 + 30) - 5, 10, 10, pointer), 0.8);

    wheel->CommonSpinButton->Press();
    ASSERT_TRUE(wheel->mSpinning);
    for (int i = 0; i < 90; ++i) front->Step(1.0 / 60);  // 1.5 s into the 5 s turn
    auto spinning = Shot("WheelView-spinning");
    const float now = wheel->Wheel->gameObject().transform().localEulerAngles.z;
    EXPECT_TRUE(wheel->mSpinning);
    EXPECT_LT(now, start - 36);
    for (int k : {0, 3, 4, 9}) EXPECT_GT(SectorShare(spinning, k, now), 0.9) << k;
    EXPECT_GT(ShareNear(spinning, Px(0) - 5, Py(WheelView::WHEEL_Y + WheelView::WHEEL_SIZE / 2 + 30) - 5, 10, 10, pointer), 0.8);
    // The buttons are off while it turns: dimmed, not the green of a usable spin button.
    EXPECT_FALSE(wheel->CommonSpinButton->IsInteractable());

    for (int i = 0; i < 240; ++i) front->Step(1.0 / 60);
    auto stopped = Shot("WheelView-stopped");
    EXPECT_FALSE(wheel->mSpinning);
    // The first spin stops at sector 6 under the pointer.
    EXPECT_GT(ShareNear(stopped, Px(0) - 4, Py(WheelView::WHEEL_Y + 350) - 4, 8, 8, Rgb(RewardArt::SectorColor(6)), 30), 0.9);
    EXPECT_EQ(Currency::Instance()->Count(), 12);
}

}  // namespace
