#pragma once
// MonoSingleton<T>: base of scene singleton components. A component type T deriving from
// MonoSingleton<T> has at most one live instance, reached through Instance(): the held instance,
// else the first T found in the loaded scenes, else a new object named after T with a T added.
//
// - A second T that wakes while one is held logs the duplicate error and disables itself; it
//   stays in the scene and is not the singleton.
// - A destroyed instance counts as none: the next Instance() finds or creates another.
// - InitSingleton() runs once per instance, when it becomes the singleton.
// - The base does not keep its object across scene changes; subclasses that must survive mark
//   their own object.
// - One re-entrant lock per T makes check-and-create atomic; Instance() may be read from any
//   thread once an instance exists, but creating one must happen on the main thread.
// A subclass that overrides Awake replaces the creation step (call MonoSingleton<T>::Awake() to
// keep it).

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/EngineLog.h"
#include "platform/engine/Ref.h"

#include <mutex>
#include <string>

namespace Corvel {

template <class T>
class MonoSingleton : public Component {
public:
    static T* Instance() {
        std::lock_guard lock(Lock());
        if (!Held()) InitInstance(nullptr);
        return Held().Get();
    }

    // Makes `singleton`, or the first T of the loaded scenes, or a new one, the singleton.
    static void InitInstance(T* singleton) {
        std::lock_guard lock(Lock());
        if (singleton) {
            Held() = singleton;
        } else if (T* found = Engine::Current().template FindFirstOfType<T>()) {
            Held() = found;
        } else {
            // Adding the component runs its creation step at once, which holds it (re-entrantly).
            auto& object = Engine::Current().CreateObject(PlainTypeName(typeid(T)));
            Held() = &object.template AddComponent<T>();
        }
        MonoSingleton<T>* held = Held().Get();
        if (held && !held->initialised_) {
            held->initialised_ = true;
            held->InitSingleton();
        }
    }

    static bool IsShuttingDown() { return ShuttingDown(); }

protected:
    virtual void InitSingleton() {}
    virtual void OnDestroySingleton() {}

    // Creation step.
    void Awake() override {
        std::lock_guard lock(Lock());
        T* self = static_cast<T*>(this);
        if (Held() == self) return;
        if (Held()) {
            EngineLog::Error("There is more than one objects of singletone type '" + PlainTypeName(typeid(T)) +
                             " on the scene'");
            SetEnabled(false);
            return;
        }
        InitInstance(self);
    }

    // Destruction step.
    void OnDestroy() override {
        {
            std::lock_guard lock(Lock());
            Held().Reset();
            ShuttingDown() = true;
        }
        OnDestroySingleton();
    }

    void OnApplicationQuit() override { ShuttingDown() = true; }

private:
    static std::recursive_mutex& Lock() {
        static std::recursive_mutex lock;
        return lock;
    }
    static Ref<T>& Held() {
        static Ref<T> held;
        return held;
    }
    static bool& ShuttingDown() {
        static bool value = false;
        return value;
    }
    bool initialised_ = false;
};

}  // namespace Corvel
