#pragma once
// GameObject: a named node of a scene with an active flag, a parent and ordered children, a
// simple transform and components. Created and destroyed through the Engine (or the static
// helpers here, which use Engine::Current()). Main thread only.
//
// Destroy() takes effect at once: OnDisable/OnDestroy run, the object and its children leave the
// hierarchy and every Ref to them reads null; the memory is freed at the end of the frame.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Corvel {

class Engine;
class Scene;

class GameObject : public RefTarget {
public:
    // Creates an object in the active scene of Engine::Current().
    static GameObject& Create(std::string name, GameObject* parent = nullptr);
    // Destroys an object or component of Engine::Current() (nothing for nullptr).
    static void Destroy(GameObject* object);
    static void Destroy(Component* component);

    ~GameObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Engine& GetEngine() const { return *engine_; }
    Scene* GetScene() const { return scene_; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    // Kept across scene changes (applies to the object's root, which takes its children along).
    void KeepAcrossScenes();
    bool IsKept() const;
    // Hidden objects are never found by FindFirstOfType/Find and survive scene changes.
    void SetHidden(bool hidden);
    bool IsHidden() const { return hidden_; }

    // --- hierarchy
    GameObject* Parent() const { return parent_; }
    // Moves this object under `parent` (nullptr: to the scene root) at `index` among the new
    // siblings (-1: last). A parent inside this object's own subtree is refused.
    void SetParent(GameObject* parent, int index = -1);
    const std::vector<GameObject*>& Children() const { return children_; }
    int SiblingIndex() const;
    GameObject* Root();
    // A child by path of names ("Panel/Button"), inactive ones included.
    GameObject* Find(std::string_view path) const;
    // The first descendant (depth first, in child order) with this name.
    GameObject* FindInChildren(std::string_view name, bool includeInactive = false) const;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Vector3 WorldPosition() const;

    // --- components
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        AttachComponent(std::move(owned));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && c->IsAlive()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && c->IsAlive()) out.push_back(t);
        return out;
    }
    // This object's and its descendants' components of type T, depth first in hierarchy order.
    // Inactive objects (and what lies under them) are skipped unless includeInactive.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        ForEachInHierarchy(includeInactive, [&](const GameObject& o) {
            for (auto* t : o.GetComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        ForEachInHierarchy(includeInactive, [&](const GameObject& o) {
            found = o.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    std::vector<Component*> Components() const;

private:
    friend class Engine;
    GameObject(Engine& engine, std::string name, Scene* scene);
    void AttachComponent(std::unique_ptr<Component> component);
    // Visits this object and its descendants depth first; `visit` returns false to stop.
    template <class F>
    bool ForEachInHierarchy(bool includeInactive, F&& visit) const {
        if (!includeInactive && !activeSelf_) return true;
        if (!visit(*this)) return false;
        for (auto* child : children_)
            if (!child->ForEachInHierarchy(includeInactive, visit)) return false;
        return true;
    }

    Engine* engine_;
    std::string name_;
    Scene* scene_;
    bool activeSelf_ = true;
    bool hidden_ = false;
    bool destroying_ = false;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Transform transform_;
};

template <class T>
T* Component::GetComponent() const {
    return object_ ? object_->GetComponent<T>() : nullptr;
}

}  // namespace Corvel
