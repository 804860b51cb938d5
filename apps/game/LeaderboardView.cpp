/*
 * Builds the leaderboard page as a tree of objects and hands its parts to the page's controller
 * through pointers. Page makes the fixed parts once: cup, title, scroller, loading ring and page
 * switch. The rows are not made there: BuildRow goes into the controller's item template and fills
 * one cell, wiring its LeaderboardUserItem the same way. Texts that depend on data start empty.
 */
#include "apps/game/LeaderboardView.h"

#include "apps/game/ProfileArt.h"
#include "apps/game/ProfileView.h"
#include "apps/game/UiArt.h"
#include "apps/game/UiWidgets.h"
#include "apps/game/ViewParts.h"
#include "game/meta/LeaderboardPageController.h"
#include "game/meta/LeaderboardUserItem.h"
#include "game/meta/ScrollPageButton.h"
#include "platform/ui/Button.h"

using namespace Corvel;
using namespace ViewParts;
using namespace ProfileView::Parts;

namespace {

constexpr Vector2 kListSize{ProfileView::CONTENT_SIZE.x, 1080};

void BuildRow(GameObject& cell) {
    auto& own = RowBase(cell);
    auto& item = cell.AddComponent<LeaderboardUserItem>();
    // The row's own base graphic serves as the item's background, so recolouring it through the
    // item recolours the whole row.
    item.userBackground = &own;
    item.placeText = &Label("Place", cell, "", {-390, 0}, {120, 100}, 54, UiWidgets::kDark);
    item.placeText->fontStyle = FontStyle::Bold;
    auto& avatar = Element("Avatar", cell, {0.5f, 0.5f}, {-270, 0}, {120, 120}).AddComponent<Image>();
    // The picture takes no part in hit testing, so a touch on it reaches what lies beneath.
    avatar.raycastTarget = false;
    item.avatarImage = &avatar;
    item.nameText = &LeftLabel("Name", cell, {20, 0}, {420, 100}, 48, UiWidgets::kDark);
    item.scoreText = &Label("Score", cell, "", {340, 0}, {180, 100}, 52, UiWidgets::kBlue);
}

}  // namespace

namespace LeaderboardView {

LeaderboardPageController& Page(GameObject& parent) {
    auto& pageObject = Element("LeaderboardPage", parent, {0.5f, 0.5f}, {0, 0}, ProfileView::CONTENT_SIZE);
    const bool wasActive = pageObject.ActiveSelf();
    // The object is switched off before the controller is added, so that the controller does not
    // wake while its pointers are still unset. Its earlier state is put back at the end, once
    // everything is wired.
    pageObject.SetActive(false);
    auto& page = pageObject.AddComponent<LeaderboardPageController>();
    auto& container = Element("Container", pageObject, {0.5f, 0.5f}, {0, 0}, ProfileView::CONTENT_SIZE);
    page.container = &container;
    auto& cup = Element("Cup", container, {0.5f, 0.5f}, {-380, 640}, {90, 90}).AddComponent<Image>();
    cup.sprite = ProfileArt::Cup(96);
    cup.raycastTarget = false;
    page.leaderboardTitleText = &Label("Title", container, "", {40, 640}, {760, 100}, 52, UiWidgets::kDark);
    page.leaderboardScroller = &ClippedList(container, {0, 20}, kListSize);
    page.itemTemplate = CellTemplate{"LeaderboardRow", &BuildRow};
    page.preloader = &Preloader(container, {0, 20});

    ProfileView::Parts::PageSwitch(container, page);

    // Only the container is hidden; the page object keeps its own state, so the controller can be
    // awake while nothing of the page shows.
    container.SetActive(false);
    pageObject.SetActive(wasActive);
    return page;
}

}  // namespace LeaderboardView
