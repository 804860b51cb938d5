// The level sequencing popups drawn through the whole front end and checked by what their pixels
// mean.
#include "apps/game/LevelPopups.h"

#include "apps/frontend/TestScene.h"
#include "game/app/LocaleManager.h"
#include "game/app/PlayerPrefsHelper.h"
#include "game/app/StringsLoader.h"
#include "game/level/LevelLoader.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

namespace {

using namespace Corvel;
using namespace Corvel::TestScene;

// 540 x 960: the popups' 1080 x 1920 canvas at half scale.
constexpr int kWidth = 540, kHeight = 960;
const Rgba kShutter{23, 31, 48}, kIndicator{250, 194, 56}, kPanel{237, 227, 199}, kRetry{51, 178, 89},
    kClose{140, 145, 158}, kFacebook{59, 89, 153}, kGaugeFull{224, 74, 58}, kDriveFace{214, 218, 226},
    kText{41, 46, 61};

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

TEST_F(LevelPopupsTest, AWriteThatDidNotStickShowsTheDrawnNoSpacePopupWithItsFullDriveAndRetryButton) {
    Utils::LocaleManager::SetLocaleData(StringsLoader::ReadTable("en").value_or(""));
    auto& object = world.engine().CreateObject("PlayerPrefsHelper");
    object.SetActive(false);
    auto& writer = object.AddComponent<PlayerPrefsHelper>();
    LevelPopups::Apply(writer);
    object.SetActive(true);
    world.prefs().SetFailWrites(true);
    writer.SetInt("currentLevel", 7);
    ASSERT_NE(writer.NoSpacePopup(), nullptr);
    for (int i = 0; i < 60; ++i) front->Step(1.0 / 60);  // the writer shows it animated
    auto image = Shot("no-space");
    // Panel 860 x 760 units around the centre: 430 x 380 pixels from (55, 290).
    EXPECT_GT(ShareNear(image, 70, 300, 400, 15, kPanel), 0.9);
    // The picture above the message: the drive's face and its gauge, full to the end in red.
    EXPECT_GT(ShareNear(image, 235, 377, 70, 8, kGaugeFull, 30), 0.9);
    EXPECT_GT(ShareNear(image, 225, 356, 60, 12, kDriveFace, 30), 0.9);
    // The localised message in dark text on the panel, wrapped onto the lines between picture and button.
    auto texts = writer.NoSpacePopup()->gameObject().GetComponentsInChildren<Text>(true);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0]->text, Utils::LocaleManager::GetString("NO_SPACE_MESSAGE"));
    EXPECT_NE(texts[0]->text, "NO_SPACE_MESSAGE");
    const double ink = ShareNear(image, 80, 440, 380, 90, kText, 60);
    EXPECT_GT(ink, 0.03);
    EXPECT_LT(ink, 0.6);
    // One retry button at the bottom, left of its caption.
    EXPECT_GT(ShareNear(image, 150, 585, 30, 30, kRetry), 0.9);
    auto corner = PixelAt(image, 10, 10);
    EXPECT_LT(corner.r + corner.g + corner.b, 200);

    // Retry hides it (and it goes), the write now sticks.
    world.prefs().SetFailWrites(false);
    ASSERT_EQ(writer.NoSpacePopup()->Buttons().size(), 1u);
    writer.NoSpacePopup()->GetButton(0)->Press();
    for (int i = 0; i < 60; ++i) front->Step(1.0 / 60);
    EXPECT_EQ(writer.NoSpacePopup(), nullptr);
    EXPECT_EQ(world.prefs().GetInt("currentLevel"), 7);
    EXPECT_LT(ShareNear(Shot("no-space-gone"), 70, 300, 400, 15, kPanel), 0.1);
}

TEST_F(LevelPopupsTest, TheComingSoonPopupShowsItsClockAndOneCloseButton) {
    auto& popup = Show(LevelPopups::ComingSoon());
    auto image = Shot("coming-soon");
    EXPECT_GT(ShareNear(image, 70, 300, 400, 15, kPanel), 0.9);
    // The picture above the message: a clock face with a hand pointing up from its centre.
    EXPECT_GT(ShareNear(image, 232, 392, 20, 20, kIndicator), 0.9);
    EXPECT_GT(ShareNear(image, 268, 350, 4, 20, kText, 40), 0.8);
    EXPECT_LT(ShareNear(image, 250, 350, 4, 20, kText, 40), 0.1);
    EXPECT_GT(ShareNear(image, 150, 585, 30, 30, kClose), 0.9);
    EXPECT_EQ(popup.Buttons().size(), 1u);
}

TEST_F(LevelPopupsTest, TheSequencerGetsEveryTemplate) {
    auto& object = world.engine().CreateObject("LevelLoader");
    object.SetActive(false);
    auto& loader = object.AddComponent<LevelLoader>();
    LevelPopups::Apply(loader);
    EXPECT_EQ(loader.shutterPopupTemplate.Name(), "ShutterPopup");
    EXPECT_EQ(loader.disconnectPopupTemplate.Name(), "DisconnectPopup");
    EXPECT_EQ(loader.facebookPopupTemplate.Name(), "FacebookPopup");
    EXPECT_EQ(loader.comingSoonPopupTemplate.Name(), "ComingSoonPopup");
}

}  // namespace
