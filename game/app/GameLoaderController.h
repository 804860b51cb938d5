#pragma once
// GameLoaderController: the loader scene's component. It loads the main scene in the background
// with activation held back; once the load stands at 0.9 it waits for the remote configuration's
// initialisation (at most 300 ms, tested once per frame), then asks the configuration to stop
// fetching. Only that request's callback releases the activation, so the main scene never starts
// before the configuration's initialisation has ended, whatever its status.
//
// While the application is paused on the loader screen the time scale is 0.
//
// The loading-time telemetry lives in a part built above this one and is reached through
// Services(); an empty entry measures nothing. Main thread only.

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"
#include "platform/sdk/LoadingTelemetry.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// The toolkit's scene loader as the loader scene sets it up: the scene to load and the
// allow-activation switch taken before loading; the running load is its operation.
struct SceneLoader {
    std::string sceneName;
    bool allowSceneActivation = true;
    std::shared_ptr<Corvel::SceneLoad> operation;

    // Starts the load of sceneName with the switch as set (nullptr for an unknown scene).
    std::shared_ptr<Corvel::SceneLoad> LoadSceneAsync();
};

class GameLoaderController : public Corvel::Component {
public:
    using LoadingHandle = std::optional<Corvel::Sdk::LoadingHandle>;
    struct Hooks {
        std::function<LoadingHandle(const std::string& sceneName)> StartLoadingScene;
        std::function<void(const LoadingHandle& handle)> StopLoadingScene;
    };
    static Hooks& Services();

    static constexpr double CONFIG_WAIT_SECONDS = 0.3;  // from the 0.9 point, real time

    SceneLoader sceneLoader;

    // Switches the load's activation on; the fetched flag does not matter.
    void OnFetchStopped(bool fetched);

protected:
    void Start() override;
    void OnApplicationPause(bool paused) override;

private:
    Corvel::Routine Loading();
};
