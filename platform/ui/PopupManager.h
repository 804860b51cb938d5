#pragma once
// PopupManager: opens popups by name from registered templates, one manager per engine.
//
// - Open(name): makes the popup and shows it at once, over whatever is on screen.
// - Enqueue(name): the popup waits behind the popups this manager has on screen (opened either
//   way and not yet hidden); queued popups open one after another, in the order queued, each when
//   the last one on screen has finished hiding (or was destroyed).
// Popups the game makes straight from a PopupTemplate are not the manager's and hold no queue.
// Main thread only.

#include "platform/engine/FrameAnimator.h"
#include "platform/engine/Ref.h"
#include "platform/ui/PopupTemplate.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace Corvel {

class Engine;
class Popup;

class PopupManager : public FrameAnimator {
public:
    static PopupManager& Of(Engine& engine);
    static PopupManager& Current();

    void Register(PopupTemplate popupTemplate);
    void Register(std::string name, PopupTemplate::Builder builder) {
        Register(PopupTemplate(std::move(name), std::move(builder)));
    }
    bool IsRegistered(const std::string& name) const { return templates_.contains(name); }

    // The opened popup, or nullptr (with an error line) for an unknown name or a failed build.
    Popup* Open(const std::string& name, bool animated = true);
    // Opens at once when nothing of the manager's is on screen and nothing waits; else queues.
    // An unknown name is logged and dropped.
    void Enqueue(const std::string& name, bool animated = true);

    // The manager's popups on screen (not hidden), oldest first.
    std::vector<Popup*> OnScreen() const;
    // The newest of them with that template name, or nullptr.
    Popup* Find(const std::string& name) const;
    // Names waiting in the queue, first to open first.
    std::vector<std::string> Queued() const;
    // Names of every popup opened so far, in order.
    const std::vector<std::string>& OpenedNames() const { return opened_; }

    // Per frame: notices popups destroyed while on screen and moves the queue on.
    void Animate(const FrameTime& time) override;

private:
    struct Waiting {
        std::string name;
        bool animated;
    };
    Popup* Make(const std::string& name, bool animated);
    void Prune();
    void OpenNextQueued();

    std::map<std::string, PopupTemplate> templates_;
    std::vector<Ref<Popup>> onScreen_;
    std::deque<Waiting> queue_;
    std::vector<std::string> opened_;
    bool opening_ = false;
};

}  // namespace Corvel
