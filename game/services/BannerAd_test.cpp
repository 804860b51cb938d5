/*
 * Drives a real BannerAd against a recording ad service and checks what it asks of that service,
 * how it lays out the game and what it stores. Every test begins with StartBanner, which leaves an
 * initialised, hidden banner and an empty recording, so later counts hold only what the test
 * itself caused. SDK events are fired by hand through ads_, and time moves only when the test
 * advances world_. Revenue is checked both in the component and in the saved preferences.
 */
#include "game/services/BannerAd.h"

#include "game/app/PlayerPrefsHelper.h"
#include "game/services/AnalyticCore.h"
#include "game/services/testing/AdTestSupport.h"

#include <gtest/gtest.h>

namespace Corvel::Testing {
namespace {

using Sdk::AdFormat;

class BannerAdTest : public AdTest {
protected:
    // Builds a banner with one canvas and one view to lay out. The objects belong to the engine;
    // canvas_ and view_ only point at them.
    BannerAd& StartBanner() {
        auto& object = world_.engine().CreateObject("Banner");
        auto& canvas = object.AddComponent<Canvas>();
        auto& view = world_.engine().CreateObject("View").AddComponent<RectTransform>();
        // An arbitrary non-zero offset, so that a layout change that overwrote the horizontal
        // edges would show.
        view.left = 7;
        auto& banner = object.AddComponent<BannerAd>();
        banner.scalableCanvases.emplace_back(&canvas);
        banner.adjustableViews.emplace_back(&view);
        canvas_ = &canvas;
        view_ = &view;
        world_.RunFrame();
        banner.Init();
        // Drops the calls made during set-up; without this the first counts would include them.
        recorder_->Clear();
        return banner;
    }
    std::size_t Count(const char* method) const { return recorder_->Calls("ads", method).size(); }

    Canvas* canvas_ = nullptr;
    RectTransform* view_ = nullptr;
};

TEST_F(BannerAdTest, RefreshFollowsContextPermissionAndAdRemoval) {
    struct Case {
        bool showing, visibleByContext, canChangeState, noAds;
        const char* expected;  // "show", "hide" or "none"
    } cases[] = {
        {false, true, true, false, "show"},  {false, true, false, false, "none"},
        {true, true, true, false, "none"},   {true, true, false, false, "none"},
        {true, false, true, false, "hide"},  {true, false, false, false, "hide"},
        {false, false, true, false, "none"}, {true, true, true, true, "hide"},
        {false, true, true, true, "none"},
    };
    auto& banner = StartBanner();
    for (const auto& c : cases) {
        // Ads and state changes are allowed first, so the banner can reach the starting state of
        // the case whatever the previous case left behind. The restrictions under test come only
        // afterwards.
        world_.prefs().SetInt(PlayerPrefsHelper::NO_ADS, 0);
        banner.SetCanChangeState(true);
        banner.SetVisibleByContext(c.showing);
        ASSERT_EQ(banner.bannerIsShowing, c.showing);
        banner.SetCanChangeState(c.canChangeState);
        world_.prefs().SetInt(PlayerPrefsHelper::NO_ADS, c.noAds ? 1 : 0);
        recorder_->Clear();
        // The setter must decide anew even when the value stays the same: in the case {true, true,
        // true, true} the context was already true, and only the ad removal makes this call hide
        // the banner.
        banner.SetVisibleByContext(c.visibleByContext);
        const std::string got = Count("showBanner") ? "show" : Count("hideBanner") ? "hide" : "none";
        EXPECT_EQ(got, c.expected) << "showing " << c.showing << " context " << c.visibleByContext << " can "
                                   << c.canChangeState << " noAds " << c.noAds;
    }
}

TEST_F(BannerAdTest, InitCreatesAHiddenTransparentBannerAndTheLayoutFollowsIt) {
    auto& banner = StartBanner();
    EXPECT_FALSE(banner.bannerIsShowing);
    EXPECT_FLOAT_EQ(ads_->LastBannerColor().b, 1.0f);
    EXPECT_FLOAT_EQ(ads_->LastBannerColor().a, 0.0f);
    EXPECT_EQ(canvas_->referenceHeight, 1920);
    banner.SetVisibleByContext(true);
    EXPECT_EQ(canvas_->referenceWidth, 1080);
    EXPECT_EQ(canvas_->referenceHeight, 2150);
    EXPECT_EQ(view_->bottom, 130);
    EXPECT_EQ(view_->top, 390);
    EXPECT_EQ(view_->left, 7) << "horizontal offsets are kept";
    banner.SetVisibleByContext(false);
    EXPECT_EQ(canvas_->referenceHeight, 1920);
    EXPECT_EQ(view_->bottom, 0);
    EXPECT_EQ(view_->top, 390);
}

// The context is still false by default here, so the load event alone brings the banner up.
TEST_F(BannerAdTest, ALoadedBannerShowsWhateverTheContext) {
    auto& banner = StartBanner();
    ads_->FireLoaded(AdFormat::Banner, banner.BannerAdUnitId);
    EXPECT_TRUE(banner.bannerIsShowing);
}

TEST_F(BannerAdTest, LoadFailuresRetryAfterOneTwoAndThenThreeSecondsAndAForcedLoadCancelsTheRetry) {
    auto& banner = StartBanner();
    for (double delay : {1.0, 2.0, 3.0, 3.0}) {
        ads_->FireLoadFailed(AdFormat::Banner, banner.BannerAdUnitId);
        // The second failure must neither start a second timer nor count as an attempt. If it
        // counted, the second round would already wait 3 s instead of 2.
        ads_->FireLoadFailed(AdFormat::Banner, banner.BannerAdUnitId);  // one retry at a time
        const std::size_t before = Count("loadBanner");
        // Brackets the delay by 0.05 s on both sides: for 2 s, nothing may load by 1.95 and
        // exactly one load must have happened by 2.05.
        world_.Advance(delay - 0.05);
        EXPECT_EQ(Count("loadBanner"), before) << delay;
        world_.Advance(0.1);
        EXPECT_EQ(Count("loadBanner"), before + 1) << delay;
    }
    ads_->FireLoadFailed(AdFormat::Banner, banner.BannerAdUnitId);
    EventController::Invoke(EventMessage::ForceLoadAD);
    EXPECT_FALSE(banner.RetryPending());
    // Counted after the forced load, so that load is not mistaken for a retry. The 5 s that follow
    // exceed the longest delay of 3 s.
    const std::size_t afterForced = Count("loadBanner");
    world_.Advance(5.0);
    EXPECT_EQ(Count("loadBanner"), afterForced);
}

TEST_F(BannerAdTest, RevenueIsSummedAndReportedAtFocusLossOnly) {
    // Stored before the banner starts, so the sum continues from an earlier run: 0.25 + 0.5 =
    // 0.75. These values are exact in binary, so the float preference loses nothing.
    world_.prefs().SetFloat(BannerAd::PREFS_CUMULATIVE_BANNER_REVENUE, 0.25f);
    auto& banner = StartBanner();
    ads_->FireRevenue(AdFormat::Banner, banner.BannerAdUnitId, 0.5);
    ads_->FireRevenue(AdFormat::Banner, banner.BannerAdUnitId, -3.0);  // not a revenue: dropped
    EXPECT_DOUBLE_EQ(banner.GetBannerRevenue(), 0.75);
    EXPECT_FLOAT_EQ(world_.prefs().GetFloat(BannerAd::PREFS_CUMULATIVE_BANNER_REVENUE), 0.75f);

    // With nobody to report to, the sum is kept, not lost.
    world_.engine().SetFocused(false);
    EXPECT_DOUBLE_EQ(banner.GetBannerRevenue(), 0.75);

    world_.engine().CreateObject("Analytics").AddComponent<AnalyticCore>();
    world_.RunFrame();
    // Regaining focus must not report; only the next loss does, and it sets the sum to zero.
    world_.engine().SetFocused(true);
    EXPECT_DOUBLE_EQ(banner.GetBannerRevenue(), 0.75);
    world_.engine().SetFocused(false);
    EXPECT_DOUBLE_EQ(banner.GetBannerRevenue(), 0.0);
    // The default of -1 tells a stored zero from a missing key.
    EXPECT_FLOAT_EQ(world_.prefs().GetFloat(BannerAd::PREFS_CUMULATIVE_BANNER_REVENUE, -1.0f), 0.0f);
}

}  // namespace
}  // namespace Corvel::Testing
