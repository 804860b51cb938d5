// The daily-reward popup: its days, the take button, the ad coin and the count animation.
#include "game/meta/PopupDaily.h"

#include "game/app/Currency.h"
#include "game/meta/DailyController.h"
#include "game/services/RewardedAd.h"
#include "game/services/testing/AdTestSupport.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupTemplate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Corvel;

// Holds the world that the daily popup tests share: a fixed clock, a rewarded-ad service, a wallet
// of 7 coins and a zero local time offset. A test calls Cycle first, to set the day and whether
// its gift is available, and then Open.
class PopupDailyTest : public Testing::AdTest {
protected:
    PopupDailyTest() {
        // Noon, so that an hour ago is the same day.
        world_.clock().SetUtc(std::chrono::sys_days(std::chrono::year_month_day{
                                  std::chrono::year(2027), std::chrono::month(1), std::chrono::day(5)}) +
                              std::chrono::hours(12));
        rewarded = &world_.engine().CreateObject("Rewarded").AddComponent<RewardedAd>();
        rewarded->Init();
        Currency::Instance()->Set(7);
        DailyController::LocalOffset() = [](DailyController::TimePoint) { return std::chrono::seconds(0); };
    }
    // The local offset is static state that outlives the fixture, so the system function is put
    // back here; otherwise the zero offset would leak into later tests in the same process.
    ~PopupDailyTest() override { DailyController::LocalOffset() = &DailyController::SystemOffset; }

    // The cycle at `day`, its gift available or not, seen an hour ago.
    void Cycle(int day, bool available) {
        // All three preferences are written before this helper asks for the controller, so the
        // day, the availability and the last-seen time are in place together. With the clock at
        // noon the stored time is 11:00 of the same day, so no day change is involved.
        world_.prefs().SetInt(DailyController::DAILY_IND_KEY, day);
        world_.prefs().SetInt(DailyController::DAILY_AVAILABLE_KEY, available ? 1 : 0);
        world_.prefs().SetString(DailyController::DAILY_DAY_KEY,
                                 DailyController::FormatUtc(world_.engine().UtcNow() - std::chrono::hours(1)));
        DailyController::Instance();
        world_.RunFrame();
    }
    // Builds a popup from a fresh template on each call and shows it without animation. The frame
    // run before returning gives the popup its start, so tests see labels and states already
    // filled in. The member popup then points at the newest instance.
    PopupDaily& Open() {
        PopupTemplate t("PopupDailyBonus", [](Popup& p) {
            p.showDuration = p.hideDuration = 0;
            p.destroyOnHide = true;
            auto& daily = p.gameObject().AddComponent<PopupDaily>();
            daily.container = &GameObject::Create("Content", &p.gameObject()).AddComponent<RectTransform>();
            daily.coinText = &GameObject::Create("Coins", &p.gameObject()).AddComponent<Text>();
            daily.adButton = &GameObject::Create("Ad", &p.gameObject()).AddComponent<Button>();
            daily.adPs = &GameObject::Create("AdCoins", &p.gameObject()).AddComponent<ParticleSystem>();
            // Buttons are appended in day order, so the index in dailyButtons is the day number
            // that the tests use.
            for (int d = 0; d < 7; ++d) {
                auto& o = GameObject::Create("Day" + std::to_string(d), &p.gameObject());
                auto& day = o.AddComponent<DailyButton>();
                // Each label starts as "seventh", so a test can tell a label the popup wrote from
                // one it left alone.
                day.coinCount = &GameObject::Create("Gift", &o).AddComponent<Text>("seventh");
                day.progressor = &o.AddComponent<ProgressIndicator>();
                day.takeButton = &o.AddComponent<Button>();
                day.coinParticles = &o.AddComponent<ParticleSystem>();
                daily.dailyButtons.push_back(&day);
            }
        });
        popup = t.Instantiate();
        popup->Show(false);
        world_.RunFrame();
        return *popup->gameObject().GetComponent<PopupDaily>();
    }
    std::vector<int> States(PopupDaily& daily) {
        std::vector<int> out;
        for (auto& d : daily.dailyButtons) out.push_back(d->ProgressValue());
        return out;
    }
    std::vector<bool> Pressable(PopupDaily& daily) {
        std::vector<bool> out;
        for (auto& d : daily.dailyButtons) out.push_back(d->takeButton->IsInteractable());
        return out;
    }

    RewardedAd* rewarded = nullptr;
    Popup* popup = nullptr;
};

TEST_F(PopupDailyTest, TheDaysShowTheirGiftsAndOnlyTodaysAvailableGiftCanBeTaken) {
    Cycle(3, true);
    auto& daily = Open();
    const std::vector<std::string> labels{"+1", "+2", "+2", "+2", "+3", "+3", "seventh"};
    for (std::size_t d = 0; d < 7; ++d) EXPECT_EQ(daily.dailyButtons[d]->coinCount->GetText(), labels[d]) << d;
    // With day 3 current, days 0 to 2 show TAKEN (2), day 3 shows TO_TAKE (1), and the later days
    // keep their initial 0.
    EXPECT_EQ(States(daily), (std::vector<int>{2, 2, 2, 1, 0, 0, 0}));
    EXPECT_EQ(Pressable(daily), (std::vector<bool>{false, false, false, true, false, false, false}));
    EXPECT_EQ(daily.coinText->GetText(), "7");
    EXPECT_EQ(daily.container->bottom, 0);
    EXPECT_EQ(daily.container->top, 390);

    daily.dailyButtons[3]->takeButton->Press();
    // The second press must pay nothing: the wallet goes from 7 to 9 by day 3's gift of 2, not to
    // 11.
    daily.dailyButtons[3]->takeButton->Press();
    EXPECT_EQ(Currency::Instance()->Count(), 9);
    EXPECT_EQ(daily.dailyButtons[3]->ProgressValue(), 2);
    EXPECT_TRUE(daily.dailyButtons[3]->coinParticles->IsPlaying());
    EXPECT_FALSE(daily.dailyButtons[3]->takeButton->IsInteractable());

    // Reopened the same day: day 3 taken, nothing to take.
    popup->Hide(false);
    // The frame lets the hidden popup go before another is opened.
    world_.RunFrame();
    auto& again = Open();
    EXPECT_EQ(States(again), (std::vector<int>{2, 2, 2, 2, 0, 0, 0}));
    EXPECT_EQ(Pressable(again), std::vector<bool>(7, false));
}

TEST_F(PopupDailyTest, TheAdButtonWaitsForAnAdAndItsCoinIsCountedUpOnTheLabel) {
    Cycle(0, false);
    auto& daily = Open();
    EXPECT_FALSE(daily.adButton->IsInteractable());
    ads_->SetReady(Sdk::AdFormat::Rewarded, true);
    // Just over one REFRESH_SECONDS period, so the periodic check has run once since the ad became
    // ready.
    world_.Advance(0.55);
    ASSERT_TRUE(daily.adButton->IsInteractable());
    daily.adButton->Press();
    EXPECT_EQ(rewarded->reward, RewardedAd::REWARD_CURRENCY);
    // The ad's callbacks are played in the order displayed, reward, hidden, and the coin is
    // checked only after the following frame.
    ads_->FireDisplayed(Sdk::AdFormat::Rewarded, rewarded->RewardedAdUnitId);
    ads_->FireReward(rewarded->RewardedAdUnitId);
    ads_->FireHidden(Sdk::AdFormat::Rewarded, rewarded->RewardedAdUnitId);
    world_.RunFrame();
    EXPECT_EQ(Currency::Instance()->Count(), 8);
    EXPECT_TRUE(daily.adPs->IsPlaying());
    EXPECT_TRUE(daily.updating);
    // Longer than the one-second count, so the final number is on the label and the pulse is back
    // at scale 1.
    world_.Advance(1.6);
    EXPECT_FALSE(daily.updating);
    EXPECT_EQ(daily.coinText->GetText(), "8");
    EXPECT_FLOAT_EQ(daily.coinText->gameObject().transform().localScale.x, 1);
}

TEST_F(PopupDailyTest, ClosingStopsListeningAndTheCountAnimation) {
    Cycle(0, true);
    auto& daily = Open();
    // Exactly one listener shows that the popup registered once, which gives the zero counts after
    // closing their meaning.
    EXPECT_EQ(EventController::ListenerCount(EventMessage::OnBannerShown), 1u);
    EventController::Invoke(EventMessage::OnBannerShown);
    EXPECT_EQ(daily.container->bottom, 130);
    // Starts a count animation that is still running when the popup closes on the next line.
    Currency::Instance()->Add(5, "test");
    popup->Hide(false);
    world_.RunFrame();
    for (auto message : {EventMessage::OnAdCurrencySuccess, EventMessage::OnCurrencyCountChanged, EventMessage::OnBannerShown,
                         EventMessage::OnBannerHidden})
        EXPECT_EQ(EventController::ListenerCount(message), 0u) << EventMessageName(message);
    // Runs time past the end of the abandoned count. Nothing is asserted: a callback still tied to
    // the destroyed popup would have its chance to run here.
    world_.Advance(2.0);
}

}  // namespace
