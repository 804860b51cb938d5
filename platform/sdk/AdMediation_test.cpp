/*
 * Follows one rewarded ad from Show to Hidden, collecting the callbacks as an ordered list of
 * words and moving time through World instead of sleeping.
 */
#include "platform/sdk/AdMediation.h"

#include "platform/engine/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Corvel::Testing {
namespace {

using Sdk::AdFormat;

TEST(LocalAdMediation, AFullScreenAdStaysUpForASecondAndThenRewardsAndCloses) {
    World world;
    auto ads = std::make_shared<Sdk::LocalAdMediation>();
    std::vector<std::string> events;
    auto& cb = ads->Callbacks(AdFormat::Rewarded);
    cb.Displayed = [&](const std::string&, const Sdk::AdInfo&) { events.push_back("displayed"); };
    cb.RewardReceived = [&](const std::string&, const Sdk::AdInfo&) { events.push_back("reward"); };
    cb.Hidden = [&](const std::string&, const Sdk::AdInfo&) { events.push_back("hidden"); };
    cb.DisplayFailed = [&](const std::string&, const Sdk::AdError&, const Sdk::AdInfo&) { events.push_back("failed"); };

    ASSERT_TRUE(ads->IsReady(AdFormat::Rewarded, "unit"));
    ads->Show(AdFormat::Rewarded, "unit");
    EXPECT_EQ(ads->ShowingFormat(), AdFormat::Rewarded);
    // Refused while the first ad is up; this call returns before posting a delayed task, so the
    // final list has one reward and one hidden.
    ads->Show(AdFormat::Rewarded, "unit");  // one ad at a time
    // The ad lasts 1000 ms: 0.95 s stops just short of its end, and the further 0.1 s reaches 1.05
    // s and passes it.
    world.Advance(0.95);
    EXPECT_EQ(events, (std::vector<std::string>{"displayed", "failed"}));
    world.Advance(0.1);
    EXPECT_EQ(events, (std::vector<std::string>{"displayed", "failed", "reward", "hidden"}));
    EXPECT_FALSE(ads->ShowingFormat().has_value());
}

}  // namespace
}  // namespace Corvel::Testing
