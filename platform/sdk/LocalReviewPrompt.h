#pragma once
// LocalReviewPrompt: the program's store-review prompt. Like a phone's own prompt it stays up,
// over the game, until the player answers it: rate, later or no; the answer only closes it (there
// is no store here). A prompt asked for while one is up is not stacked: the one up stays. Each
// call and answer is logged as "[ReviewPrompt] ...". The front end draws the dialog while
// Showing() is set. Main thread only.

#include "platform/sdk/ReviewPrompt.h"

#include <optional>
#include <string>

namespace Corvel::Sdk {

enum class ReviewAnswer { Rate, Postpone, Refuse };
const char* ReviewAnswerName(ReviewAnswer answer);  // "rate", "postpone", "refuse"

class LocalReviewPrompt : public ReviewPrompt {
public:
    void SetSupportEmail(const std::string& address) override;
    void Show(const ReviewDialogContent& content) override;

    // The dialog on screen, none when the prompt is closed.
    const std::optional<ReviewDialogContent>& Showing() const { return showing_; }
    const std::string& SupportEmail() const { return supportEmail_; }
    // The player's answer: closes the dialog (nothing when none is up).
    void Answer(ReviewAnswer answer);

private:
    std::optional<ReviewDialogContent> showing_;
    std::string supportEmail_;
};

}  // namespace Corvel::Sdk
