/*
 * Keeps the shared loading-time service and provides the default one, which logs calls and numbers
 * the recordings. A caller starts a recording, keeps the handle it gets and passes it back to stop
 * it; the logging service holds no list of open recordings, so the handle merely links the two log
 * lines.
 */
#include "platform/sdk/LoadingTelemetry.h"

#include "platform/runtime/EngineLog.h"
#include "platform/runtime/SharedInstance.h"

namespace Corvel::Sdk {

namespace {

SharedInstance<LoadingTelemetry>& SharedSlot() {
    static SharedInstance<LoadingTelemetry> slot(
        []() -> std::shared_ptr<LoadingTelemetry> { return std::make_shared<LoggingLoadingTelemetry>(); });
    return slot;
}

}  // namespace

const char* LoadingStateName(LoadingState state) {
    switch (state) {
        case LoadingState::AppStartup: return "AppStartup";
        case LoadingState::InterLevel: return "InterLevel";
        // Unknown shares the final return with values outside the enumeration.
        case LoadingState::Unknown: break;
    }
    return "Unknown";
}

std::shared_ptr<LoadingTelemetry> LoadingTelemetry::Shared() { return SharedSlot().Get(); }

void LoadingTelemetry::SetShared(std::shared_ptr<LoadingTelemetry> service) { SharedSlot().Set(std::move(service)); }

int LoggingLoadingTelemetry::Start() {
    EngineLog::Log("[LoadingTelemetry] start");
    return RESULT_OK;
}

// The listener is dropped because this service uploads nothing and so never has a request to name.
void LoggingLoadingTelemetry::SetUploadListener(std::function<void(const std::string&)>) {}

std::optional<LoadingHandle> LoggingLoadingTelemetry::StartRecordingLoadingTime(const LoadingTimeMetadata& metadata,
                                                                                const LoadingAnnotation& annotation) {
    // The handle is the value before the increment: the first recording gets 1 and leaves next_ at
    // 2.
    const LoadingHandle handle = next_++;
    EngineLog::Log("[LoadingTelemetry] startRecordingLoadingTime " + std::string(LoadingStateName(metadata.state)) +
                   " scene " + std::to_string(annotation.scene) + " -> " + std::to_string(handle));
    return handle;
}

void LoggingLoadingTelemetry::StopRecordingLoadingTime(LoadingHandle handle) {
    EngineLog::Log("[LoadingTelemetry] stopRecordingLoadingTime " + std::to_string(handle));
}

}  // namespace Corvel::Sdk
