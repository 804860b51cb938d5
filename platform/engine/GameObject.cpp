/*
 * Keeps the tree of game objects: parents, order of children, active state, scene and attached
 * components. Changes that can switch an object on or off compare ActiveInHierarchy before and
 * after, and call the engine's Activate or Deactivate only when the result differs. Creating and
 * destroying is passed on to the engine. Parent and child links are plain pointers that must agree
 * in both directions, and SetParent updates both sides.
 */
#include "platform/engine/GameObject.h"

#include "platform/engine/Engine.h"
#include "platform/runtime/EngineLog.h"

#include <algorithm>

namespace Corvel {

GameObject::GameObject(Engine& engine, std::string name, Scene* scene)
    : engine_(&engine), name_(std::move(name)), scene_(scene) {}

GameObject::~GameObject() = default;

GameObject& GameObject::Create(std::string name, GameObject* parent) {
    return Engine::Current().CreateObject(std::move(name), parent);
}

void GameObject::Destroy(GameObject* object) {
    if (object) object->GetEngine().Destroy(*object);
}

// A component that was never attached has no object, and is ignored just like null.
void GameObject::Destroy(Component* component) {
    if (component && component->object_) component->engine().Destroy(*component);
}

// One inactive ancestor is enough to make the whole branch below it inactive. An object that is no
// longer alive counts as inactive whatever its flags say.
bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return IsAlive();
}

// Under an inactive parent only the flag changes: both readings are false, so the engine isn't
// called. The new flag takes effect once the parent is activated.
void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || !IsAlive()) return;
    const bool was = ActiveInHierarchy();
    activeSelf_ = active;
    const bool now = ActiveInHierarchy();
    if (!was && now) engine_->Activate(*this);
    if (was && !now) engine_->Deactivate(*this);
}

GameObject* GameObject::Root() {
    GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

// Works on the whole tree from the root down, so calling it on a child keeps its ancestors and
// siblings too.
void GameObject::KeepAcrossScenes() {
    GameObject* root = Root();
    Scene* kept = engine_->keptScene_.get();
    root->ForEachInHierarchy(true, [&](const GameObject& o) {
        const_cast<GameObject&>(o).scene_ = kept;
        return true;
    });
}

bool GameObject::IsKept() const { return scene_ == engine_->keptScene_.get(); }

void GameObject::SetHidden(bool hidden) { hidden_ = hidden; }

void GameObject::SetParent(GameObject* parent, int index) {
    if (!IsAlive()) return;
    // Looks for this object among the new parent and its ancestors before anything is changed. A
    // loop in the tree would keep every walk up the parents from ending.
    for (GameObject* p = parent; p; p = p->parent_) {
        if (p == this) {
            EngineLog::Error("Cannot make '" + name_ + "' a child of its own descendant '" + parent->name_ + "'");
            return;
        }
    }
    if (parent && !parent->IsAlive()) return;
    const bool was = ActiveInHierarchy();
    if (parent_) {
        // Taken out before the index is applied, so the index counts the siblings without this
        // object. Moving A to 2 in A, B, C gives B, C, A.
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent) {
        auto& siblings = parent->children_;
        // A negative index, or one past the end, puts the object last.
        const auto at = index < 0 || index > static_cast<int>(siblings.size()) ? siblings.size()
                                                                               : static_cast<std::size_t>(index);
        siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), this);
        // The whole branch takes over the new parent's scene, and with it whether it is kept.
        // Without a parent the scene stays as it was.
        Scene* scene = parent->scene_;
        ForEachInHierarchy(true, [&](const GameObject& o) {
            const_cast<GameObject&>(o).scene_ = scene;
            return true;
        });
    }
    // Read after both links are in place. A move between two active parents gives true twice and
    // so causes no callbacks.
    const bool now = ActiveInHierarchy();
    if (!was && now) engine_->Activate(*this);
    if (was && !now) engine_->Deactivate(*this);
}

int GameObject::SiblingIndex() const {
    if (!parent_) return 0;
    auto& siblings = parent_->children_;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

// Follows the path one child name at a time: "a/b" is the child b of the child a. The first child
// with a matching name is taken, and a second one of that name isn't tried if the rest of the path
// fails. An empty path gives null, while "a/" gives a.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty() && at) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto* child : at->children_)
            if (child->name_ == part) {
                next = child;
                break;
            }
        at = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(at == this ? nullptr : at);
}

// Searches each child's branch in turn and never returns this object itself. Returning false from
// the visitor ends the walk at the first match, and the break skips the remaining children.
GameObject* GameObject::FindInChildren(std::string_view name, bool includeInactive) const {
    GameObject* found = nullptr;
    for (auto* child : children_) {
        child->ForEachInHierarchy(includeInactive, [&](const GameObject& o) {
            if (o.name_ == name) found = const_cast<GameObject*>(&o);
            return found == nullptr;
        });
        if (found) break;
    }
    return found;
}

// Adds the scaled local offset to the parent's own world position, found the same way. With a root
// at x = 10 and scale 2, a child at local x = 3 is at 10 + 3 * 2 = 16. The object's own scale
// plays no part.
Vector3 GameObject::WorldPosition() const {
    if (!parent_) return transform_.localPosition;
    // Scale of every ancestor applies to the local offset; rotation is not composed.
    Vector3 scale = Vector3::One();
    for (const GameObject* p = parent_; p; p = p->parent_) {
        scale.x *= p->transform_.localScale.x;
        scale.y *= p->transform_.localScale.y;
        scale.z *= p->transform_.localScale.z;
    }
    const Vector3& l = transform_.localPosition;
    return parent_->WorldPosition() + Vector3{l.x * scale.x, l.y * scale.y, l.z * scale.z};
}

// Leaves out components that are destroyed but still in the list. The pointers remain owned by
// this object.
std::vector<Component*> GameObject::Components() const {
    std::vector<Component*> out;
    for (auto& c : components_)
        if (c->IsAlive()) out.push_back(c.get());
    return out;
}

// The component is linked to its object and stored in the list before the engine hears of it, so
// callbacks started from there can already use both. The reference stays valid after the move, as
// only the owning pointer changes place.
void GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.object_ = this;
    components_.push_back(std::move(component));
    engine_->OnComponentAttached(c);
}

}  // namespace Corvel
