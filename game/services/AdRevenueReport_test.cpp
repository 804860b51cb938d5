// Each format's "revenue paid" path, through the components' SDK callbacks, against the recording
// fakes of every service it reports to.
#include "game/services/AdRevenueReport.h"

#include "backend/transport/Analytics.h"
#include "game/app/TestLogic.h"
#include "game/services/AnalyticCore.h"
#include "game/services/BannerAd.h"
#include "game/services/InterstitialAd.h"
#include "game/services/RewardedAd.h"
#include "game/services/testing/AdTestSupport.h"
#include "platform/sdk/BufferedAnalytics.h"
#include "platform/sdk/ProductAnalytics.h"
#include "platform/sdk/RecordingBufferedAnalytics.h"
#include "platform/sdk/RecordingProductAnalytics.h"

#include <gtest/gtest.h>

namespace Corvel::Testing {
namespace {

using Sdk::AdFormat;

// Puts recording fakes behind the analytics services and drives the real ad components through the
// SDK's revenue callback. Tests call StartAll first, then fire revenue and compare what was
// recorded.
class AdRevenueReportTest : public AdTest {
protected:
    AdRevenueReportTest() {
        // The fakes are members, so they already exist when this body runs and installs them.
        Sdk::ProductAnalytics::SetShared(primary_);
        Sdk::BufferedAnalytics::SetShared(secondary_);
        // These three values come back in the attribution record as level=4 (3 + 1),
        // in_game_time=125 and session_idx =7.
        AdRevenueReport::Inputs().VisualLevel = [] { return 3; };
        TestLogic::InGameTime = 125;
        TestLogic::AppStartedCount = 7;
        ads_->SetCountryCode("DE");
    }
    // The level source and the shared services are static, so they are put back for whichever test
    // runs next. TestLogic's two numbers keep their values.
    ~AdRevenueReportTest() override {
        AdRevenueReport::Inputs() = {};
        Brivo::Analytics::SetTracker(nullptr);
        Sdk::ProductAnalytics::SetShared(nullptr);
        Sdk::BufferedAnalytics::SetShared(nullptr);
    }

    // The three format components, initialised, and a started analytics core.
    void StartAll() {
        // Written before the analytics core is created, so the setting is in place when the core
        // starts.
        world_.prefs().SetInt(AnalyticCore::USE_AMPLITUDE_KEY, 1);
        world_.engine().CreateObject("Analytics").AddComponent<AnalyticCore>();
        auto& ads = world_.engine().CreateObject("Ads");
        rewarded_ = &ads.AddComponent<RewardedAd>();
        interstitial_ = &ads.AddComponent<InterstitialAd>();
        banner_ = &ads.AddComponent<BannerAd>();
        // One frame lets the new components start before their Init is called.
        world_.RunFrame();
        rewarded_->Init();
        interstitial_->Init();
        banner_->Init();
        // Drops the calls made by start-up and Init, such as the first ad loads, so each test
        // counts from an empty record.
        recorder_->Clear();
    }
    // "service.method" of every call, in order.
    std::vector<std::string> Methods() const {
        // Leaves the arguments out, which lets a test compare the order of calls across services
        // on its own.
        std::vector<std::string> out;
        for (const auto& call : recorder_->Calls()) out.push_back(call.service + "." + call.method);
        return out;
    }
    // Picks the calls whose first argument is the given name. The recorder writes some names bare,
    // as in logEvent(ad_impression, ...), and others in quotes, so both spellings match. Calls
    // without arguments are passed over.
    std::vector<std::string> Named(const std::string& service, const std::string& method, const std::string& name) const {
        std::vector<std::string> out;
        for (const auto& call : recorder_->Calls(service, method))
            if (!call.args.empty() && (call.args[0] == name || call.args[0] == "\"" + name + "\"")) out.push_back(call.Text());
        return out;
    }

    // Both fakes write to the one recorder_ of the base fixture. That gives a single list in call
    // order, without which the order between services could not be checked.
    std::shared_ptr<Sdk::RecordingProductAnalytics> primary_ = std::make_shared<Sdk::RecordingProductAnalytics>(recorder_);
    std::shared_ptr<Sdk::RecordingBufferedAnalytics> secondary_ =
        std::make_shared<Sdk::RecordingBufferedAnalytics>(recorder_);
    // Not owned: the components belong to the scene object, and the pointers are null until
    // StartAll has run.
    RewardedAd* rewarded_ = nullptr;
    InterstitialAd* interstitial_ = nullptr;
    BannerAd* banner_ = nullptr;
};

// Fires one impression per format and checks first the order of all calls, then the arguments
// service by service.
TEST_F(AdRevenueReportTest, EachFormatReportsToEveryServiceInOrder) {
    StartAll();
    struct Case {
        AdFormat format;
        const char* unit;
        const char* property;
        const char* type;
        bool castEachImpression;
    };
    // The unit pointers refer to the components' own strings, so they hold only while the
    // components live and their ids stay unchanged.
    const Case cases[] = {
        {AdFormat::Rewarded, rewarded_->RewardedAdUnitId.c_str(), "adRevenueRewarded", "Rewarded", true},
        {AdFormat::Interstitial, interstitial_->InterstitialAdUnitId.c_str(), "adRevenueInterstitial", "Interstitial", true},
        {AdFormat::Banner, banner_->BannerAdUnitId.c_str(), "adRevenueBanner", "Banner", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Without this the second format would be compared with the calls of the first as well.
        recorder_->Clear();
        // 0.25 is exact in binary, so its text and the banner's sum carry no rounding.
        ads_->FireRevenue(c.format, c.unit, 0.25);

        // The list begins with three calls. A cast impression adds two and the last step adds
        // four, which makes nine for rewarded and interstitial and seven for the banner.
        std::vector<std::string> expected{"productAnalytics.addUserProperty", "productAnalytics.addUserProperty",
                                          "attribution.trackAdRevenue"};
        // The analytics core's event goes to both product-analytics services.
        if (c.castEachImpression)
            expected.insert(expected.end(), {"productAnalytics.logEvent", "bufferedAnalytics.reportEvent"});
        expected.insert(expected.end(), {"remoteConfig.logEvent", "remoteConfig.logEvent",
                                         "bufferedAnalytics.reportAdRevenue", "bufferedAnalytics.sendEventsBuffer"});
        EXPECT_EQ(Methods(), expected);

        // The recorder puts text arguments in quotes, so the unit is quoted once here for the
        // comparisons below.
        const std::string unit = std::string("\"") + c.unit + "\"";
        EXPECT_EQ(recorder_->Texts("productAnalytics", "addUserProperty"),
                  (std::vector<std::string>{std::string("productAnalytics.addUserProperty(") + c.property + ", 0.25)",
                                            "productAnalytics.addUserProperty(adRevenue, 0.25)"}));
        EXPECT_EQ(recorder_->Texts("attribution"),
                  std::vector<std::string>{"attribution.trackAdRevenue(\"local_mediation\", 0.25, \"USD\", "
                                           "\"TestNetwork\", " + unit + ", \"\", "
                                           "\"level=4; in_game_time=125; session_idx =7\")"});
        // The same 0.25 appears as 0.250000 here, because event parameters are recorded with six
        // decimals.
        EXPECT_EQ(recorder_->Texts("remoteConfig", "logEvent"),
                  (std::vector<std::string>{
                      "remoteConfig.logEvent(ad_impression, [ad_platform=\"LocalMediation\", ad_source=\"TestNetwork\", "
                      "ad_unit_name=" + unit + ", ad_format=\"" + c.type + "\", currency=\"USD\", value=0.250000])",
                      "remoteConfig.logEvent(purchase, [items=\"Ads\", currency=\"USD\", value=0.250000])"}));
        EXPECT_EQ(recorder_->Texts("bufferedAnalytics", "reportAdRevenue"),
                  std::vector<std::string>{std::string("bufferedAnalytics.reportAdRevenue(0.25, \"USD\", \"TestNetwork\", \"") +
                                           c.type + "\", " + unit + ", \"\")"});
        // Exactly one "Ad revenue" event is expected, so a core that held impressions back or sent
        // one twice would fail here.
        if (c.castEachImpression) {
            EXPECT_EQ(Named("productAnalytics", "logEvent", "Ad revenue").size(), 1u);
        }
    }
    // Only the banner sums its revenue for the report at focus loss.
    EXPECT_DOUBLE_EQ(banner_->GetBannerRevenue(), 0.25);
}

// The callback always carries 0.25 and the SDK's current ad a different amount, so the reported
// number shows which of the two was used.
TEST_F(AdRevenueReportTest, TheCurrentAdsRevenueWinsForInterstitialAndBannerButNotForRewarded) {
    StartAll();
    struct Case {
        AdFormat format;
        std::string unit;
        std::optional<double> current;  // the SDK's current ad, none when it has none
        const char* reported;
    };
    // In the first row 0.75 replaces the callback's 0.25. The next two reach 0.25 in different
    // ways: an ad whose revenue is -1, and no ad at all. The rewarded row keeps 0.25 although a
    // current 0.75 is there.
    const Case cases[] = {
        {AdFormat::Interstitial, interstitial_->InterstitialAdUnitId, 0.75, "0.75"},
        {AdFormat::Interstitial, interstitial_->InterstitialAdUnitId, -1.0, "0.25"},  // unknown: the callback's
        {AdFormat::Interstitial, interstitial_->InterstitialAdUnitId, std::nullopt, "0.25"},
        {AdFormat::Banner, banner_->BannerAdUnitId, 0.75, "0.75"},
        {AdFormat::Rewarded, rewarded_->RewardedAdUnitId, 0.75, "0.25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit + " " + (c.current ? std::to_string(*c.current) : "none"));
        recorder_->Clear();
        // Set before the callback fires, because the component asks the SDK while handling it. A
        // nullopt also removes the ad left by the row before.
        ads_->SetAdInfo(c.current ? std::optional(Sdk::RecordingAdMediation::Info(c.unit, *c.current)) : std::nullopt);
        ads_->FireRevenue(c.format, c.unit, 0.25);
        // back() is the "adRevenue" property, which is sent after the format's own, so one
        // comparison suits every format.
        EXPECT_EQ(recorder_->Texts("productAnalytics", "addUserProperty").back(),
                  std::string("productAnalytics.addUserProperty(adRevenue, ") + c.reported + ")");
    }
    // The banner's own sum takes the callback's revenue.
    EXPECT_DOUBLE_EQ(banner_->GetBannerRevenue(), 0.25);
}

TEST_F(AdRevenueReportTest, ARevenueThatIsNotANumberIsLoggedAndReportsNothing) {
    StartAll();
    // The first value fails the sign test in Send, the other two the std::isfinite test.
    const double bad[] = {-0.5, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    for (double revenue : bad) {
        ads_->FireRevenue(AdFormat::Rewarded, rewarded_->RewardedAdUnitId, revenue);
        ads_->FireRevenue(AdFormat::Interstitial, interstitial_->InterstitialAdUnitId, revenue);
        ads_->FireRevenue(AdFormat::Banner, banner_->BannerAdUnitId, revenue);
    }
    // The services share this recorder, so a count of zero covers them together; the texts are
    // printed to show which call slipped through.
    EXPECT_EQ(recorder_->Count(), 0u) << testing::PrintToString(recorder_->Texts());
    // The banner's sum must refuse these values as well: once NaN is added, a sum stays NaN.
    EXPECT_DOUBLE_EQ(banner_->GetBannerRevenue(), 0.0);
}

}  // namespace
}  // namespace Corvel::Testing
