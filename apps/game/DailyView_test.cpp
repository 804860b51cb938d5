// The daily-reward popup drawn through the whole front end: the days' bars show taken, today's
// and later days, and only today's cell can be pressed.
#include "apps/game/DailyView.h"

#include "apps/game/UiWidgets.h"
#include "apps/game/testing/PopupScreen.h"
#include "game/app/Currency.h"
#include "game/meta/DailyController.h"
#include "game/meta/PopupDaily.h"

#include <chrono>

namespace {

using namespace Corvel;
using namespace Corvel::TestScene;

class DailyViewTest : public PopupScreen {};

// The panel sits in the middle of the room below the container's top offset.
constexpr float kPanelY = -PopupDaily::TOP / 2;

TEST_F(DailyViewTest, TheBarsShowTakenDaysFullTodayHalfAndLaterDaysEmpty) {
    DailyController::LocalOffset() = [](DailyController::TimePoint) { return std::chrono::seconds(0); };
    world.clock().SetUtc(std::chrono::sys_days(std::chrono::year_month_day{
                             std::chrono::year(2027), std::chrono::month(1), std::chrono::day(5)}) +
                         std::chrono::hours(12));
    world.prefs().SetInt(DailyController::DAILY_IND_KEY, 2);
    world.prefs().SetInt(DailyController::DAILY_AVAILABLE_KEY, 1);
    world.prefs().SetString(DailyController::DAILY_DAY_KEY, "2027-01-05T11:00:00Z");
    Currency::Instance()->Set(25);
    DailyController::Instance();
    Frames(1);
    DailyView::Register(Popups());
    auto& popup = Open(DailyView::POPUP_NAME);
    auto image = Shot("DailyView-day3");

    const Rgba fill = Rgb(UiWidgets::kGreen), track{199, 194, 179}, panel = Rgb(UiWidgets::kPanel);
    // Top row: days 1-4 at x = -345, -115, 115, 345; their bars 98 units up, 170 x 26 units.
    EXPECT_GT(ShareNear(image, Px(-345) - 30, Py(98 + kPanelY) - 3, 60, 6, fill), 0.9);   // day 1: taken
    EXPECT_GT(ShareNear(image, Px(-115) - 30, Py(98 + kPanelY) - 3, 60, 6, fill), 0.9);   // day 2: taken
    EXPECT_GT(ShareNear(image, Px(115) - 35, Py(98 + kPanelY) - 3, 25, 6, fill), 0.9);    // day 3: left half
    EXPECT_GT(ShareNear(image, Px(115) + 10, Py(98 + kPanelY) - 3, 25, 6, track), 0.9);   // and right half empty
    EXPECT_GT(ShareNear(image, Px(345) - 30, Py(98 + kPanelY) - 3, 60, 6, track), 0.9);   // day 4: later
    // Bottom row: days 5-7 at x = -230, 0, 230, their bars at -212.
    for (float x : {-230.0f, 0.0f, 230.0f}) EXPECT_GT(ShareNear(image, Px(x) - 30, Py(-212 + kPanelY) - 3, 60, 6, track), 0.9) << x;
    // The panel between the rows, the dim outside it.
    EXPECT_GT(ShareNear(image, Px(-60), Py(55 + kPanelY), 120, 8, panel), 0.9);
    const auto corner = PixelAt(image, 5, 5);
    EXPECT_LT(corner.r + corner.g + corner.b, 200);

    auto* daily = popup.FindFirst<PopupDaily>();
    ASSERT_NE(daily, nullptr);
    EXPECT_EQ(daily->coinText->GetText(), "25");
    // Today's cell takes the gift: its bar fills, the wallet grows by 2.
    daily->dailyButtons[2]->takeButton->Press();
    Frames(30);
    EXPECT_EQ(Currency::Instance()->Count(), 27);
    auto taken = Shot("DailyView-day3-taken");
    EXPECT_GT(ShareNear(taken, Px(115) - 35, Py(98 + kPanelY) - 3, 70, 6, fill), 0.9);
    DailyController::LocalOffset() = &DailyController::SystemOffset;
}

}  // namespace
