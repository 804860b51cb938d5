#pragma once
// PopupTemplate: how to make one kind of popup. The builder receives a fresh, inactive popup (an
// object named after the template, with a RectTransform, a Canvas drawn over the earlier popups,
// and the Popup component) and adds its children, controls and components. The popup stays hidden
// (its object inactive, so its components wake up on the first Show) until it is shown.
//
//   PopupTemplate exitTemplate("ExitPopup", [](Popup& p) {
//       auto& no = GameObject::Create("No", &p.gameObject());
//       no.AddComponent<Button>();
//       auto& yes = GameObject::Create("Yes", &p.gameObject());
//       yes.AddComponent<Button>();
//   });
//   Popup* popup = exitTemplate.Instantiate();
//   popup->Show();

#include <functional>
#include <string>

namespace Corvel {

class GameObject;
class Popup;

class PopupTemplate {
public:
    using Builder = std::function<void(Popup& popup)>;

    PopupTemplate() = default;
    PopupTemplate(std::string name, Builder builder) : name_(std::move(name)), builder_(std::move(builder)) {}

    const std::string& Name() const { return name_; }
    explicit operator bool() const { return static_cast<bool>(builder_); }

    // A new hidden popup in the active scene of Engine::Current() (under `parent` when given).
    // nullptr, with an error line, when the template is empty or its builder throws.
    Popup* Instantiate(GameObject* parent = nullptr) const;

private:
    std::string name_;
    Builder builder_;
};

}  // namespace Corvel
