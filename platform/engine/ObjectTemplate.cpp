#include "platform/engine/ObjectTemplate.h"

#include "platform/engine/Engine.h"
#include "platform/runtime/EngineLog.h"

#include <exception>

namespace Corvel {

GameObject* ObjectTemplate::Instantiate(GameObject* parent) const {
    if (!builder_) {
        EngineLog::Error("Cannot instantiate an empty template '" + name_ + "'");
        return nullptr;
    }
    GameObject& object = Engine::Current().CreateObject(name_, parent);
    try {
        builder_(object);
        return &object;
    } catch (const std::exception& e) {
        EngineLog::Exception("Template '" + name_ + "' failed: " + e.what());
    } catch (...) {
        EngineLog::Exception("Template '" + name_ + "' failed");
    }
    GameObject::Destroy(&object);
    return nullptr;
}

}  // namespace Corvel
