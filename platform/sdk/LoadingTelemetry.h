#pragma once
// LoadingTelemetry: the frame-timing telemetry service, as far as the game uses it: a tuner that is
// started once, records loading times (each recording named by a handle until it is stopped) and
// tells when it uploads its telemetry.
//
// Contract: calls are made on the main thread and never fail; the upload notification comes on
// the main thread. Shared() is the service the game uses; until SetShared installs one it is a
// stand-in that logs each call and answers as a working service would. Shared()/SetShared are safe
// from any thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Corvel::Sdk {

// Where in the game a loading time was spent.
enum class LoadingState { Unknown, AppStartup, InterLevel };
const char* LoadingStateName(LoadingState state);

struct LoadingTimeMetadata {
    LoadingState state = LoadingState::Unknown;
};

struct LoadingAnnotation {
    int scene = 0;
};

using LoadingHandle = std::uint64_t;

class LoadingTelemetry {
public:
    static constexpr int RESULT_OK = 0;

    virtual ~LoadingTelemetry() = default;

    // Starts the tuner; returns the service's result code (RESULT_OK when it started).
    virtual int Start() = 0;
    // Called with the name of each upload request.
    virtual void SetUploadListener(std::function<void(const std::string& requestName)> listener) = 0;
    // A handle for the new recording, none when the service refuses it.
    virtual std::optional<LoadingHandle> StartRecordingLoadingTime(const LoadingTimeMetadata& metadata,
                                                                   const LoadingAnnotation& annotation) = 0;
    // An unknown handle is ignored.
    virtual void StopRecordingLoadingTime(LoadingHandle handle) = 0;

    static std::shared_ptr<LoadingTelemetry> Shared();
    // nullptr puts the logging stand-in back.
    static void SetShared(std::shared_ptr<LoadingTelemetry> service);
};

// Logs each call ("[LoadingTelemetry] ...") and hands out handles 1, 2, 3, ...
class LoggingLoadingTelemetry : public LoadingTelemetry {
public:
    int Start() override;
    void SetUploadListener(std::function<void(const std::string& requestName)> listener) override;
    std::optional<LoadingHandle> StartRecordingLoadingTime(const LoadingTimeMetadata& metadata,
                                                           const LoadingAnnotation& annotation) override;
    void StopRecordingLoadingTime(LoadingHandle handle) override;

private:
    LoadingHandle next_ = 1;
};

}  // namespace Corvel::Sdk
