#pragma once
// Component: the base of every behaviour attached to a GameObject.
//
// Life of a component (all calls on the main thread, each guarded: an exception thrown by one is
// logged at Exception level and the engine goes on):
// - Awake() when it is added to an object that is active in the hierarchy (else at the object's
//   first activation), then OnEnable() if it is enabled.
// - Start() once, in the first frame after it was added, before its first Update().
// - Update() every frame and LateUpdate() after the routines and animators, while it is enabled
//   and its object is active in the hierarchy.
// - OnDisable() when it or its object stops being enabled/active; OnEnable() when it comes back.
// - OnDestroy() when it or its object is destroyed (only if Awake ran).
// - OnApplicationPause(bool), OnApplicationFocus(bool), OnApplicationQuit() to every awake
//   component of the live objects.
// Routines started on a component stop when the component or its object is destroyed or the
// object is deactivated (not when only the component is disabled).

#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Transform.h"

#include <string>
#include <typeinfo>

namespace Corvel {

class Engine;
class GameObject;

class Component : public RefTarget {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *object_; }
    Engine& engine() const;
    Transform& transform() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, awake, and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // Starts a routine owned by this component; runs it to its first wait before returning.
    // On an inactive object nothing is started: an error is logged and an empty handle returned.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    template <class T>
    T* GetComponent() const;

    // The component's plain class name (no namespace), e.g. "Network".
    std::string TypeName() const;

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}
    virtual void OnApplicationQuit() {}

private:
    friend class Engine;
    friend class GameObject;
    GameObject* object_ = nullptr;
    bool enabled_ = true;
    bool awake_ = false;
    bool started_ = false;
    bool onEnableCalled_ = false;  // between an OnEnable and its OnDisable
    bool destroying_ = false;
};

// Plain (unqualified) class name of a type, e.g. "Network" for Corvel::Brivo::Network.
std::string PlainTypeName(const std::type_info& type);

}  // namespace Corvel

// Component::GetComponent is defined at the end of GameObject.h.
#include "platform/engine/GameObject.h"
