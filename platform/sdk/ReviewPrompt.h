#pragma once
// ReviewPrompt: the store-review prompt. The game hands it the dialog's texts and, for its feedback
// path, a support e-mail address (a mailto address, possibly with a subject and body), then asks it
// to show.
//
// Contract: calls are made on the main thread and never fail; what the player answers stays with
// the prompt. Shared() is the prompt the game uses; until SetShared installs one it is a stand-in
// that logs each call. Shared()/SetShared are safe from any thread.

#include <memory>
#include <string>

namespace Corvel::Sdk {

struct ReviewDialogContent {
    std::string title;
    std::string message;
    std::string lowRatingMessage;
    std::string highRatingMessage;
    std::string postponeButtonText;
    std::string refuseButtonText;
    std::string rateButtonText;
    std::string cancelButtonText;
    std::string feedbackButtonText;
};

class ReviewPrompt {
public:
    virtual ~ReviewPrompt() = default;

    virtual void SetSupportEmail(const std::string& address) = 0;
    virtual void Show(const ReviewDialogContent& content) = 0;

    static std::shared_ptr<ReviewPrompt> Shared();
    // nullptr puts the logging stand-in back.
    static void SetShared(std::shared_ptr<ReviewPrompt> prompt);
};

// Logs each call: "[ReviewPrompt] setSupportEmail <address>", "[ReviewPrompt] show <title>".
class LoggingReviewPrompt : public ReviewPrompt {
public:
    void SetSupportEmail(const std::string& address) override;
    void Show(const ReviewDialogContent& content) override;
};

}  // namespace Corvel::Sdk
