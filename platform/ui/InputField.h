#pragma once
// InputField: a one-line text input. Type() is the player's entry (while interactable): the text is
// replaced, onValueChanged and then onEndEdit run. SetText changes it from code and raises
// onValueChanged only when the text differs. Keyboard entry goes through Edit (each change) and
// EndEdit (the entry is done). Its look: textComponent shows the text, placeholder shows while the
// text is empty.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/ControlLook.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiEvent.h"

#include <string>

namespace Corvel {

class Text;

class InputField : public Component {
public:
    bool interactable = true;
    // Longest accepted text in UTF-8 code points (0: no limit).
    int characterLimit = 0;
    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;
    Ref<class Text> textComponent;
    Ref<Graphic> placeholder;
    Ref<Graphic> targetGraphic;
    ColorBlock colors;

    const std::string& Text() const { return text_; }
    void SetText(std::string value);
    void SetTextWithoutNotify(std::string value);
    bool IsInteractable() const;
    // Returns whether the field took the entry.
    bool Type(std::string value);
    // One keyboard change of the text (onValueChanged only). Returns whether the field took it.
    bool Edit(std::string value);
    // The player finished typing: onEndEdit with the text.
    bool EndEdit();
    // Shows the text or the placeholder (after the references were set).
    void RefreshLook();

private:
    std::string Limit(std::string value) const;
    std::string text_;
};

}  // namespace Corvel
