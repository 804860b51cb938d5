/*
 * Drives the component through a fake mediation SDK whose Fire calls stand for the callbacks, and
 * checks the recorded calls, the bus messages, the coins and the engine's time scale. StartAd
 * brings a test to the point where an ad is ready and the record is empty, and Watch plays one ad
 * in the order the SDK does. Bus messages are recorded only after RecordAdMessages, so the tests
 * that compare them call it first. Stored or remote values have to be set before StartAd.
 */
#include "game/services/RewardedAd.h"

#include "game/app/Currency.h"
#include "game/services/InterstitialAd.h"
#include "game/services/testing/AdTestSupport.h"

#include <gtest/gtest.h>

namespace Corvel::Testing {
namespace {

using Sdk::AdFormat;

class RewardedAdTest : public AdTest {
protected:
    // Stands in for the level session, so that a time or skip grant shows up as a "level" call in
    // the record.
    RewardedAdTest() {
        RewardedAd::Targets().OnTimeHasAdded = [this] { recorder_->Record("level", "OnTimeHasAdded"); };
        RewardedAd::Targets().SkipLevel = [this] { recorder_->Record("level", "SkipLevel"); };
    }
    ~RewardedAdTest() override {
        // The receivers are static and hold this fixture's this, so they must not outlive it.
        RewardedAd::Targets() = {};
        Currency::Targets() = {};
    }

    RewardedAd& StartAd() {
        world_.engine().CreateObject("Currency").AddComponent<Currency>();
        auto& ad = world_.engine().CreateObject("Ads").AddComponent<RewardedAd>();
        // The frame runs Start, which reads the stored count; a preference set after StartAd would
        // not be seen.
        world_.RunFrame();
        ad.Init();
        ads_->SetReady(AdFormat::Rewarded, true);
        // Drops what Init recorded, such as its first load, so Loads() counts from zero in the
        // tests.
        recorder_->Clear();
        return ad;
    }
    // Shows an ad for `tag` and plays it to its end, with or without the reward.
    void Watch(RewardedAd& ad, const std::string& tag, bool rewarded) {
        ad.ShowAd(tag);
        ads_->FireDisplayed(AdFormat::Rewarded, ad.RewardedAdUnitId);
        // The reward goes before the Hidden event, because OnDismissed decides by success whether
        // the ad counts.
        if (rewarded) ads_->FireReward(ad.RewardedAdUnitId);
        ads_->FireHidden(AdFormat::Rewarded, ad.RewardedAdUnitId);
    }
    std::size_t Loads() const { return recorder_->Calls("ads", "load").size(); }
};

TEST_F(RewardedAdTest, LoadFailuresRetryAfterTwoFourAndThenEightSecondsOfGameTime) {
    auto& ad = StartAd();
    // The third failure reaches the cap, so the fourth and fifth repeat its 8 s.
    const double expectedDelays[] = {2, 4, 8, 8, 8};
    for (double delay : expectedDelays) {
        ads_->FireLoadFailed(AdFormat::Rewarded, ad.RewardedAdUnitId);
        const std::size_t before = Loads();
        // Stops 0.05 s short of the delay and then steps 0.1 s across it: for 2 s, no load at 1.95
        // and one at 2.05. This pins the delay from both sides.
        world_.Advance(delay - 0.05);
        EXPECT_EQ(Loads(), before) << "a retry before " << delay << " s";
        world_.Advance(0.1);
        EXPECT_EQ(Loads(), before + 1) << "no retry at " << delay << " s";
    }
    // A load that succeeds starts the count again.
    ads_->FireLoaded(AdFormat::Rewarded, ad.RewardedAdUnitId);
    // After five failures the count stood at 3; a 1 here shows that the successful load cleared
    // it.
    ads_->FireLoadFailed(AdFormat::Rewarded, ad.RewardedAdUnitId);
    EXPECT_EQ(ad.rewardedRetryAttempt, 1);
}

TEST_F(RewardedAdTest, TheRetryWaitsWhileGameTimeStandsStill) {
    auto& ad = StartAd();
    ads_->FireLoadFailed(AdFormat::Rewarded, ad.RewardedAdUnitId);
    world_.engine().SetTimeScale(0.0f);
    // Five seconds would be more than enough for the 2 s wait, but at time scale 0 none of them
    // count. The full wait is still due afterwards, hence the 2.05 s below.
    world_.Advance(5.0);
    EXPECT_EQ(Loads(), 0u);
    world_.engine().SetTimeScale(1.0f);
    world_.Advance(2.05);
    EXPECT_EQ(Loads(), 1u);
}

// Each case lists the calls in their exact order, so a grant that came after the messages would
// fail. The tags without a grant here still send both messages.
TEST_F(RewardedAdTest, RewardsAreGrantedByTagBeforeTheMessages) {
    struct Case {
        const char* tag;
        std::vector<std::string> calls;
    } cases[] = {
        {"currency",
         {"bus.OnAdCurrencySuccess()", "bus.RewardedAdResult(\"currency\", true)",
          "bus.RewardedAdRewardReceived(\"currency\")"}},
        {"time",
         {"level.OnTimeHasAdded()", "bus.RewardedAdResult(\"time\", true)", "bus.RewardedAdRewardReceived(\"time\")"}},
        {"skipLevel",
         {"level.SkipLevel()", "bus.RewardedAdResult(\"skipLevel\", true)",
          "bus.RewardedAdRewardReceived(\"skipLevel\")"}},
        {"moneybox", {"bus.RewardedAdResult(\"moneybox\", true)", "bus.RewardedAdRewardReceived(\"moneybox\")"}},
        {"wheelSpin", {"bus.RewardedAdResult(\"wheelSpin\", true)", "bus.RewardedAdRewardReceived(\"wheelSpin\")"}},
        {"other", {"bus.RewardedAdResult(\"other\", true)", "bus.RewardedAdRewardReceived(\"other\")"}},
    };
    auto& ad = StartAd();
    RecordAdMessages();
    for (const auto& c : cases) {
        const int coins = Currency::Instance()->Count();
        ad.ShowAd(c.tag);
        // Cleared after ShowAd, which also drops the messages of the previous round's end, so only
        // the reward callback's calls are compared.
        recorder_->Clear();
        ads_->FireReward(ad.RewardedAdUnitId);
        std::vector<std::string> calls;
        // Other services are left out, since only the order between the grant and the bus matters
        // here.
        for (const auto& call : recorder_->Calls())
            if (call.service == "bus" || call.service == "level") calls.push_back(call.Text());
        EXPECT_EQ(calls, c.calls) << c.tag;
        EXPECT_EQ(Currency::Instance()->Count(), coins + (std::string(c.tag) == "currency" ? 1 : 0)) << c.tag;
        // Ends the ad, so that success is false again before the next case.
        ads_->FireHidden(AdFormat::Rewarded, ad.RewardedAdUnitId);
    }
}

TEST_F(RewardedAdTest, ASecondShowBeforeTheEndReplacesTheTagForTheGrant) {
    auto& ad = StartAd();
    RecordAdMessages();
    ad.ShowAd("moneybox");
    ad.ShowAd("currency");
    ads_->FireReward(ad.RewardedAdUnitId);
    // One coin proves that the later tag was used: "moneybox" would have added none.
    EXPECT_EQ(Currency::Instance()->Count(), 1);
    EXPECT_EQ(recorder_->Texts("bus", "RewardedAdResult"),
              std::vector<std::string>{"bus.RewardedAdResult(\"currency\", true)"});
}

// Follows both flags through one ad: InAd is true only between ShowAd and the display, and the
// time scale is 0 only between the display and the end.
TEST_F(RewardedAdTest, GameTimeStandsStillFromDisplayToDismissal) {
    auto& ad = StartAd();
    ad.ShowAd("time");
    EXPECT_TRUE(MenuLogic::InAd);
    EXPECT_EQ(recorder_->Texts("ads", "show"),
              std::vector<std::string>{"ads.show(\"rewarded\", \"" + ad.RewardedAdUnitId + "\")"});
    ads_->FireDisplayed(AdFormat::Rewarded, ad.RewardedAdUnitId);
    EXPECT_EQ(world_.engine().TimeScale(), 0.0f);
    EXPECT_FALSE(MenuLogic::InAd);
    ads_->FireHidden(AdFormat::Rewarded, ad.RewardedAdUnitId);
    EXPECT_EQ(world_.engine().TimeScale(), 1.0f);
    EXPECT_FALSE(MenuLogic::InAd);
    // The ad was ready, so ShowAd itself started no load and the single one comes from
    // OnDismissed.
    EXPECT_EQ(Loads(), 1u) << "the next ad is loaded after the dismissal";
}

TEST_F(RewardedAdTest, NoAdReadyStartsALoadAndShowsNothing) {
    auto& ad = StartAd();
    // Undoes the readiness that StartAd set, so CheckReady fails and ShowAd returns before it
    // touches InAd.
    ads_->SetReady(AdFormat::Rewarded, false);
    ad.ShowAd("currency");
    EXPECT_EQ(Loads(), 1u);
    EXPECT_TRUE(recorder_->Calls("ads", "show").empty());
    EXPECT_FALSE(MenuLogic::InAd);
    EXPECT_TRUE(world_.log().Contains("Реклама за награду НЕДОСТУПНА"));
}

TEST_F(RewardedAdTest, AnAdClosedBeforeItsRewardGrantsNothingAndReportsTheCancel) {
    auto& ad = StartAd();
    RecordAdMessages();
    Watch(ad, "currency", false);
    EXPECT_EQ(Currency::Instance()->Count(), 0);
    EXPECT_EQ(recorder_->Texts("bus"), std::vector<std::string>{"bus.RewardedAdResult(\"currency\", false)"});
    // A cancelled ad leaves the count alone, so it cannot bring a milestone nearer.
    EXPECT_EQ(ad.rewardCount, 0);
}

TEST_F(RewardedAdTest, AnAdThatFailsToDisplayLeavesNoInAdStateAndReportsTheFailure) {
    auto& ad = StartAd();
    RecordAdMessages();
    // With the scale left at 1, the check below would pass even if OnDisplayFailed never restored
    // it.
    world_.engine().SetTimeScale(0.0f);  // as a display that began and broke off
    ad.ShowAd("wheelSpin");
    ads_->FireDisplayFailed(AdFormat::Rewarded, ad.RewardedAdUnitId);
    EXPECT_EQ(world_.engine().TimeScale(), 1.0f);
    EXPECT_FALSE(MenuLogic::InAd);
    EXPECT_FALSE(ad.success);
    EXPECT_EQ(recorder_->Texts("bus"), std::vector<std::string>{"bus.RewardedAdResult(\"wheelSpin\", false)"});
    EXPECT_EQ(Loads(), 1u);
}

// The table holds the count before the ad, so 4 stands for the fifth reward. It takes in the
// neighbours 5 and 6, the counts just beside a milestone, and one far beyond the last. Tokens and
// event names are spelled out, so a changed constant fails here.
TEST_F(RewardedAdTest, MilestonesOfTheWatchedCount) {
    struct Case {
        int countBefore;
        const char* attribution;  // nullptr: no milestone
        const char* social;
    } cases[] = {
        {0, "rw1a0q", "fb_mobile_tutorial_completion"}, {3, nullptr, nullptr},
        {4, "rw5b1r", "fb_mobile_add_to_wishlist"},     {5, "rw6c2s", "fb_mobile_level_achieved"},
        {6, nullptr, nullptr},                          {24, "rw25dt", "fb_mobile_achievement_unlocked"},
        {25, "rw26eu", "fb_mobile_complete_registration"}, {49, "rw50fv", "fb_mobile_initiated_checkout"},
        {50, nullptr, nullptr},                         {120, nullptr, nullptr},
    };
    auto& ad = StartAd();
    for (const auto& c : cases) {
        // Set directly, which spares watching up to 120 ads; the dismissal then adds one and
        // stores the sum.
        ad.rewardCount = c.countBefore;
        recorder_->Clear();
        Watch(ad, "moneybox", true);
        const int count = c.countBefore + 1;
        // Checked before the branch below, because the count is stored whether or not it is a
        // milestone.
        EXPECT_EQ(world_.prefs().GetInt(RewardedAd::REWARD_AD_COUNT_KEY), count);
        if (!c.attribution) {
            EXPECT_TRUE(recorder_->Calls("attribution").empty()) << count;
            EXPECT_TRUE(recorder_->Calls("social").empty()) << count;
            continue;
        }
        EXPECT_EQ(recorder_->Texts("attribution"),
                  std::vector<std::string>{std::string("attribution.trackEvent(\"") + c.attribution + "\")"})
            << count;
        EXPECT_EQ(recorder_->Texts("social"),
                  std::vector<std::string>{std::string("social.logAppEvent(\"") + c.social + "\", 1, \"fb_description=" +
                                           std::to_string(count) + " rewarded\")"})
            << count;
        EXPECT_EQ(recorder_->Texts(remote_->Service(), "logEvent"),
                  std::vector<std::string>{"remoteConfig.logEvent(RW" + std::to_string(count) + ")"});
    }
}

TEST_F(RewardedAdTest, TheCountIsReadBackAtStart) {
    // Must come before StartAd, whose frame runs Start. With 4 read back, one more ad makes 5 and
    // sends that milestone.
    world_.prefs().SetInt(RewardedAd::REWARD_AD_COUNT_KEY, 4);
    auto& ad = StartAd();
    EXPECT_EQ(ad.rewardCount, 4);
    Watch(ad, "moneybox", true);
    EXPECT_EQ(recorder_->Texts("attribution"), std::vector<std::string>{"attribution.trackEvent(\"rw5b1r\")"});
}

TEST_F(RewardedAdTest, TheDismissalRestartsTheInterstitialPauseUnlessTheSwitchSaysOtherwise) {
    // With the switch off the dismissal sets viewedTime through ResetTimer; with it on the value
    // stays empty.
    for (bool interstitialAfterRewarded : {false, true}) {
        UseRemoteValues({{"abInterstitialAfterRewarded", interstitialAfterRewarded ? "true" : "false"}});
        auto& interstitial = world_.engine().CreateObject("Interstitial").AddComponent<InterstitialAd>();
        ASSERT_EQ(InterstitialAd::Instance(), &interstitial);
        auto& ad = StartAd();
        Watch(ad, "moneybox", true);
        EXPECT_EQ(interstitial.viewedTime.has_value(), !interstitialAfterRewarded) << interstitialAfterRewarded;
        // Both components go before the next round, so that Instance() finds the new interstitial
        // and the new ad hooks the callbacks afresh.
        world_.engine().Destroy(ad.gameObject());
        world_.engine().Destroy(interstitial.gameObject());
        world_.RunFrame();
    }
}

}  // namespace
}  // namespace Corvel::Testing
