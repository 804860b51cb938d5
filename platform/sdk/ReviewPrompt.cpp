#include "platform/sdk/ReviewPrompt.h"

#include "platform/runtime/EngineLog.h"
#include "platform/runtime/SharedInstance.h"

namespace Corvel::Sdk {

namespace {

// The local static is built on first use, so callers do not depend on static initialisation order.
SharedInstance<ReviewPrompt>& SharedSlot() {
    static SharedInstance<ReviewPrompt> slot(
        []() -> std::shared_ptr<ReviewPrompt> { return std::make_shared<LoggingReviewPrompt>(); });
    return slot;
}

}  // namespace

std::shared_ptr<ReviewPrompt> ReviewPrompt::Shared() { return SharedSlot().Get(); }

void ReviewPrompt::SetShared(std::shared_ptr<ReviewPrompt> prompt) { SharedSlot().Set(std::move(prompt)); }

void LoggingReviewPrompt::SetSupportEmail(const std::string& address) {
    EngineLog::Log("[ReviewPrompt] setSupportEmail " + address);
}

void LoggingReviewPrompt::Show(const ReviewDialogContent& content) {
    // The other dialog texts are not logged.
    EngineLog::Log("[ReviewPrompt] show " + content.title);
}

}  // namespace Corvel::Sdk
