#pragma once
// IScrollingPage: a table page that the Leaders/Me switch scrolls, to its top or to the player's
// own row.

class IScrollingPage {
public:
    virtual ~IScrollingPage() = default;
    virtual void ScrollToTop() = 0;
    virtual void ScrollToUsersPlace() = 0;
};
