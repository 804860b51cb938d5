#pragma once
// RecordingLoadingTelemetry: the test fake of the telemetry service. Each call goes into the shared
// Recorder: "<service>.start()", "<service>.startRecordingLoadingTime(InterLevel, 2)" (the handle
// it hands out follows: 1, 2, ...), "<service>.stopRecordingLoadingTime(1)". A test scripts the
// start result and raises an upload with Upload.

#include "platform/sdk/LoadingTelemetry.h"
#include "platform/sdk/Recorder.h"

#include <memory>
#include <string>

namespace Corvel::Sdk {

class RecordingLoadingTelemetry : public LoadingTelemetry {
public:
    static constexpr const char* DEFAULT_SERVICE = "telemetry";

    explicit RecordingLoadingTelemetry(std::shared_ptr<Recorder> recorder, std::string service = DEFAULT_SERVICE);

    int Start() override;
    void SetUploadListener(std::function<void(const std::string& requestName)> listener) override;
    std::optional<LoadingHandle> StartRecordingLoadingTime(const LoadingTimeMetadata& metadata,
                                                           const LoadingAnnotation& annotation) override;
    void StopRecordingLoadingTime(LoadingHandle handle) override;

    void SetStartResult(int result) { startResult_ = result; }
    // Calls the upload listener as the service would before an upload.
    void Upload(const std::string& requestName);

private:
    std::shared_ptr<Recorder> recorder_;
    std::string service_;
    int startResult_ = RESULT_OK;
    LoadingHandle next_ = 1;
    std::function<void(const std::string&)> listener_;
};

}  // namespace Corvel::Sdk
