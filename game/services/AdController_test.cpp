/*
 * Both tests build the ad components in a test world, open the consent gate by hand and compare
 * the recorded SDK calls with the expected text. The SDK never reports itself ready here:
 * FireSdkInitialized plays that part, which splits each test into a phase before it and one after.
 */
#include "game/services/AdController.h"

#include "backend/transport/BrivoPrefs.h"
#include "game/app/Currency.h"
#include "game/services/ATTInit.h"
#include "game/services/BannerAd.h"
#include "game/services/InterstitialAd.h"
#include "game/services/RewardedAd.h"
#include "game/app/PlayerPrefsHelper.h"
#include "game/services/testing/AdTestSupport.h"

#include <gtest/gtest.h>

namespace Corvel::Testing {
namespace {

class AdControllerTest : public AdTest {
protected:
    // Ready is static and would otherwise leave the gate open for the next test.
    ~AdControllerTest() override { ATTInit::Ready = false; }
    void BuildScene() {
        auto& object = world_.engine().CreateObject("Ads");
        object.AddComponent<InterstitialAd>();
        object.AddComponent<RewardedAd>();
        object.AddComponent<BannerAd>();
        object.AddComponent<AdController>();
    }
};

TEST_F(AdControllerTest, TheSdkStartsAfterConsentAndInitialisesTheFormatsInOrder) {
    world_.prefs().SetString(BrivoPrefs::LOGIN_USER_ID(), "4711");
    BuildScene();
    world_.Advance(1.0);
    EXPECT_TRUE(recorder_->Calls("ads").empty()) << "nothing before the consent gate opens";
    ATTInit::Ready = true;
    world_.RunFrames(2);
    // 86 is the length of SDK_KEY; the recorder notes that in place of the key.
    EXPECT_EQ(recorder_->Texts("ads"), (std::vector<std::string>{
                                           "ads.setSdkKey(86)",
                                           "ads.setUserId(\"4711\")",
                                           "ads.initializeSdk()",
                                       }));
    // Cleared so that calls[0] below is the first call made by the callback.
    recorder_->Clear();
    ads_->FireSdkInitialized();
    const auto calls = recorder_->Texts("ads");
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "ads.setHasUserConsent(true)");
    EXPECT_EQ(calls[1], "ads.load(\"interstitial\", \"" + std::string(InterstitialAd::DEFAULT_AD_UNIT_ID) + "\")");
    EXPECT_EQ(calls[2], "ads.load(\"rewarded\", \"" + std::string(RewardedAd::DEFAULT_AD_UNIT_ID) + "\")");
    EXPECT_EQ(calls[3], "ads.createBanner(\"" + std::string(BannerAd::DEFAULT_AD_UNIT_ID) + "\")");
}

TEST_F(AdControllerTest, WithoutALoginIdNoUserIdIsSetAndAdRemovalSkipsTheRewardedPreload) {
    // Stored before the formats are initialised, since it decides whether the rewarded ad is
    // preloaded.
    world_.prefs().SetInt(PlayerPrefsHelper::NO_ADS, 1);
    ATTInit::Ready = true;
    BuildScene();
    world_.RunFrames(2);
    EXPECT_TRUE(recorder_->Calls("ads", "setUserId").empty());
    ads_->FireSdkInitialized();
    // Only load calls are compared: the interstitial still loads and the rewarded ad does not. A
    // banner is made with createBanner, so it would not show up here.
    EXPECT_TRUE(recorder_->Texts("ads", "load") ==
                std::vector<std::string>{"ads.load(\"interstitial\", \"" +
                                         std::string(InterstitialAd::DEFAULT_AD_UNIT_ID) + "\")"});
}

}  // namespace
}  // namespace Corvel::Testing
