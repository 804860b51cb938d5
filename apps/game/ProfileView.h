#pragma once
// The profile popup as the window shows it ("ProfilePopup", over a 1080 x 1920 canvas): a panel
// with three tabs (profile, leaderboard, championship), a close button, and under the tabs the
// profile content (eight avatars to choose from, the name field and the Facebook login, or the
// Facebook name and picture) or one of the two table pages. All art is our own.
//
// The pieces the table pages share are here too: a clipped list whose rows follow its scroll
// position, and the row's common parts.

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/PopupTemplate.h"
#include "platform/ui/RecyclingListView.h"
#include "platform/ui/Text.h"
#include "platform/ui/Vector2.h"

class IScrollingPage;
class ScrollPageButton;

namespace ProfileView {

inline constexpr const char* POPUP_NAME = "ProfilePopup";
inline constexpr Corvel::Vector2 PANEL_SIZE{1000, 1640};
inline constexpr Corvel::Vector2 CONTENT_SIZE{940, 1400};  // under the tabs, centred at CONTENT_CENTRE
inline constexpr Corvel::Vector2 CONTENT_CENTRE{0, -80};   // from the panel's centre
inline constexpr float ROW_WIDTH = 920;

Corvel::PopupTemplate Template();

namespace Parts {

// Puts its list's rows at their scroll position inside the viewport it sits in (the list's
// object is the viewport's child; the list lays its rows downwards from its own origin).
class ListScroll : public Corvel::Component {
public:
    Corvel::Ref<Corvel::RecyclingListView> list;
    float viewportTop = 0;

protected:
    void LateUpdate() override;
};

// A clipped viewport of `size` at `position` of `parent` with a recycling list filling it.
Corvel::RecyclingListView& ClippedList(Corvel::GameObject& parent, Corvel::Vector2 position, Corvel::Vector2 size);
// A row's root made ready for the list: its pivot at its top, ROW_WIDTH wide, with a light
// background; returns the gold highlight of the own row (behind everything else of the row).
Corvel::GameObject& RowBase(Corvel::GameObject& cell);
// A left-aligned label.
Corvel::Text& LeftLabel(const char* name, Corvel::GameObject& parent, Corvel::Vector2 position, Corvel::Vector2 size,
                        float fontSize, Corvel::Color color);
// A label showing the localised string of `key`.
Corvel::Text& Localised(Corvel::Text& text, const char* key);
// A ring that stands for loading.
Corvel::GameObject& Preloader(Corvel::GameObject& parent, Corvel::Vector2 position);

// The page's Leaders/Me switch at the foot of `container`: a captioned button with its arrow and
// the ScrollPageButton that turns `page` between the leaders and the player's row.
ScrollPageButton& PageSwitch(Corvel::GameObject& container, IScrollingPage& page);

}  // namespace Parts

}  // namespace ProfileView
