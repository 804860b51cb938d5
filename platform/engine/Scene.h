#pragma once
// Scenes: registered by name and build index with a function that builds their objects.
// Loading a scene (single mode) destroys the objects of the loaded scenes, except those kept
// across scene changes and hidden ones, then runs the builder with the new scene active.
//
// SceneLoad: the progress of one LoadSceneAsync. Progress moves from 0 towards 0.9 while the scene
// "loads" (over the engine's load frames), stays at 0.9 while activation is not allowed, and
// becomes 1 (IsDone) in the frame step where the scene is activated. Completed is raised then.

#include "platform/runtime/Event.h"

#include <functional>
#include <string>
#include <vector>

namespace Corvel {

class Engine;
class GameObject;

using SceneBuilder = std::function<void(Engine&)>;

class Scene {
public:
    const std::string& Name() const { return name_; }
    int BuildIndex() const { return buildIndex_; }
    bool IsLoaded() const { return loaded_; }

private:
    friend class Engine;
    Scene(std::string name, int buildIndex, SceneBuilder builder)
        : name_(std::move(name)), buildIndex_(buildIndex), builder_(std::move(builder)) {}
    std::string name_;
    int buildIndex_;
    SceneBuilder builder_;
    bool loaded_ = false;
};

class SceneLoad {
public:
    // The progress value at which a held load waits (single precision, as read by game code).
    static constexpr float kHeldProgress = 0.9f;

    const std::string& SceneName() const { return scene_->Name(); }
    float Progress() const { return progress_; }
    bool IsDone() const { return done_; }
    bool AllowSceneActivation() const { return allowActivation_; }
    void SetAllowSceneActivation(bool allow) { allowActivation_ = allow; }

    Event<> Completed;

private:
    friend class Engine;
    explicit SceneLoad(Scene* scene) : scene_(scene) {}
    Scene* scene_;
    float progress_ = 0.0f;
    int framesLoaded_ = 0;
    bool done_ = false;
    bool allowActivation_ = true;
};

}  // namespace Corvel
