// The level sequencing popups drawn through the whole front end and checked by what their pixels
// mean.
#include "apps/game/LevelPopups.h"

#include "apps/frontend/TestScene.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"

#include <gtest/gtest.h>

namespace {

using namespace Corvel;
using namespace Corvel::TestScene;

// 540 x 960: the popups' 1080 x 1920 canvas at half scale.
constexpr int kWidth = 540, kHeight = 960;
const Rgba kShutter{23, 31, 48}, kIndicator{250, 194, 56}, kPanel{237, 227, 199}, kRetry{51, 178, 89},
    kClose{140, 145, 158}, kFacebook{59, 89, 153};

class LevelPopupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineLog::SetEcho(false);
        std::string error;
        front = OpenHeadless(world.engine(), kWidth, kHeight, error);
        ASSERT_NE(front, nullptr) << error;
    }
    Popup& Show(const PopupTemplate& t) {
        auto* popup = t.Instantiate();
        EXPECT_NE(popup, nullptr);
        popup->Show(false);
        return *popup;
    }
    RgbaImage Shot(const std::string& name) {
        for (int i = 0; i < 3; ++i) front->Step(1.0 / 60);
        auto image = front->Capture();
        KeepForViewing(image, "LevelPopups-" + name);
        return image;
    }

    World world;
    std::unique_ptr<FrontEnd> front;
};

TEST_F(LevelPopupsTest, TheShutterCoversTheScreenAndShowsTheIndicatorOnlyWhenAsked) {
    auto& shutter = Show(LevelPopups::Shutter());
    auto closed = Shot("shutter");
    EXPECT_GT(ShareNear(closed, 0, 0, kWidth, kHeight, kShutter, 12), 0.98);
    shutter.gameObject().Children()[1]->SetActive(true);
    auto loading = Shot("shutter-loading");
    EXPECT_GT(ShareNear(loading, 250, 430, 40, 40, kIndicator), 0.9);  // the ring above the centre
    EXPECT_LT(ShareNear(loading, 200, 520, 140, 30, kShutter, 12), 0.95);  // the caption below it
    EXPECT_GT(ShareNear(loading, 0, 0, kWidth, 300, kShutter, 12), 0.98);
}

TEST_F(LevelPopupsTest, TheDisconnectAndFacebookPopupsShowTheirPanelAndTwoButtonsInOrder) {
    struct Case {
        const char* name;
        PopupTemplate popup;
        Rgba first;
    };
    const Case cases[] = {{"disconnect", LevelPopups::Disconnect(), kRetry}, {"facebook", LevelPopups::Facebook(), kFacebook}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& popup = Show(c.popup);
        auto image = Shot(c.name);
        // Panel 860 x 760 units around the centre: 430 x 380 pixels from (55, 290).
        EXPECT_GT(ShareNear(image, 70, 300, 400, 40, kPanel), 0.9);
        // First button around (270, 475), second around (270, 570); their edges in from the caption.
        EXPECT_GT(ShareNear(image, 150, 460, 30, 30, c.first), 0.9);
        EXPECT_GT(ShareNear(image, 150, 555, 30, 30, kClose), 0.9);
        // Dimmed screen outside the panel: darker than the panel by far.
        auto corner = PixelAt(image, 10, 10);
        EXPECT_LT(corner.r + corner.g + corner.b, 200);
        ASSERT_EQ(popup.Buttons().size(), 2u);
        EXPECT_EQ(popup.Buttons()[0]->gameObject().Name(), "First");
        popup.Hide(false);
        world.engine().Destroy(popup.gameObject());
    }
}

}  // namespace
