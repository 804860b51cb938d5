#pragma once
// ObjectTemplate: how to make one kind of scene object (an effect, a marker, a list cell). The
// builder receives a fresh object named after the template, already under its parent, and adds
// its children and components.
//
//   ObjectTemplate burst("FoundEffect", [](GameObject& o) { o.AddComponent<RectTransform>(); });
//   GameObject* effect = burst.Instantiate(&picture);
//
// Main thread only.

#include <functional>
#include <string>

namespace Corvel {

class GameObject;

class ObjectTemplate {
public:
    using Builder = std::function<void(GameObject& object)>;

    ObjectTemplate() = default;
    ObjectTemplate(std::string name, Builder builder) : name_(std::move(name)), builder_(std::move(builder)) {}

    const std::string& Name() const { return name_; }
    explicit operator bool() const { return static_cast<bool>(builder_); }

    // A new object of Engine::Current() under `parent` (nullptr: the scene root). nullptr, with an
    // error line, when the template is empty; a builder that throws is logged and its half-made
    // object destroyed.
    GameObject* Instantiate(GameObject* parent = nullptr) const;

private:
    std::string name_;
    Builder builder_;
};

}  // namespace Corvel
