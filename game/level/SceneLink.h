#pragma once
// SceneLink<I>: a neighbour found in the scene through an interface it implements. Reads as null
// once the neighbour's component is destroyed. Main thread only.

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Ref.h"

template <class I>
class SceneLink {
public:
    // The first component implementing I in the scene (inactive objects included), or none.
    void Find() {
        for (auto* c : Corvel::Engine::Current().FindAllOfType<Corvel::Component>(true))
            if (auto* i = dynamic_cast<I*>(c)) {
                Set(c, i);
                return;
            }
        *this = SceneLink();
    }
    // Links a component that implements I (nothing when it does not).
    void Set(Corvel::Component* component) { Set(component, dynamic_cast<I*>(component)); }

    I* Get() const { return owner_ ? iface_ : nullptr; }
    I* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

private:
    void Set(Corvel::Component* c, I* i) {
        owner_ = i ? c : nullptr;
        iface_ = i;
    }
    Corvel::Ref<Corvel::Component> owner_;
    I* iface_ = nullptr;
};
