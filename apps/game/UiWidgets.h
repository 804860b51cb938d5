#pragma once
// The controls the game's screens add to the pieces of ViewParts, drawn with our own art: a
// captioned button, a badge and a dialog (a dimmed screen with a panel, a title and buttons one
// under the other). Sizes are canvas units.

#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Text.h"
#include "platform/ui/Vector2.h"

#include <string>
#include <vector>

namespace UiWidgets {

inline constexpr Corvel::Color kDim{0, 0, 0, 0.6f};
inline constexpr Corvel::Color kPanel{0.93f, 0.89f, 0.78f, 1};
inline constexpr Corvel::Color kDark{0.16f, 0.18f, 0.24f, 1};
inline constexpr Corvel::Color kLight{0.98f, 0.98f, 0.98f, 1};
inline constexpr Corvel::Color kGreen{0.2f, 0.7f, 0.35f, 1};
inline constexpr Corvel::Color kGrey{0.55f, 0.57f, 0.62f, 1};
inline constexpr Corvel::Color kGold{0.98f, 0.76f, 0.22f, 1};
inline constexpr Corvel::Color kBlue{0.24f, 0.47f, 0.85f, 1};
inline constexpr Corvel::Color kRed{0.85f, 0.27f, 0.24f, 1};

// A rounded button with a centred caption (its child 0).
Corvel::Button& CaptionButton(const std::string& name, Corvel::GameObject& parent, std::string caption,
                              Corvel::Vector2 position, Corvel::Vector2 size, Corvel::Color color);
// A small round tag with a text (a price or "AD"), at `position` of its parent.
Corvel::GameObject& Badge(Corvel::GameObject& parent, std::string text, Corvel::Vector2 position, Corvel::Color color);

struct DialogButton {
    std::string name, caption;
    Corvel::Color color;
};
// A dimmed screen with a panel, a title and the buttons one under the other, in the order given
// (so also in the popup's button order). Returns the panel.
Corvel::GameObject& Dialog(Corvel::Popup& popup, const std::string& title, const std::vector<DialogButton>& buttons);

}  // namespace UiWidgets
