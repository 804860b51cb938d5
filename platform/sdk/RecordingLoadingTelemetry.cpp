/*
 * Records the start of the service and of each timing, and hands out the handles that tie a
 * timing's stop to its start. The start result and the upload event are driven by the test.
 */
#include "platform/sdk/RecordingLoadingTelemetry.h"

namespace Corvel::Sdk {

RecordingLoadingTelemetry::RecordingLoadingTelemetry(std::shared_ptr<Recorder> recorder, std::string service)
    : recorder_(recorder ? std::move(recorder) : std::make_shared<Recorder>()), service_(std::move(service)) {}

int RecordingLoadingTelemetry::Start() {
    recorder_->Record(service_, "start");
    return startResult_;
}

void RecordingLoadingTelemetry::SetUploadListener(std::function<void(const std::string&)> listener) {
    listener_ = std::move(listener);
}

// The handle is not part of the start entry. The first start returns 1 and the second 2, so
// stopRecordingLoadingTime(2) closes the second one. The state name is recorded without quotes.
std::optional<LoadingHandle> RecordingLoadingTelemetry::StartRecordingLoadingTime(
    const LoadingTimeMetadata& metadata, const LoadingAnnotation& annotation) {
    recorder_->Record(service_, "startRecordingLoadingTime",
                      {LoadingStateName(metadata.state), RecordedValue::Int(annotation.scene)});
    return next_++;
}

void RecordingLoadingTelemetry::StopRecordingLoadingTime(LoadingHandle handle) {
    recorder_->Record(service_, "stopRecordingLoadingTime", {RecordedValue::Int(static_cast<std::int64_t>(handle))});
}

// Raises the event without recording it, and does nothing until a listener is set.
void RecordingLoadingTelemetry::Upload(const std::string& requestName) {
    if (listener_) listener_(requestName);
}

}  // namespace Corvel::Sdk
