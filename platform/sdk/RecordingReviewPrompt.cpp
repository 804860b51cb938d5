#include "platform/sdk/RecordingReviewPrompt.h"

namespace Corvel::Sdk {

RecordingReviewPrompt::RecordingReviewPrompt(std::shared_ptr<Recorder> recorder, std::string service)
    : recorder_(recorder ? std::move(recorder) : std::make_shared<Recorder>()), service_(std::move(service)) {}

void RecordingReviewPrompt::SetSupportEmail(const std::string& address) {
    recorder_->Record(service_, "setSupportEmail", {RecordedValue::Text(address)});
}

void RecordingReviewPrompt::Show(const ReviewDialogContent& c) {
    std::vector<std::string> args;
    for (const std::string* text : {&c.title, &c.message, &c.lowRatingMessage, &c.highRatingMessage,
                                    &c.postponeButtonText, &c.refuseButtonText, &c.rateButtonText,
                                    &c.cancelButtonText, &c.feedbackButtonText})
        args.push_back(RecordedValue::Text(*text));
    recorder_->Record(service_, "show", std::move(args));
}

}  // namespace Corvel::Sdk
