/*
 * Runs the loader scene as one coroutine that steps through the held load, the configuration wait
 * and the stop request. Loading leaves the running load in sceneLoader.operation and finishes;
 * OnFetchStopped picks it up there later and lifts the hold.
 */
#include "game/app/GameLoaderController.h"

#include "game/app/FirebaseHelper.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/EngineLog.h"

using Corvel::EngineLog;

std::shared_ptr<Corvel::SceneLoad> SceneLoader::LoadSceneAsync() {
    operation = Corvel::Engine::Current().LoadSceneAsync(sceneName);
    if (operation) operation->SetAllowSceneActivation(allowSceneActivation);
    return operation;
}

GameLoaderController::Hooks& GameLoaderController::Services() {
    // Created on first use and shared by all controllers, so hooks stay set until they are
    // replaced.
    static Hooks hooks;
    return hooks;
}

void GameLoaderController::Start() { StartRoutine(Loading()); }

void GameLoaderController::OnApplicationPause(bool paused) { engine().SetTimeScale(paused ? 0.0f : 1.0f); }

Corvel::Routine GameLoaderController::Loading() {
    EngineLog::Log("[GameLoaderController] Waiting for fb init");
    LoadingHandle handle;
    if (Services().StartLoadingScene) handle = Services().StartLoadingScene(sceneLoader.sceneName);
    // Must come before the load starts, because LoadSceneAsync passes the switch on only once.
    sceneLoader.allowSceneActivation = false;
    const auto operation = sceneLoader.LoadSceneAsync();
    EngineLog::Log("[GameLoaderController] Waiting scenw load 90%");
    if (!operation) {
        // An unknown scene is a build fault; the error line is already written and nothing loads.
        co_return;
    }
    while (operation->Progress() < Corvel::SceneLoad::kHeldProgress) co_await Corvel::NextFrame();
    EngineLog::Log("[GameLoaderController] scene is loaded but not activated yet");
    if (Services().StopLoadingScene) Services().StopLoadingScene(handle);

    if (!FirebaseHelper::Initialized()) {
        EngineLog::Log("[GameLoaderController] Waiting for remote config initialization");
        const double started = engine().RealtimeSinceStartup();
        // The limit is tested between frames, so it can overrun: with frames 0.125 s apart the
        // wait ends at 0.375 s.
        while (!FirebaseHelper::Initialized() && engine().RealtimeSinceStartup() - started < CONFIG_WAIT_SECONDS)
            co_await Corvel::NextFrame();
    }
    EngineLog::Log("[GameLoaderController] Waiting for remote config fetch");
    // Reached after a timeout as well; the callback then comes when initialisation ends.
    FirebaseHelper::StopFetching(FirebaseHelper::Callback::Bind<&GameLoaderController::OnFetchStopped>(*this));
}

void GameLoaderController::OnFetchStopped(bool) {
    if (sceneLoader.operation) sceneLoader.operation->SetAllowSceneActivation(true);
}
