#pragma once
// PerformanceTunerController: loading-time telemetry around scene loads, through the telemetry
// service (Corvel::Sdk::LoadingTelemetry). The first controller starts the tuner, which lives for
// the run on that controller's object (kept across scene loads); a later one destroys itself.
// Before the tuner exists the calls do nothing and give no handle. Main thread only.

#include "platform/engine/Component.h"
#include "platform/sdk/LoadingTelemetry.h"

#include <memory>
#include <optional>
#include <string>

class PerformanceTunerController : public Corvel::Component {
public:
    using Handle = std::optional<Corvel::Sdk::LoadingHandle>;

    static inline std::shared_ptr<Corvel::Sdk::LoadingTelemetry> Tuner;

    // Records a loading time between levels annotated with `scene`.
    static Handle StartLoadingScene(int scene);
    // The scene of a build index (the index plus one).
    static Handle StartLoadingSceneIndex(int scene_index);
    // The scene of a registered scene name (its build index plus one; 0 for an unknown name).
    static Handle StartLoadingScene(const std::string& scene_name);
    static void StopLoadingScene(const Handle& handle);

protected:
    void Start() override;
};
