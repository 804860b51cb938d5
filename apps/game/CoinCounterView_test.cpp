// The coin counter drawn through the whole front end and checked by what its pixels mean, while
// its count animates on the engine's stepped time.
#include "apps/game/CoinCounterView.h"

#include "apps/frontend/TestScene.h"
#include "game/app/EventController.h"
#include "platform/engine/World.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace Corvel;
using namespace Corvel::TestScene;

// 540 x 960: the 1080 x 1920 canvas at half scale. The pill's centre is 200 x 240 units in from
// the top right: (440, 120) pixels; the coin 115 units left of it, the badge 130 right.
constexpr int kWidth = 540, kHeight = 960;
constexpr int kCoinX = 382, kBadgeX = 505, kRowY = 120;
const Rgba kGold{250, 199, 51}, kGreen{64, 191, 89}, kPill{50, 66, 102};

class CoinCounterViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineLog::SetEcho(false);
        EventController::ResetForTesting();
        std::string error;
        front = OpenHeadless(world.engine(), kWidth, kHeight, error);
        ASSERT_NE(front, nullptr) << error;
        view = CoinCounterView::Build(world.engine());
    }
    RgbaImage Shot(const std::string& name, int frames = 1) {
        for (int i = 0; i < frames; ++i) front->Step(1.0 / 60);
        auto image = front->Capture();
        KeepForViewing(image, "CoinCounter-" + name);
        return image;
    }
    // The texts drawn in the last frame.
    std::vector<std::string> Texts() const { return DrawnTexts(*front); }
    static bool Has(const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    World world;
    std::unique_ptr<FrontEnd> front;
    CoinCounterView view;
};

TEST_F(CoinCounterViewTest, TheCounterShowsTheCoinThePlayBadgeAtZeroAndThePriceBadgeWithCoins) {
    Shot("start");
    EventController::Invoke(EventMessage::OnCurrencyCountChanged, 0);
    auto empty = Shot("empty", 40);
    EXPECT_GT(ShareNear(empty, kCoinX - 5, kRowY - 5, 10, 10, kGold), 0.9);  // the coin's face
    EXPECT_GT(ShareNear(empty, kBadgeX - 15, kRowY - 3, 4, 6, kGreen), 0.9);  // the play badge
    EXPECT_LT(ShareNear(empty, kBadgeX - 15, kRowY - 3, 4, 6, kGold), 0.1);
    EXPECT_GT(ShareNear(empty, 400, 95, 60, 8, kPill, 25), 0.8);  // the pill behind the number
    EXPECT_LT(ShareNear(empty, 300, 95, 40, 50, kPill, 25), 0.05);  // and nothing of it left of the coin
    EXPECT_TRUE(Has(Texts(), "0"));

    EventController::Invoke(EventMessage::OnCurrencyCountChanged, 120);
    auto full = Shot("counted", 40);
    EXPECT_GT(ShareNear(full, kBadgeX - 15, kRowY - 3, 4, 6, kGold), 0.9);  // the "+" badge
    EXPECT_LT(ShareNear(full, kBadgeX - 15, kRowY - 3, 4, 6, kGreen), 0.1);
    EXPECT_TRUE(Has(Texts(), "120"));
    // The number is drawn in white over the pill: some of its box is far from the pill's colour.
    EXPECT_LT(ShareNear(full, 420, 105, 50, 30, kPill, 25), 0.9);
}

TEST_F(CoinCounterViewTest, TheNumberCountsThroughTheValuesBetweenAndPulsesWhileItDoes) {
    EventController::Invoke(EventMessage::OnCurrencyCountChanged, 0);
    Shot("zero", 40);
    EventController::Invoke(EventMessage::OnCurrencyCountChanged, 500);
    std::vector<int> shown;
    for (int frame = 0; frame < 40; ++frame) {
        Shot("counting", 1);
        for (const auto& text : Texts())
            if (!text.empty() && std::all_of(text.begin(), text.end(), ::isdigit)) {
                shown.push_back(std::stoi(text));
                break;
            }
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](int v) { return v > 100 && v < 400; }));
    EXPECT_EQ(shown.back(), 500);

    // Half way through the pulse the number is drawn larger than at rest.
    EventController::Invoke(EventMessage::OnCurrencyCountChanged, 9);
    float restSize = 0, pulsedSize = 0;
    for (const auto* t : front->LastDrawList().All<TextCommand>()) restSize = std::max(restSize, t->pixelSize);
    Shot("pulse", 18);
    for (const auto* t : front->LastDrawList().All<TextCommand>()) pulsedSize = std::max(pulsedSize, t->pixelSize);
    EXPECT_GT(pulsedSize, restSize * 1.2f);
}

}  // namespace
