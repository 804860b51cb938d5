/*
 * Checks the tracker's calls to a recording social SDK, compared as texts in the order they were
 * made. SetInitialized switches the SDK's state by hand, which decides whether an activation
 * starts it first and whether app events go out.
 */
#include "game/services/FBTracker.h"

#include "platform/engine/World.h"
#include "platform/sdk/RecordingSocialSdk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Corvel {
namespace {

class FBTrackerTest : public ::testing::Test {
protected:
    FBTrackerTest() {
        EngineLog::SetEcho(false);
        Sdk::SocialSdk::SetShared(sdk_);
    }
    ~FBTrackerTest() override { Sdk::SocialSdk::SetShared(nullptr); }

    std::vector<std::string> Calls() const { return sdk_->CallTexts(); }

    World world_;
    std::shared_ptr<Sdk::RecordingSocialSdk> sdk_ = std::make_shared<Sdk::RecordingSocialSdk>(std::make_shared<Sdk::Recorder>());
};

TEST_F(FBTrackerTest, ActivationIsReportedAtCreationAndOnEveryReturnFromTheBackground) {
    FBTracker* tracker = FBTracker::Instance();
    ASSERT_NE(tracker, nullptr);
    EXPECT_EQ(tracker->gameObject().Name(), FBTracker::OBJECT_NAME);
    // The SDK is not initialised yet, so creating the tracker starts it and then activates.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"social.init()", "social.activateApp()"}));

    sdk_->SetInitialized(true);
    world_.engine().Background(Seconds(5));
    world_.engine().Background(Seconds(5));
    // The two calls from creation plus one per return: 2 + 2 = 4. Leaving adds none, and no second
    // init appears.
    EXPECT_EQ(Calls().size(), 4u);
    EXPECT_EQ(Calls().back(), "social.activateApp()");
    EXPECT_EQ(FBTracker::Instance(), tracker);
}

TEST_F(FBTrackerTest, ASecondTrackerDestroysItselfAndTheFirstStays) {
    FBTracker* first = FBTracker::Instance();
    auto& other = world_.engine().CreateObject("Other");
    other.AddComponent<FBTracker>();
    world_.RunFrame();
    // The whole object goes, not just the component.
    EXPECT_EQ(world_.engine().Find("Other"), nullptr);
    EXPECT_EQ(FBTracker::Instance(), first);
    FBTracker::DestroyInstance();
    EXPECT_FALSE(FBTracker::InstanceInitialized());
}

TEST_F(FBTrackerTest, AppEventsWaitForTheInitialisedSdk) {
    // Initialised before the tracker exists, so creation records a single activation without an
    // init.
    sdk_->SetInitialized(true);
    FBTracker* tracker = FBTracker::Instance();
    sdk_->SetInitialized(false);
    tracker->TrackStartSubscriptionTrial("quimbala_vip", 4.99f);
    tracker->TrackRegistrationComplete();
    sdk_->SetInitialized(true);
    tracker->TrackStartSubscriptionTrial("quimbala_vip", 4.99f);
    tracker->TrackRegistrationComplete();
    const auto calls = Calls();
    // One activation plus the two events sent after the SDK came back. The two attempted while it
    // was off are dropped, not queued.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], "social.activateApp()");
    EXPECT_NE(calls[1].find(R"(social.logAppEvent("StartTrial", 4.99)"), std::string::npos) << calls[1];
    EXPECT_NE(calls[1].find("fb_currency=USD"), std::string::npos) << calls[1];
    EXPECT_NE(calls[1].find("fb_subscription_id=quimbala_vip"), std::string::npos) << calls[1];
    EXPECT_EQ(calls[2], R"(social.logAppEvent("fb_mobile_complete_registration", null))");
}

}  // namespace
}  // namespace Corvel
