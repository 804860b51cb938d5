#pragma once
// The look of a control in its states: the tint its target graphic takes while the control is
// normal, under the pointer, pressed, or not interactable. The front end knows where the pointer
// is and asks the control which state it is in.

#include "platform/ui/Vector2.h"

namespace Corvel {

enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    Color For(SelectionState state) const {
        switch (state) {
            case SelectionState::Highlighted: return highlightedColor;
            case SelectionState::Pressed: return pressedColor;
            case SelectionState::Disabled: return disabledColor;
            case SelectionState::Normal: break;
        }
        return normalColor;
    }
};

// Disabled wins over the pointer; a pressed control is also under the pointer.
inline SelectionState StateOf(bool interactable, bool pointerDown, bool pointerOver) {
    if (!interactable) return SelectionState::Disabled;
    if (pointerDown) return SelectionState::Pressed;
    return pointerOver ? SelectionState::Highlighted : SelectionState::Normal;
}

inline Color operator*(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace Corvel
