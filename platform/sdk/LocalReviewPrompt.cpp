/*
 * Holds at most one review dialog, from Show until Answer clears it. The optional showing_ is the
 * whole state: set means that a dialog is up.
 */
#include "platform/sdk/LocalReviewPrompt.h"

#include "platform/runtime/EngineLog.h"

namespace Corvel::Sdk {

const char* ReviewAnswerName(ReviewAnswer answer) {
    switch (answer) {
        case ReviewAnswer::Rate: return "rate";
        case ReviewAnswer::Postpone: return "postpone";
        case ReviewAnswer::Refuse: return "refuse";
    }
    return "unknown";
}

void LocalReviewPrompt::SetSupportEmail(const std::string& address) {
    EngineLog::Log("[ReviewPrompt] setSupportEmail " + address);
    supportEmail_ = address;
}

void LocalReviewPrompt::Show(const ReviewDialogContent& content) {
    // The second request is dropped, not queued, so its content does not appear after the first is
    // answered.
    if (showing_) {
        EngineLog::Log("[ReviewPrompt] show " + content.title + ": one is up already");
        return;
    }
    EngineLog::Log("[ReviewPrompt] show " + content.title);
    showing_ = content;
}

void LocalReviewPrompt::Answer(ReviewAnswer answer) {
    // A repeated answer, such as a double click, ends here without a log line.
    if (!showing_) return;
    EngineLog::Log(std::string("[ReviewPrompt] answer ") + ReviewAnswerName(answer));
    showing_.reset();
}

}  // namespace Corvel::Sdk
