#pragma once
// Engine: the headless game-engine host. One main thread; the caller steps frames.
//
// RunFrame(dt) does, in this order:
//   1. real time and UTC advance by dt (a ManualClock is moved by the engine itself), game time
//      by dt x time scale;
//   2. due real-time timers (After), then the dispatcher's queued tasks (Pump);
//   3. Start() of components added since the last frame;
//   4. Update() of enabled components on active objects, in creation order;
//   5. routines, in the order they were started;
//   6. the per-frame animators (tweens, popup animations), in registration order;
//   7. LateUpdate();
//   8. scene loading and activation;
//   9. objects destroyed during the frame are freed.
//
// Engine::Current() is the engine the game code talks to (the last one constructed and still
// alive). Everything here is main-thread only unless a member says otherwise.

#include "platform/engine/Component.h"
#include "platform/engine/FrameAnimator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HostServices.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Event.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Corvel {

class Dispatcher;
class ManualClock;

using Seconds = std::chrono::duration<double>;

class Engine {
public:
    explicit Engine(HostServices services = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();  // aborts when there is none
    static Engine* CurrentOrNull();

    // ---- the frame
    void RunFrame(Seconds dt);
    std::int64_t FrameCount() const { return frame_; }

    // ---- time
    double Time() const { return time_; }                           // scaled seconds since start
    double DeltaTime() const { return deltaTime_; }                 // scaled seconds of this frame
    double UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    double RealtimeSinceStartup() const { return realtime_; }
    float TimeScale() const { return timeScale_; }
    // Negative or not-a-number scales are refused with an error line.
    void SetTimeScale(float scale);
    std::chrono::system_clock::time_point UtcNow() const;
    FrameTime CurrentFrameTime() const;

    // A task run once, in the timer step of the first frame at least `delay` of real time later.
    using TimerId = std::uint64_t;
    TimerId After(Seconds delay, std::function<void()> fn);
    bool CancelTimer(TimerId id);

    // ---- objects
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    // Live objects in creation order (hidden ones included).
    std::vector<GameObject*> Objects() const;
    // The first active, not hidden object with this name in the loaded scenes or kept ones.
    GameObject* Find(std::string_view name) const;

    // The first component of type T on an active object (or any object with includeInactive) of
    // the loaded scenes and the kept objects, in creation order; hidden objects are not searched.
    template <class T>
    T* FindFirstOfType(bool includeInactive = false) const {
        for (auto* o : SearchableObjects(includeInactive))
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindAllOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto* o : SearchableObjects(includeInactive))
            for (auto* t : o->GetComponents<T>()) out.push_back(t);
        return out;
    }

    // ---- routines (see Routine.h)
    RoutineHandle StartRoutine(Component& owner, Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopRoutines(const Component& owner);
    std::size_t RunningRoutineCount() const;

    // ---- scenes
    void RegisterScene(std::string name, int buildIndex, SceneBuilder builder);
    // Starts loading a registered scene (single mode); nullptr with an error line when unknown.
    std::shared_ptr<SceneLoad> LoadSceneAsync(const std::string& name);
    std::shared_ptr<SceneLoad> LoadSceneAsync(int buildIndex);
    Scene& ActiveScene() const { return *activeScene_; }
    Scene* FindScene(const std::string& name) const;
    // Frames a load takes to reach 0.9 (at least 1).
    void SetSceneLoadFrames(int frames);
    Event<Scene&> SceneLoaded;

    // ---- application state
    void SetPaused(bool paused);
    void SetFocused(bool focused);
    // Pauses the application, moves the clocks by `duration` with no frame, and resumes it.
    void Background(Seconds duration);
    // Sends OnApplicationQuit to every component and raises Quitting; frames stop running.
    void Quit();
    bool IsPaused() const { return paused_; }
    bool IsFocused() const { return focused_; }
    bool IsQuitting() const { return quitting_; }
    Event<bool> ApplicationPaused;
    Event<bool> ApplicationFocused;
    Event<> Quitting;

    // ---- services
    HostServices& Services() { return services_; }
    Clock& GetClock() const { return *services_.clock; }
    Preferences& Prefs() const { return *services_.preferences; }
    Resources& GetResources() const { return *services_.resources; }
    IHttpGet* Http() const { return services_.http.get(); }
    Device& GetDevice() const { return *services_.device; }
    RandomSource& Random() const { return *services_.random; }
    Dispatcher& GetDispatcher() const { return *services_.dispatcher; }
    DataFolder* GetDataFolder() const { return services_.dataFolder.get(); }
    BuiltinFiles* GetBuiltinFiles() const { return services_.builtinFiles.get(); }

    // ---- per-frame animators (step 6)
    void AddAnimator(std::shared_ptr<FrameAnimator> animator);
    void RemoveAnimator(const FrameAnimator* animator);
    // The registered animator of type T, registered (default-constructed) on first use.
    template <class T>
    T& Animator() {
        for (auto& a : animators_)
            if (auto* t = dynamic_cast<T*>(a.get())) return *t;
        auto created = std::make_shared<T>();
        AddAnimator(created);
        return *created;
    }

    // ---- extensions: per-engine singletons of other libraries (UI kit state, SDK fakes, ...)
    template <class T>
    T* FindExtension() const {
        auto it = extensions_.find(typeid(T));
        return it == extensions_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    template <class T>
    void SetExtension(std::shared_ptr<T> value) {
        extensions_[typeid(T)] = std::move(value);
    }
    template <class T>
    T& Extension() {
        if (auto* t = FindExtension<T>()) return *t;
        auto created = std::make_shared<T>();
        SetExtension<T>(created);
        return *created;
    }

private:
    friend class GameObject;
    friend class Component;

    struct Timer {
        TimerId id;
        double due;
        std::function<void()> fn;
    };

    std::vector<GameObject*> SearchableObjects(bool includeInactive) const;
    Scene* SceneForNewObject() const;
    void OnComponentAttached(Component& c);
    void AwakeComponent(Component& c);
    void MoveClocks(double seconds);
    void Activate(GameObject& o);    // o became active in the hierarchy
    void Deactivate(GameObject& o);  // o stopped being active in the hierarchy
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void DestroyNow(GameObject& o);
    void FreeDestroyed();
    void RunTimers();
    void StartPending();
    void RunRoutines();
    void StepRoutine(const std::shared_ptr<RoutineState>& s);
    void BeginWait(RoutineState& s);
    bool WaitMet(RoutineState& s) const;
    void PurgeRoutines();
    void RunAnimators();
    void ProcessSceneLoads();
    void ActivateScene(Scene& scene);
    // Runs one lifecycle call with its exception caught and logged.
    template <class F>
    void Guard(F&& f);
    template <class F>
    void ForEachAwakeComponent(F&& f);

    HostServices services_;
    std::shared_ptr<ManualClock> manualClock_;
    double clockSeconds_ = 0;       // real time the manual clock has been moved by
    std::int64_t clockMs_ = 0;

    std::int64_t frame_ = 0;
    double time_ = 0, deltaTime_ = 0, unscaledDeltaTime_ = 0, realtime_ = 0;
    float timeScale_ = 1.0f;
    bool paused_ = false, focused_ = true, quitting_ = false, tearingDown_ = false;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<std::unique_ptr<GameObject>> destroyedObjects_;
    std::vector<std::unique_ptr<Component>> destroyedComponents_;
    std::vector<Component*> components_;  // every attached live component, in creation order
    std::vector<std::shared_ptr<RoutineState>> routines_;
    std::uint64_t nextRoutineId_ = 1;
    std::vector<Timer> timers_;
    TimerId nextTimerId_ = 1;

    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> startScene_;
    std::unique_ptr<Scene> keptScene_;
    Scene* activeScene_ = nullptr;
    std::vector<std::shared_ptr<SceneLoad>> loads_;
    int sceneLoadFrames_ = 2;

    std::vector<std::shared_ptr<FrameAnimator>> animators_;
    std::map<std::type_index, std::shared_ptr<void>> extensions_;
};

// Shorthand for game code: the first component of type T of Engine::Current().
template <class T>
T* FindFirstOfType(bool includeInactive = false) {
    return Engine::Current().FindFirstOfType<T>(includeInactive);
}

}  // namespace Corvel
