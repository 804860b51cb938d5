/*
 * Scrolls a table page to its top or to the player's row, depending on the stored mode, and then
 * stores the other mode, which also redraws the label and the arrow.
 */
#include "game/meta/ScrollPageButton.h"

#include "game/app/LocaleManager.h"

#include <cmath>

void ScrollPageButton::Awake() {
    Corvel::Ref<ScrollPageButton> self = this;
    if (auto* button = leadersButton.Get())
        button->onClick.AddListener([self] {
            if (auto* s = self.Get()) s->OnLeadersButtonPressed();
        });
    // The first component of the parent that implements IScrollingPage is taken. Without a parent
    // or such a component the pointer stays null, and a press then only changes the mode.
    if (auto* parent = gameObject().Parent())
        for (auto* component : parent->Components())
            if (auto* page = dynamic_cast<IScrollingPage*>(component)) {
                scrollingPage = page;
                break;
            }
    SetLeadersButtonMode(LeadersButtonMode::Leader);
}

void ScrollPageButton::SetLeadersButtonMode(LeadersButtonMode mode) {
    _leadersButtonMode = mode;
    const bool user = mode == LeadersButtonMode::User;
    if (auto* text = leadersButtonText.Get())
        text->SetText(Corvel::Utils::LocaleManager::GetString(user ? LABEL_ME : LABEL_LEADERS));
    if (auto* arrow = leadersButtonArrow.Get()) {
        auto& scale = arrow->transform().localScale;
        // The sign is applied to the absolute value, so setting the same mode twice does not flip
        // the arrow back: -1 stays -1 in User mode, and Leader mode makes it 1.
        scale.x = user ? -std::fabs(scale.x) : std::fabs(scale.x);
    }
}

void ScrollPageButton::OnLeadersButtonPressed() {
    if (_leadersButtonMode == LeadersButtonMode::User) {
        if (scrollingPage) scrollingPage->ScrollToUsersPlace();
        SetLeadersButtonMode(LeadersButtonMode::Leader);
    } else {
        if (scrollingPage) scrollingPage->ScrollToTop();
        SetLeadersButtonMode(LeadersButtonMode::User);
    }
}
