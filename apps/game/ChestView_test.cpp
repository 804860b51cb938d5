// The winner chest drawn through the whole front end: closed while keys are short, open with its
// coins once full; and the key bar filled to its keys.
#include "apps/game/ChestView.h"

#include "apps/game/UiWidgets.h"
#include "apps/game/testing/PopupScreen.h"
#include "backend/api/UserData.h"
#include "game/app/Currency.h"
#include "game/meta/WinnerChestPopup.h"
#include "game/meta/WinnerChestProgressController.h"
#include "game/services/testing/AdTestSupport.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace {

using namespace Corvel;
using namespace Corvel::TestScene;

class ChestViewTest : public PopupScreen {};

// The chest picture is 400 units around (0, 140): 200 pixels from (170, 310).
int ChestX(float fraction) { return 170 + static_cast<int>(fraction * 200); }
int ChestY(float fraction) { return 310 + static_cast<int>(fraction * 200); }

TEST_F(ChestViewTest, ALockedChestIsShutAndAFullOneOpenWithItsCoins) {
    const Rgba wood{140, 84, 41}, gold{250, 194, 56}, goldDark{199, 135, 26}, green = Rgb(UiWidgets::kGreen);
    Currency::Instance()->Set(10);
    ChestView::Register(Popups());
    struct Case {
        const char* name;
        int keys;
        bool open;
    };
    for (const auto& c : {Case{"locked", 2, false}, Case{"full", 5, true}}) {
        SCOPED_TRACE(c.name);
        UserData::Instance()->chestWinCount(0);
        UserData::Instance()->chestWinKeysCount(c.keys);
        auto& popup = Open(WinnerChestProgressController::POPUP_NAME);
        auto image = Shot(std::string("ChestView-") + c.name);
        // The body below the band is wood either way.
        EXPECT_GT(ShareNear(image, ChestX(0.25f), ChestY(0.7f), 30, 20, wood, 30), 0.9);
        // Above the body: the shut lid, or the coins inside the open chest.
        const double lid = ShareNear(image, ChestX(0.25f), ChestY(0.36f), 40, 12, wood, 30);
        const double coins = ShareNear(image, ChestX(0.25f), ChestY(0.36f), 40, 12, gold, 30) +
                             ShareNear(image, ChestX(0.25f), ChestY(0.36f), 40, 12, goldDark, 30);
        EXPECT_EQ(lid > 0.9, !c.open);
        EXPECT_EQ(coins > 0.9, c.open);
        // At the bottom: the double and collect buttons of an open chest, the close button of a shut one.
        const double panelLeft = ShareNear(image, Px(-330), Py(-400) - 10, 20, 20, Rgb(UiWidgets::kPanel), 20);
        EXPECT_EQ(panelLeft > 0.9, !c.open);
        EXPECT_EQ(ShareNear(image, Px(40), Py(-400) - 10, 20, 20, green) > 0.9, c.open);
        // The middle below the captions: the close button, or the gap between the two.
        EXPECT_EQ(ShareNear(image, Px(-10), Py(-445), 10, 5, Rgb(UiWidgets::kGrey), 20) > 0.9, !c.open);
        auto* chest = popup.FindFirst<WinnerChestPopup>();
        ASSERT_NE(chest, nullptr);
        EXPECT_EQ(chest->Reward(), c.open ? 2 : 0);
        chest->OnButtonCloseClick();
        Frames(80);
        EXPECT_EQ(Popups().Find(WinnerChestProgressController::POPUP_NAME), nullptr);
    }
    EXPECT_EQ(Currency::Instance()->Count(), 12);
}

// The key bar shows only with the chest switch on, a remote value.
class KeyBarViewTest : public Testing::AdTest {
protected:
    void SetUp() override {
        UseRemoteValues({{"winner_chest_enabled", "true"}});
        std::string error;
        front = OpenHeadless(world_.engine(), PopupScreen::kWidth, PopupScreen::kHeight, error);
        ASSERT_NE(front, nullptr) << error;
    }
    std::unique_ptr<FrontEnd> front;
};

TEST_F(KeyBarViewTest, TheKeyBarFillsToItsKeys) {
    auto& root = world_.engine().CreateObject("Screen");
    root.AddComponent<RectTransform>().size = {1080, 1920};
    root.AddComponent<Canvas>();
    root.SetActive(false);
    auto& bar = ChestView::AddProgressWidget(root, {0, 0}, false);
    UserData::Instance()->chestWinKeysCount(3);
    root.SetActive(true);
    for (int i = 0; i < 30; ++i) front->Step(1.0 / 60);
    auto image = front->Capture();
    KeepForViewing(image, "ChestView-keybar");
    EXPECT_EQ(bar.winnerChestProgressText->GetText(), "3/5");
    // The track is 460 units wide from x = -190: three fifths gold, the rest dark.
    const Rgba gold = PopupScreen::Rgb(UiWidgets::kGold), track{77, 69, 56};
    const int y = PopupScreen::Py(0) - 3;
    EXPECT_GT(ShareNear(image, PopupScreen::Px(-180), y, 20, 6, gold), 0.9);
    EXPECT_GT(ShareNear(image, PopupScreen::Px(200), y, 20, 6, track), 0.9);
    EXPECT_FALSE(bar.Refresh());
}

}  // namespace
