/*
 * Turns a key into label text: UpdateValue trims the key, Compose looks it up and fills the
 * placeholders, and the result is set on the labels. Start registers the instance in one shared
 * list and OnDestroy takes it out, which is how UpdateAll finds the labels to refresh after a
 * table change.
 */
#include "game/app/LocalizableText.h"

#include "game/app/LocaleManager.h"
#include "platform/engine/GameObject.h"

#include <algorithm>

namespace {

std::vector<LocalizableText*>& mInstances() {
    static std::vector<LocalizableText*> instances;
    return instances;
}

std::string Trim(const std::string& text) {
    const char* blanks = " \t\r\n\f\v";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

void ReplaceAll(std::string& text, const std::string& placeholder, const std::string& with) {
    // The search goes on behind the inserted text, so a substitute that contains its own
    // placeholder, such as "aXXX" for "XXX", cannot loop forever.
    for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + with.size()))
        text.replace(at, placeholder.size(), with);
}

}  // namespace

const std::vector<LocalizableText*>& LocalizableText::Instances() { return mInstances(); }

void LocalizableText::Start() {
    mInstances().push_back(this);
    if (!textfield && !textmesh) textfield = GetComponent<Corvel::Text>();
    UpdateValue();
}

void LocalizableText::OnDestroy() {
    auto& instances = mInstances();
    // Does nothing for an instance that was never started and so never registered.
    instances.erase(std::remove(instances.begin(), instances.end(), this), instances.end());
}

std::string LocalizableText::Compose() {
    std::string text = Corvel::Utils::LocaleManager::GetString(value);
    ReplaceAll(text, "XXX", addDataX);
    ReplaceAll(text, "YYY", addDataY);
    ReplaceAll(text, "ZZZ", addDataZ);
    return text;
}

void LocalizableText::UpdateValue() {
    value = Trim(value);
    if (!textfield && !textmesh) {
        // Not started yet: the label of the own object.
        if (auto* own = GetComponent<Corvel::Text>()) own->SetText(Compose());
        return;
    }
    if (Corvel::Text* label = textfield.Get()) label->SetText(Compose());
    if (Corvel::Text* label = textmesh.Get()) label->SetText(Compose());
}

void LocalizableText::UpdateAll() {
    // Iterates over a copy, so a change to the list during an update cannot invalidate the loop.
    const auto instances = mInstances();
    for (auto* instance : instances) instance->UpdateValue();
}
