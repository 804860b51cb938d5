// The logging stand-ins of the analytics, telemetry and review services, and their replacement by
// the recording fakes.

#include "platform/runtime/EngineLog.h"
#include "platform/sdk/RecordingBufferedAnalytics.h"
#include "platform/sdk/RecordingLoadingTelemetry.h"
#include "platform/sdk/RecordingReviewPrompt.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Corvel::Sdk {
namespace {

using ::testing::ElementsAre;

// Uses the default instances, so no SetShared call may still be in force when this test starts.
// Calls go through the interfaces and are checked by their log lines.
TEST(SdkStandIns, LogEachCallAndAnswerAsAWorkingServiceWould) {
    LogCapture log;
    BufferedAnalytics::Shared()->ReportEvent("Level start", {{"level", std::int64_t{3}}});
    BufferedAnalytics::Shared()->SendEventsBuffer();
    auto telemetry = LoadingTelemetry::Shared();
    EXPECT_EQ(telemetry->Start(), LoadingTelemetry::RESULT_OK);
    const auto first = telemetry->StartRecordingLoadingTime({LoadingState::InterLevel}, {2});
    // The arguments repeat those of the first recording on purpose: the ids must differ even for
    // the same state and scene, so that two recordings can be told apart.
    const auto second = telemetry->StartRecordingLoadingTime({LoadingState::InterLevel}, {2});
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    // Fills title alone, the first member; the remaining texts stay empty.
    ReviewPrompt::Shared()->Show(ReviewDialogContent{"Like it?"});

    EXPECT_TRUE(log.Contains("[BufferedAnalytics] reportEvent Level start {level: 3}"));
    EXPECT_TRUE(log.Contains("[BufferedAnalytics] sendEventsBuffer"));
    EXPECT_TRUE(log.Contains("[LoadingTelemetry] startRecordingLoadingTime InterLevel scene 2"));
    EXPECT_TRUE(log.Contains("[ReviewPrompt] show Like it?"));
}

// Both fakes write to the same recorder, so its texts show the order of calls across two services.
TEST(SdkStandIns, RecordingFakesShareOneRecordAndNullPutsTheStandInBack) {
    auto recorder = std::make_shared<Recorder>();
    BufferedAnalytics::SetShared(std::make_shared<RecordingBufferedAnalytics>(recorder));
    ReviewPrompt::SetShared(std::make_shared<RecordingReviewPrompt>(recorder));
    BufferedAnalytics::Shared()->SetUserProfileId("42");
    ReviewPrompt::Shared()->SetSupportEmail("mailto:a@b");
    EXPECT_THAT(recorder->Texts(), ElementsAre(R"(bufferedAnalytics.setUserProfileID("42"))",
                                               R"(review.setSupportEmail("mailto:a@b"))"));

    // The shared slots outlive the test, so the fakes have to be taken out again.
    BufferedAnalytics::SetShared(nullptr);
    ReviewPrompt::SetShared(nullptr);
    BufferedAnalytics::Shared()->SetUserProfileId("43");
    EXPECT_EQ(recorder->Count(), 2u);
}

}  // namespace
}  // namespace Corvel::Sdk
