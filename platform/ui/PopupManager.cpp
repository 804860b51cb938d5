#include "platform/ui/PopupManager.h"

#include "platform/engine/Engine.h"
#include "platform/runtime/EngineLog.h"
#include "platform/ui/Popup.h"

namespace Corvel {

PopupManager& PopupManager::Of(Engine& engine) { return engine.Animator<PopupManager>(); }

PopupManager& PopupManager::Current() { return Of(Engine::Current()); }

void PopupManager::Register(PopupTemplate popupTemplate) {
    auto name = popupTemplate.Name();
    templates_[name] = std::move(popupTemplate);
}

Popup* PopupManager::Make(const std::string& name, bool animated) {
    auto it = templates_.find(name);
    if (it == templates_.end()) {
        EngineLog::Error("Popup \"" + name + "\" is not registered");
        return nullptr;
    }
    Popup* popup = it->second.Instantiate();
    if (!popup) return nullptr;
    popup->managerHook_ = [this](Popup&) {
        Prune();
        OpenNextQueued();
    };
    onScreen_.emplace_back(popup);
    opened_.push_back(name);
    popup->Show(animated);
    return popup;
}

Popup* PopupManager::Open(const std::string& name, bool animated) { return Make(name, animated); }

void PopupManager::Enqueue(const std::string& name, bool animated) {
    if (!IsRegistered(name)) {
        EngineLog::Error("Popup \"" + name + "\" is not registered");
        return;
    }
    queue_.push_back({name, animated});
    Prune();
    OpenNextQueued();
}

void PopupManager::Prune() {
    std::erase_if(onScreen_, [](const Ref<Popup>& p) { return !p || !p->IsVisible(); });
}

void PopupManager::OpenNextQueued() {
    // A popup shown and hidden at once re-enters from its own end of hide; the loop below goes on.
    if (opening_) return;
    opening_ = true;
    while (onScreen_.empty() && !queue_.empty()) {
        auto next = queue_.front();
        queue_.pop_front();
        Make(next.name, next.animated);
        Prune();
    }
    opening_ = false;
}

std::vector<Popup*> PopupManager::OnScreen() const {
    std::vector<Popup*> out;
    for (auto& p : onScreen_)
        if (p && p->IsVisible()) out.push_back(p.Get());
    return out;
}

Popup* PopupManager::Find(const std::string& name) const {
    for (auto it = onScreen_.rbegin(); it != onScreen_.rend(); ++it)
        if (*it && (*it)->IsVisible() && (*it)->TemplateName() == name) return it->Get();
    return nullptr;
}

std::vector<std::string> PopupManager::Queued() const {
    std::vector<std::string> out;
    for (auto& w : queue_) out.push_back(w.name);
    return out;
}

void PopupManager::Animate(const FrameTime&) {
    Prune();
    OpenNextQueued();
}

}  // namespace Corvel
