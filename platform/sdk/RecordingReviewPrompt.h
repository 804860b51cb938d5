#pragma once
// RecordingReviewPrompt: the test fake of the store-review prompt. Each call goes into the shared
// Recorder: "<service>.setSupportEmail("<address>")", "<service>.show("<title>", "<message>", ...)"
// with the nine texts in the order of ReviewDialogContent.

#include "platform/sdk/Recorder.h"
#include "platform/sdk/ReviewPrompt.h"

#include <memory>
#include <string>

namespace Corvel::Sdk {

class RecordingReviewPrompt : public ReviewPrompt {
public:
    static constexpr const char* DEFAULT_SERVICE = "review";

    explicit RecordingReviewPrompt(std::shared_ptr<Recorder> recorder, std::string service = DEFAULT_SERVICE);

    void SetSupportEmail(const std::string& address) override;
    void Show(const ReviewDialogContent& content) override;

private:
    std::shared_ptr<Recorder> recorder_;
    std::string service_;
};

}  // namespace Corvel::Sdk
