// The placeholder advertisements drawn through the whole front end while the ad stand-in shows
// them, checked by what their pixels mean.
#include "apps/game/AdPlaceholder.h"

#include "apps/frontend/TestScene.h"
#include "platform/engine/World.h"
#include "platform/sdk/AdMediation.h"
#include "platform/sdk/RecordingAdMediation.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace Corvel;
using namespace Corvel::TestScene;
using Sdk::AdFormat;

constexpr int kWidth = 540, kHeight = 960;
const Rgba kScreen{200, 60, 60}, kCurtain{13, 15, 23}, kCard{148, 217, 255};

class AdPlaceholderTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineLog::SetEcho(false);
        Sdk::AdMediation::SetShared(ads);
        std::string error;
        front = OpenHeadless(world.engine(), kWidth, kHeight, error);
        ASSERT_NE(front, nullptr) << error;
        // A screen of the game under the overlay, in a colour of its own.
        auto& screen = world.engine().CreateObject("Screen");
        screen.AddComponent<Canvas>();
        auto& fill = GameObject::Create("Fill", &screen);
        fill.AddComponent<RectTransform>().StretchToParent();
        fill.AddComponent<Image>().color = {kScreen.r / 255.0f, kScreen.g / 255.0f, kScreen.b / 255.0f, 1};
        AdPlaceholder::Build(world.engine());
    }
    void TearDown() override { Sdk::AdMediation::SetShared(nullptr); }

    RgbaImage Shot(const std::string& name, int frames = 2) {
        for (int i = 0; i < frames; ++i) front->Step(1.0 / 60);
        auto image = front->Capture();
        KeepForViewing(image, "AdPlaceholder-" + name);
        return image;
    }
    bool Drawn(const std::string& text) const {
        const auto texts = front->LastDrawList().All<TextCommand>();
        return std::any_of(texts.begin(), texts.end(), [&](const TextCommand* t) { return t->text == text; });
    }

    World world;
    std::shared_ptr<Sdk::LocalAdMediation> ads = std::make_shared<Sdk::LocalAdMediation>();
    std::unique_ptr<FrontEnd> front;
};

TEST_F(AdPlaceholderTest, AFullScreenAdCoversTheScreenForItsSecondAndThenLeavesIt) {
    const struct {
        AdFormat format;
        const char* title;
    } cases[] = {{AdFormat::Rewarded, "Rewarded video"}, {AdFormat::Interstitial, "Interstitial"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_GT(ShareNear(Shot("before"), 0, 0, kWidth, kHeight, kScreen, 12), 0.99);
        ads->Show(c.format, "unit");
        auto up = Shot(c.title);
        EXPECT_EQ(ShareNear(up, 0, 0, kWidth, kHeight, kScreen, 12), 0.0);  // nothing of the screen shows
        EXPECT_GT(ShareNear(up, 0, 0, kWidth, 150, kCurtain, 12), 0.98);    // the curtain above the card
        EXPECT_GT(ShareNear(up, 80, 250, 380, 40, kCard, 12), 0.95);        // the card's top
        EXPECT_TRUE(Drawn("Advertisement"));
        EXPECT_TRUE(Drawn(c.title));
        world.Advance(1.05);  // the stand-in's second of real time
        auto after = Shot("after");
        EXPECT_GT(ShareNear(after, 0, 0, kWidth, kHeight, kScreen, 12), 0.99);
    }
}

TEST_F(AdPlaceholderTest, TheBannerIsAStripAlongTheBottomWhileItIsVisible) {
    ads->ShowBanner("banner");
    auto shown = Shot("banner");
    // 130 of the 1920 reference units: 65 pixels along the bottom.
    EXPECT_GT(ShareNear(shown, 0, kHeight - 60, 60, 55, kCard, 12), 0.95);
    EXPECT_GT(ShareNear(shown, 0, kHeight - 75, kWidth, 8, kScreen, 12), 0.99);
    EXPECT_GT(ShareNear(shown, 0, 0, kWidth, kHeight - 70, kScreen, 12), 0.99);
    EXPECT_TRUE(Drawn("Advertisement"));
    ads->HideBanner("banner");
    EXPECT_GT(ShareNear(Shot("banner-hidden"), 0, 0, kWidth, kHeight, kScreen, 12), 0.99);
}

TEST_F(AdPlaceholderTest, WithAnotherAdSdkNothingIsDrawn) {
    ads->ShowBanner("banner");
    ads->Show(AdFormat::Rewarded, "unit");
    Sdk::AdMediation::SetShared(std::make_shared<Sdk::RecordingAdMediation>(std::make_shared<Sdk::Recorder>()));
    EXPECT_GT(ShareNear(Shot("other"), 0, 0, kWidth, kHeight, kScreen, 12), 0.99);
}

}  // namespace
