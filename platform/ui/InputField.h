#pragma once
// InputField: a one-line text input. Type() is the player's entry (while interactable): the text is
// replaced, onValueChanged and then onEndEdit run. SetText changes it from code and raises
// onValueChanged only when the text differs.

#include "platform/engine/Component.h"
#include "platform/ui/UiEvent.h"

#include <string>

namespace Corvel {

class InputField : public Component {
public:
    bool interactable = true;
    // Longest accepted text in UTF-8 code points (0: no limit).
    int characterLimit = 0;
    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;

    const std::string& Text() const { return text_; }
    void SetText(std::string value);
    void SetTextWithoutNotify(std::string value);
    bool IsInteractable() const;
    // Returns whether the field took the entry.
    bool Type(std::string value);

private:
    std::string Limit(std::string value) const;
    std::string text_;
};

}  // namespace Corvel
