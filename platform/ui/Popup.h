#pragma once
// Popup: a window of the UI shown over the screen. States: Hidden -> Showing -> Shown -> Hiding ->
// Hidden. Show and Hide run an animation of showDuration / hideDuration real seconds (popups move
// while the time scale is 0), or take effect at once when not animated. An animated show or hide
// ends no earlier than the next frame.
//
// End of a show: state Shown, onShown, then the game event showEndEvent (when set).
// End of a hide: the object is deactivated, state Hidden, then the end-of-hide actions (each added
// action runs once, at the end of the next hide), onHidden, the game event hideEndEvent (when
// set), and the object is destroyed when destroyOnHide.
// Show during a hide turns it back (and the other way round) from where the animation is.
//
// The popup's controls are found in hierarchy order (depth first, the popup's own object first),
// inactive ones included: Buttons(), Toggles(), FindAll<T>().

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Tween.h"
#include "platform/ui/UiEvent.h"

#include <functional>
#include <string>
#include <vector>

namespace Corvel {

class Button;
class PopupManager;
class Toggle;

enum class PopupState { Hidden, Showing, Shown, Hiding };

const char* PopupStateName(PopupState state);

class Popup : public Component {
public:
    double showDuration = 0.25;  // real seconds
    double hideDuration = 0.25;  // real seconds
    bool destroyOnHide = false;
    std::string showEndEvent;  // game event sent when a show ends
    std::string hideEndEvent;  // game event sent when a hide ends
    UiEvent<> onShown;
    UiEvent<> onHidden;

    void Show(bool animated = true);
    void Hide(bool animated = true);
    // Runs once, at the end of the next hide (or of the one running).
    void AddHideEndAction(std::function<void()> action);
    std::size_t PendingHideEndActions() const { return hideEndActions_.size(); }

    PopupState State() const { return state_; }
    bool IsVisible() const { return state_ != PopupState::Hidden; }
    // 0 when hidden, 1 when shown; in between while animating.
    float Visibility() const { return visibility_; }
    // Name of the template it was made from (empty for a popup built by hand).
    const std::string& TemplateName() const { return templateName_; }

    std::vector<Button*> Buttons() const;
    std::vector<Toggle*> Toggles() const;
    // The button / toggle at `index` of the lists above, or nullptr.
    Button* GetButton(std::size_t index) const;
    Toggle* GetToggle(std::size_t index) const;
    template <class T>
    std::vector<T*> FindAll() const {
        return gameObject().GetComponentsInChildren<T>(true);
    }
    template <class T>
    T* FindFirst() const {
        return gameObject().GetComponentInChildren<T>(true);
    }

protected:
    void OnDestroy() override;

private:
    friend class PopupTemplate;
    friend class PopupManager;
    void Animate(float target, double fullDuration);
    void EndShow();
    void EndHide();

    PopupState state_ = PopupState::Hidden;
    float visibility_ = 0;
    TweenPtr tween_;
    std::vector<std::function<void()>> hideEndActions_;
    std::string templateName_;
    // Set by the popup manager for the popups it opened.
    std::function<void(Popup&)> managerHook_;
};

}  // namespace Corvel
