/*
 * Drives InterstitialAd with a simulated engine and a recorder of SDK calls, covering the pause
 * rule, refusals, failed displays, load retries and the return from the background. Tests fire the
 * SDK's callbacks by hand and move time with Advance. Shows() and Loads() count what was recorded
 * since the last Clear, so where a test clears decides what its numbers mean.
 */
#include "game/services/InterstitialAd.h"

#include "game/services/testing/AdTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace Corvel::Testing {
namespace {

using Sdk::AdFormat;

class InterstitialAdTest : public AdTest {
protected:
    // Init already asks for a load; the Clear at the end drops it, so a test's counts start at 0.
    // Readiness is set by hand because ShowAd refuses without it.
    InterstitialAd& StartAd() {
        auto& ad = world_.engine().CreateObject("Ads").AddComponent<InterstitialAd>();
        world_.RunFrame();
        ad.Init();
        ads_->SetReady(AdFormat::Interstitial, true);
        recorder_->Clear();
        return ad;
    }
    // Shows and dismisses one interstitial.
    void ShowAndDismiss(InterstitialAd& ad) {
        ad.ShowAd();
        ads_->FireHidden(AdFormat::Interstitial, ad.InterstitialAdUnitId);
        // Drops the show and also the load that the dismissal started.
        recorder_->Clear();
    }
    std::size_t Shows() const { return recorder_->Calls("ads", "show").size(); }
    std::size_t Loads() const { return recorder_->Calls("ads", "load").size(); }
};

TEST(InterstitialAdPause, ElapsedWholeSecondsTruncatesAndSaturates) {
    using namespace std::chrono;
    const auto t0 = system_clock::time_point(seconds(1'800'000'000));
    constexpr int kMax = std::numeric_limits<int>::max();
    // Each case measures from `from` to t0 + after. The last one goes back 876,000 hours, which is
    // 3,153,600,000 s and above the largest int of 2,147,483,647, so it saturates just as a
    // missing start does.
    struct Case {
        std::optional<system_clock::time_point> from;
        system_clock::duration after;
        int expected;
    } cases[] = {
        {t0, milliseconds(59'900), 59},
        {t0, seconds(60), 60},
        {t0, milliseconds(0), 0},
        {std::nullopt, seconds(0), kMax},
        {t0 - hours(24 * 365 * 100), seconds(0), kMax},  // beyond the int range
    };
    for (const auto& c : cases)
        EXPECT_EQ(InterstitialAd::ElapsedWholeSeconds(c.from, t0 + c.after), c.expected)
            << duration_cast<milliseconds>(c.after).count();
}

TEST_F(InterstitialAdTest, ThePauseHoldsAnInterstitialBackUntilItsWholeSecondsHavePassed) {
    UseRemoteValues({{"ad_timeout", "60"}});
    auto& ad = StartAd();
    ad.ShowAd();
    EXPECT_EQ(Shows(), 1u) << "the first show after installation is never held back";
    EXPECT_EQ(world_.engine().TimeScale(), 0.0f);
    EXPECT_TRUE(MenuLogic::InAd);
    // OnHidden sets viewedTime here, so the 60 s are counted from this point.
    ads_->FireHidden(AdFormat::Interstitial, ad.InterstitialAdUnitId);
    EXPECT_EQ(world_.engine().TimeScale(), 1.0f);
    EXPECT_FALSE(MenuLogic::InAd);
    // The one load is the replacement asked for at dismissal; the load from Init was cleared in
    // StartAd.
    EXPECT_EQ(Loads(), 1u);
    recorder_->Clear();

    // 59.9 s truncates to 59, which is below 60. The further 0.1 s makes 60, and the rule lets an
    // equal value through.
    world_.Advance(59.9);
    ad.ShowAd();
    EXPECT_EQ(Shows(), 0u);
    EXPECT_TRUE(world_.log().Contains("Время с предыдущего показа = 59c"));
    EXPECT_TRUE(world_.log().Contains("Межстраничная реклама не готова"));
    EXPECT_EQ(Loads(), 0u) << "a refused show starts no load";
    world_.Advance(0.1);
    ad.ShowAd();
    EXPECT_EQ(Shows(), 1u);
}

TEST_F(InterstitialAdTest, WithNoPauseEveryReadyInterstitialShows) {
    auto& ad = StartAd();
    // No time is advanced between rounds, so after the first dismissal elapsed is 0 and a show
    // passes only if the timeout is not above 0. Each round shows twice; the count is read before
    // ShowAndDismiss adds the second show and clears.
    for (int i = 0; i < 3; ++i) {
        ad.ShowAd();
        EXPECT_EQ(Shows(), 1u) << i;
        ShowAndDismiss(ad);
    }
}

TEST_F(InterstitialAdTest, NoAdsOrNoReadyAdShowsNothing) {
    auto& ad = StartAd();
    ads_->SetReady(AdFormat::Interstitial, false);
    ad.ShowAd();
    EXPECT_EQ(Shows(), 0u);
    // Readiness is restored first, so the second refusal can come only from the preference.
    ads_->SetReady(AdFormat::Interstitial, true);
    world_.prefs().SetInt(InterstitialAd::NO_ADS_KEY, 1);
    ad.ShowAd();
    EXPECT_EQ(Shows(), 0u);
    EXPECT_EQ(world_.engine().TimeScale(), 1.0f);
    EXPECT_FALSE(MenuLogic::InAd);
}

TEST_F(InterstitialAdTest, ResetTimerRestartsThePauseOnlyOnceTheComponentWasAskedFor) {
    UseRemoteValues({{"ad_timeout", "30"}});
    auto& ad = StartAd();
    InterstitialAd::ResetTimer();
    EXPECT_FALSE(ad.viewedTime.has_value()) << "nobody asked for the instance yet";
    // This call is what fills the cache that ResetTimer reads.
    ASSERT_EQ(InterstitialAd::Instance(), &ad);
    InterstitialAd::ResetTimer();
    ad.ShowAd();
    EXPECT_EQ(Shows(), 0u);
    // Exactly 30 s passes, since only a smaller value is refused.
    world_.Advance(30.0);
    ad.ShowAd();
    EXPECT_EQ(Shows(), 1u);
}

TEST_F(InterstitialAdTest, AnInterstitialThatFailsToDisplayLeavesNoInAdState) {
    UseRemoteValues({{"ad_timeout", "60"}});
    auto& ad = StartAd();
    ad.ShowAd();
    // The code -23 matters only in that the log must repeat it.
    ads_->FireDisplayFailed(AdFormat::Interstitial, ad.InterstitialAdUnitId, -23);
    EXPECT_EQ(world_.engine().TimeScale(), 1.0f);
    EXPECT_FALSE(MenuLogic::InAd);
    EXPECT_TRUE(world_.log().Contains("Interstitial failed to display with error code: -23"));
    EXPECT_EQ(Loads(), 1u);
    // Nothing was seen, so the pause did not restart.
    EXPECT_FALSE(ad.viewedTime.has_value());
}

TEST_F(InterstitialAdTest, LoadFailuresRetryAfterTwoFourAndThenEightSeconds) {
    auto& ad = StartAd();
    // OnLoaded is never fired, so the attempt count goes 1, 2, 3 and stays at 3. Each delay is
    // checked 0.05 s before it ends and 0.05 s after.
    for (double delay : {2.0, 4.0, 8.0, 8.0}) {
        ads_->FireLoadFailed(AdFormat::Interstitial, ad.InterstitialAdUnitId);
        const std::size_t before = Loads();
        world_.Advance(delay - 0.05);
        EXPECT_EQ(Loads(), before) << delay;
        world_.Advance(0.1);
        EXPECT_EQ(Loads(), before + 1) << delay;
    }
}

TEST_F(InterstitialAdTest, TheReturnFromTheBackgroundShowsOneAfterASecondWhenSwitchedOn) {
    for (const char* value : {"0", "1"}) {
        UseRemoteValues({{"abReturnInterstitial", value}});
        auto& ad = StartAd();
        world_.engine().Background(Seconds(30.0));
        // 0.95 s is just short of RETURN_DELAY_SECONDS, and the next 0.1 s takes it to 1.05 s.
        world_.Advance(0.95);
        EXPECT_EQ(Shows(), 0u) << value;
        world_.Advance(0.1);
        EXPECT_EQ(Shows(), std::string(value) == "1" ? 1u : 0u) << value;
        // Puts the time scale back to 1 after the round that showed an ad; the next round waits in
        // scaled time.
        ads_->FireHidden(AdFormat::Interstitial, ad.InterstitialAdUnitId);
        // A component left over from the first round would answer the next resume too and add a
        // second show.
        world_.engine().Destroy(ad.gameObject());
        world_.RunFrame();
        recorder_->Clear();
    }
}

TEST_F(InterstitialAdTest, NoAdsAlsoStopsTheInterstitialOnReturn) {
    UseRemoteValues({{"abReturnInterstitial", "1"}});
    StartAd();
    world_.prefs().SetInt(InterstitialAd::NO_ADS_KEY, 1);
    world_.engine().Background(Seconds(30.0));
    // Twice the return delay, so the routine has reached ShowAd and been refused there.
    world_.Advance(2.0);
    EXPECT_EQ(Shows(), 0u);
}

}  // namespace
}  // namespace Corvel::Testing
