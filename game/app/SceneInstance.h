#pragma once
// SceneInstance<T>: the cached instance of a service component that other parts reach through
// T::Instance(): the one cached, else the first T of the loaded scenes (then cached; null when
// there is none). The cache reads null again once its object is destroyed. Main thread only.

#include "platform/engine/Engine.h"
#include "platform/engine/Ref.h"

template <class T>
class SceneInstance {
public:
    static Corvel::Ref<T>& Cached() {
        static Corvel::Ref<T> instance;
        return instance;
    }

    static T* Find() {
        auto& cached = Cached();
        if (!cached)
            if (auto* engine = Corvel::Engine::CurrentOrNull()) cached = engine->FindFirstOfType<T>();
        return cached.Get();
    }
};
