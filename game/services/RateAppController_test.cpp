/*
 * Runs the dialog against a recording prompt and a locale table set from text, then compares the
 * recorded calls. The fixture puts its prompt in the shared slot, and each test sets its table
 * before the dialog reads it.
 */
#include "game/services/RateAppController.h"

#include "game/app/LocaleManager.h"
#include "game/services/testing/AnalyticsTestSupport.h"
#include "platform/sdk/RecordingReviewPrompt.h"
#include "platform/sdk/ReviewPrompt.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Corvel::Testing {
namespace {

using ::testing::ElementsAre;
using Utils::LocaleManager;

class RateAppTest : public AnalyticsTest {
protected:
    // prompt_ already exists here, since member initialisers run before the constructor's body.
    RateAppTest() { Sdk::ReviewPrompt::SetShared(prompt_); }
    // The shared prompt and the locale table are global, so they are emptied here or the next test
    // would inherit them.
    ~RateAppTest() override {
        Sdk::ReviewPrompt::SetShared(nullptr);
        LocaleManager::Clear();
    }
    std::shared_ptr<Sdk::RecordingReviewPrompt> prompt_ = std::make_shared<Sdk::RecordingReviewPrompt>(recorder_);
};

TEST_F(RateAppTest, ReportsAndShowsThePromptWithTheLocalisedTexts) {
    // Only the title is given among the dialog's texts; the others come back as their keys in the
    // expected show call.
    LocaleManager::SetLocaleData(
        "RATE_APP_Title = Like it?\nRATE_APP_EMAIL = mailto:help@example.org\n"
        "RATE_APP_EMAIL_SUBJECT = Отзыв & идеи\nRATE_APP_EMAIL_BODY = Hi there!");
    MakeStartedCore();
    RateAppController::ShowRateAppDialog();

    EXPECT_EQ(primary_->EventNames(), std::vector<std::string>{"Rate us"});
    // Each Cyrillic letter takes two escaped bytes, as "О" gives %D0%9E, while " & " becomes
    // %20%26%20. The address and the "?subject=" and "&body=" joints stay plain.
    EXPECT_THAT(recorder_->Texts("review"),
                ElementsAre(R"(review.setSupportEmail("mailto:help@example.org?subject=%D0%9E%D1%82%D0%B7%D1%8B%D0%B2%20%26%20%D0%B8%D0%B4%D0%B5%D0%B8&body=Hi%20there%21"))",
                            R"(review.show("Like it?", "RATE_APP_Message", "RATE_APP_LowRatingMessage", "RATE_APP_HighRatingMessage", "RATE_APP_PostponeButtonText", "RATE_APP_RefuseButtonText", "RATE_APP_RateButtonText", "RATE_APP_CancelButtonText", "RATE_APP_FeedbackButtonText"))"));
    EXPECT_TRUE(world_.log().Contains("[RateAppController] ShowRateAppDialog"));
}

TEST_F(RateAppTest, TheSupportAddressFollowsWhichTextsAreEmpty) {
    struct Case {
        const char* table;
        std::vector<std::string> emailCalls;
    } cases[] = {
        {"RATE_APP_EMAIL =\nRATE_APP_EMAIL_SUBJECT = s", {}},
        {"RATE_APP_EMAIL = a@b\nRATE_APP_EMAIL_SUBJECT =\nRATE_APP_EMAIL_BODY = body", {R"(review.setSupportEmail("a@b"))"}},
        {"RATE_APP_EMAIL = a@b\nRATE_APP_EMAIL_SUBJECT = s\nRATE_APP_EMAIL_BODY =", {R"(review.setSupportEmail("a@b?subject=s"))"}},
        // A missing key gives the key itself, which is not empty.
        {"RATE_APP_EMAIL = a@b", {R"(review.setSupportEmail("a@b?subject=RATE_APP_EMAIL_SUBJECT&body=RATE_APP_EMAIL_BODY"))"}},
    };
    for (const auto& c : cases) {
        recorder_->Clear();
        LocaleManager::SetLocaleData(c.table);
        RateAppController::ShowRateAppDialog();
        EXPECT_EQ(recorder_->Texts("review", "setSupportEmail"), c.emailCalls) << c.table;
        // The dialog is shown once in each case, with or without an address.
        EXPECT_EQ(recorder_->Texts("review", "show").size(), 1u);
    }
}

}  // namespace
}  // namespace Corvel::Testing
