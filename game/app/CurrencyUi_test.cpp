// The coin counter's animation on the engine's stepped time.
#include "game/app/CurrencyUi.h"

#include "game/app/EventController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/ui/Popup.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

namespace Corvel {
namespace {

// Builds by hand what the scene would supply: a root with a canvas and the counter, and four
// children for the two labels, the price and the ad.
class CurrencyUiTest : public ::testing::Test {
protected:
    CurrencyUiTest() {
        EngineLog::SetEcho(false);
        // The bus is static and outlives each test, so listeners left by an earlier one must go
        // first.
        EventController::ResetForTesting();
        auto& root = world.engine().CreateObject("Coins");
        canvas = &root.AddComponent<Canvas>();
        auto label = [&](const char* name) -> Text& {
            // Each label gets an object of its own, because the pulse scales the object and not
            // the text.
            auto& o = GameObject::Create(name, &root);
            o.AddComponent<RectTransform>();
            return o.AddComponent<Text>();
        };
        text = &label("Count");
        text1 = &label("CountShadow");
        price = &GameObject::Create("Price", &root);
        ad = &GameObject::Create("Ad", &root);
        // Added after the canvas, which the counter looks up when it is enabled.
        ui = &root.AddComponent<CurrencyUi>();
        ui->_text = text;
        ui->_text1 = text1;
        ui->_priceObject = price;
        ui->_adObject = ad;
    }

    // Goes through the bus, not straight to the handler, so the subscription is tested as well.
    void Change(int count) { EventController::Invoke(EventMessage::OnCurrencyCountChanged, count); }
    // stoi throws on text with no number, so call this only once a count has been drawn.
    int Shown() const { return std::stoi(text->GetText()); }

    World world;
    Canvas* canvas = nullptr;
    Text* text = nullptr;
    Text* text1 = nullptr;
    GameObject* price = nullptr;
    GameObject* ad = nullptr;
    CurrencyUi* ui = nullptr;
};

TEST_F(CurrencyUiTest, CountsUpFromAnEmptyLabelEasedOverHalfASecondOnBothLabels) {
    // One frame first, so that the counter is enabled and listening when the message comes.
    world.RunFrame();
    Change(100);
    EXPECT_TRUE(ui->updating);
    // In-out cubic: slow at first, near half way at half time (the count starts a frame late and
    // the labels show the value of the frame before), slow at the end.
    world.Advance(0.1);
    // At 0.1 of 0.5 s the curve gives 4 * 0.2^3 = 0.032, about 3 of 100; a linear count would show
    // about 20 and fail the upper bound.
    EXPECT_GT(Shown(), 0);
    EXPECT_LT(Shown(), 10);
    world.Advance(0.15);
    // Half time is 50 on the curve; the wide range allows for the frames of delay.
    EXPECT_GT(Shown(), 30);
    EXPECT_LT(Shown(), 60);
    EXPECT_EQ(text1->GetText(), text->GetText());
    // Brings the total to 0.55 s, just past the end of the count.
    world.Advance(0.3);
    EXPECT_FALSE(ui->updating);
    EXPECT_EQ(text->GetText(), "100");
    EXPECT_EQ(text1->GetText(), "100");
}

TEST_F(CurrencyUiTest, EachLabelPulsesToOnePointThreeAndBack) {
    world.RunFrame();
    Change(5);
    // The turning point of the pulse: the way out takes 0.3 s. The 0.35 s below then covers the
    // way back with a little to spare, so the scale can be compared with 1 directly.
    world.Advance(0.3);
    EXPECT_NEAR(text->transform().localScale.x, 1.3f, 0.02f);
    EXPECT_NEAR(text1->transform().localScale.y, 1.3f, 0.02f);
    world.Advance(0.35);
    EXPECT_FLOAT_EQ(text->transform().localScale.x, 1.0f);
    EXPECT_FLOAT_EQ(text1->transform().localScale.y, 1.0f);
}

TEST_F(CurrencyUiTest, ThePriceObjectShowsFromOneCoinAndTheAdObjectOtherwise) {
    world.RunFrame();
    // 1 and 0 sit on either side of the limit. The cases run in sequence on one counter, so both
    // objects are switched on and off again.
    const struct {
        int count;
        bool price;
    } cases[] = {{1, true}, {0, false}, {250, true}, {-4, false}};
    for (const auto& c : cases) {
        Change(c.count);
        EXPECT_EQ(price->ActiveSelf(), c.price) << c.count;
        EXPECT_EQ(ad->ActiveSelf(), !c.price) << c.count;
    }
}

TEST_F(CurrencyUiTest, AChangeDuringACountStartsAgainFromTheNumberShownAndCountsDown) {
    world.RunFrame();
    Change(1000);
    world.Advance(0.25);
    const int midway = Shown();
    // Asserted, not just expected: the comparisons below mean something only if the count was
    // caught well between its ends.
    ASSERT_GT(midway, 300);
    ASSERT_LT(midway, 700);
    Change(10);
    world.RunFrame();
    // From the number shown, downwards: never above it, never below the target.
    EXPECT_LE(Shown(), midway);
    // About 0.2 s into the new count, roughly a quarter of the way down, so the number must lie
    // strictly between the two ends.
    world.Advance(0.2);
    EXPECT_GT(Shown(), 10);
    EXPECT_LT(Shown(), midway);
    world.Advance(0.4);
    EXPECT_EQ(text->GetText(), "10");
    EXPECT_EQ(text1->GetText(), "10");
}

TEST_F(CurrencyUiTest, ALabelThatShowsNoNumberCountsFromZero) {
    world.RunFrame();
    text->SetText("many");
    Change(40);
    // Checked before any frame runs, so this is the start value itself: "many" was read as 0.
    EXPECT_EQ(ui->tweenedValue, 0);
    world.Advance(0.6);
    EXPECT_EQ(text->GetText(), "40");
}

TEST_F(CurrencyUiTest, ADisabledCounterStillFollowsTheCountAndTheLevelEventsToggleTheCanvas) {
    world.RunFrame();
    ui->SetEnabled(false);
    Change(7);
    world.Advance(0.6);
    EXPECT_EQ(text->GetText(), "7");  // the completion sets the label even while disabled
    ui->SetEnabled(true);
    // Enabled again, the counter must still take a change, here from 7 to 8.
    Change(8);
    world.Advance(0.6);
    EXPECT_EQ(text->GetText(), "8");

    ui->OnLevelStarted();
    EXPECT_FALSE(canvas->Enabled());
    ui->OnLevelCompleted();
    EXPECT_TRUE(canvas->Enabled());
}

TEST_F(CurrencyUiTest, TheLevelStartShowsAViewOnTheSameObjectAtOnce) {
    // The fixture has no popup, so the other level test covers the path without one.
    auto& popup = ui->gameObject().AddComponent<Popup>();
    world.RunFrame();
    ui->OnLevelStarted();
    // No time passes between the call and this check, so a popup still animating would fail.
    EXPECT_EQ(popup.State(), PopupState::Shown);
}

}  // namespace
}  // namespace Corvel
