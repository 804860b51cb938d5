#include "platform/ui/PopupTemplate.h"

#include "platform/runtime/EngineLog.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Popup.h"
#include "platform/ui/RectTransform.h"

#include <exception>

namespace Corvel {

namespace {
// Popups are drawn over the screens and each new one over the earlier ones.
constexpr int POPUP_SORTING_BASE = 100;
int g_popupsMade = 0;
}  // namespace

Popup* PopupTemplate::Instantiate(GameObject* parent) const {
    if (!builder_) {
        EngineLog::Error("Popup template \"" + name_ + "\" has no builder");
        return nullptr;
    }
    auto& object = GameObject::Create(name_, parent);
    object.SetActive(false);
    object.AddComponent<RectTransform>();
    object.AddComponent<Canvas>().sortingOrder = POPUP_SORTING_BASE + ++g_popupsMade;
    auto& popup = object.AddComponent<Popup>();
    popup.templateName_ = name_;
    try {
        builder_(popup);
    } catch (const std::exception& e) {
        EngineLog::Error("Popup template \"" + name_ + "\" failed: " + e.what());
        GameObject::Destroy(&object);
        return nullptr;
    } catch (...) {
        EngineLog::Error("Popup template \"" + name_ + "\" failed");
        GameObject::Destroy(&object);
        return nullptr;
    }
    return popup.IsAlive() ? &popup : nullptr;
}

}  // namespace Corvel
