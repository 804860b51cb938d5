#pragma once
// ScrollPageButton: the Leaders/Me switch of a table page (placed as a child of the page's
// object). In Leader mode a press scrolls the page to its top and switches to User mode; in User
// mode a press scrolls to the player's row and switches back. The label says where the next
// press goes and the arrow is mirrored in User mode. Main thread only.

#include "game/meta/IScrollingPage.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

class ScrollPageButton : public Corvel::Component {
public:
    enum class LeadersButtonMode { Leader = 0, User = 1 };

    static constexpr const char* LABEL_ME = "LEADERBOARD_SWITCHER_ME";
    static constexpr const char* LABEL_LEADERS = "LEADERBOARD_SWITCHER_LEADERS";

    Corvel::Ref<Corvel::Button> leadersButton;
    Corvel::Ref<Corvel::Text> leadersButtonText;
    Corvel::Ref<Corvel::GameObject> leadersButtonArrow;
    IScrollingPage* scrollingPage = nullptr;  // the parent's page, taken at creation

    void SetLeadersButtonMode(LeadersButtonMode mode);
    void OnLeadersButtonPressed();
    LeadersButtonMode Mode() const { return _leadersButtonMode; }

protected:
    void Awake() override;

private:
    LeadersButtonMode _leadersButtonMode = LeadersButtonMode::Leader;
};
