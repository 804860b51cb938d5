/*
 * Starts loading telemetry once and times level loads with it. The StartLoadingScene variants all
 * end in the one taking a number, and the handle they return is what the caller gives to
 * StopLoadingScene. Without a Tuner the handle is empty and stopping it does nothing.
 */
#include "game/services/PerformanceTunerController.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/runtime/EngineLog.h"

void PerformanceTunerController::Start() {
    // A Tuner that is already set means telemetry was started before, so this object removes
    // itself.
    if (Tuner) {
        Corvel::GameObject::Destroy(&gameObject());
        return;
    }
    gameObject().KeepAcrossScenes();
    Tuner = Corvel::Sdk::LoadingTelemetry::Shared();
    const int result = Tuner->Start();
    Corvel::EngineLog::Log("[PerformanceTunerController] tuner started: " + std::to_string(result));
    Tuner->SetUploadListener([](const std::string& requestName) {
        Corvel::EngineLog::Log("[PerformanceTunerController] telemetry upload " + requestName);
    });
}

PerformanceTunerController::Handle PerformanceTunerController::StartLoadingScene(int scene) {
    if (!Tuner) return std::nullopt;
    return Tuner->StartRecordingLoadingTime(Corvel::Sdk::LoadingTimeMetadata{Corvel::Sdk::LoadingState::InterLevel},
                                            Corvel::Sdk::LoadingAnnotation{scene});
}

PerformanceTunerController::Handle PerformanceTunerController::StartLoadingSceneIndex(int scene_index) {
    // Build index 0 is recorded as scene 1.
    return StartLoadingScene(scene_index + 1);
}

PerformanceTunerController::Handle PerformanceTunerController::StartLoadingScene(const std::string& scene_name) {
    auto* engine = Corvel::Engine::CurrentOrNull();
    const Corvel::Scene* scene = engine ? engine->FindScene(scene_name) : nullptr;
    // A name that is not found, or no engine, gives -1 and so is recorded as scene 0.
    return StartLoadingSceneIndex(scene ? scene->BuildIndex() : -1);
}

void PerformanceTunerController::StopLoadingScene(const Handle& handle) {
    if (handle && Tuner) Tuner->StopRecordingLoadingTime(*handle);
}
