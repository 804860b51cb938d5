/*
 * Holds the text of an input field and keeps the shown graphics and listeners in step with it.
 * Player entry passes the active and interactable checks first, then joins the same path as
 * SetText: limit, compare, store, refresh, notify.
 */
#include "platform/ui/InputField.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

namespace Corvel {

std::string InputField::Limit(std::string value) const {
    if (characterLimit <= 0) return value;
    int count = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // UTF-8 continuation bytes have the top bits 10 and are not counted, so a cut falls on the
        // start of a code point. With a limit of 1, two Cyrillic letters are cut at byte 2, never
        // inside a letter.
        if ((static_cast<unsigned char>(value[i]) & 0xC0) == 0x80) continue;
        if (++count > characterLimit) {
            value.resize(i);
            break;
        }
    }
    return value;
}

void InputField::SetText(std::string value) {
    value = Limit(std::move(value));
    // The comparison follows the limit, so typing past a full field raises no change event.
    if (value == text_) return;
    text_ = std::move(value);
    // Refreshed before the event, so listeners already find the new text on screen.
    RefreshLook();
    onValueChanged.Invoke(text_);
}

void InputField::SetTextWithoutNotify(std::string value) {
    text_ = Limit(std::move(value));
    RefreshLook();
}

void InputField::RefreshLook() {
    if (auto* t = textComponent.Get()) t->SetText(text_);
    if (auto* p = placeholder.Get()) p->SetEnabled(text_.empty());
}

bool InputField::Edit(std::string value) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return false;
    SetText(std::move(value));
    return true;
}

bool InputField::EndEdit() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return false;
    // Listeners get a copy because one of them may set the field's text, which would change the
    // string they are reading.
    const std::string copy = text_;
    onEndEdit.Invoke(copy);
    return true;
}

bool InputField::IsInteractable() const { return interactable && CanvasGroup::AllowsInteraction(gameObject()); }

bool InputField::Type(std::string value) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return false;
    // Entering the same text again raises no change event, but onEndEdit below still runs.
    SetText(std::move(value));
    const std::string copy = text_;
    onEndEdit.Invoke(copy);
    return true;
}

}  // namespace Corvel
