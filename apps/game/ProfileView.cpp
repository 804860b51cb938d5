/*
 * Builds the profile popup and the pieces its table pages share. Template wraps a builder that
 * creates the tabs, the close button and the three contents inside a given popup, and stores
 * pointers to them in a ProfilePopup component. Toggles, buttons and the name field report back to
 * that component through listeners holding a Ref. The functions in Parts make scrolling lists,
 * rows, labels and the page switch.
 */
#include "apps/game/ProfileView.h"

#include "apps/game/ChampionshipView.h"
#include "apps/game/LeaderboardView.h"
#include "apps/game/ProfileArt.h"
#include "apps/game/UiArt.h"
#include "apps/game/UiWidgets.h"
#include "apps/game/ViewParts.h"
#include "game/app/LocalizableText.h"
#include "game/meta/ChampionshipPageController.h"
#include "game/meta/LeaderboardPageController.h"
#include "game/meta/ProfilePopup.h"
#include "game/meta/ScrollPageButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Popup.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Toggle.h"

#include <string>

using namespace Corvel;
using namespace ViewParts;

namespace {

constexpr Color kTab{0.3f, 0.36f, 0.5f, 1};
constexpr Color kTabOn{0.98f, 0.76f, 0.22f, 1};
constexpr Color kField{1, 1, 1, 1};
constexpr Color kFacebook{0.23f, 0.35f, 0.6f, 1};
constexpr Color kRow{0.99f, 0.97f, 0.92f, 1};
constexpr Color kOwnRow{0.98f, 0.8f, 0.35f, 1};
// The panel reaches 820 above its centre. Tabs 120 high at 720 span 660 to 780, and the content,
// centred at -80 and 1400 high, starts at 620, which leaves 40 between them.
constexpr float kTabsY = 720;
constexpr float kAvatarSize = 190;

Toggle& Tab(GameObject& panel, const char* name, const char* key, float x) {
    auto& background = Panel(name, panel, {x, kTabsY}, {300, 120}, kTab, 28);
    background.raycastTarget = true;
    auto& toggle = background.gameObject().AddComponent<Toggle>();
    toggle.targetGraphic = &background;
    auto& on = Panel("On", background.gameObject(), {0, -48}, {260, 16}, kTabOn, 8);
    toggle.graphic = &on;
    // Comes after the graphic is assigned, so that the bar is there when the look is refreshed.
    toggle.RefreshLook();
    ProfileView::Parts::Localised(Label("Caption", background.gameObject(), "", {0, 8}, {290, 90}, 46, UiWidgets::kLight), key);
    return toggle;
}

// Fills the profile tab with two panels in the same place, the common one and the Facebook one,
// plus a preloader. The ProfilePopup receives pointers to all three and to the controls inside
// them.
void BuildProfileContent(ProfilePopup& profile, GameObject& content) {
    auto& root = Element("Profile", content, {0.5f, 0.5f}, {0, 0}, ProfileView::CONTENT_SIZE);
    profile.profile = &root;
    auto& common = Element("Common", root, {0.5f, 0.5f}, {0, 0}, ProfileView::CONTENT_SIZE);
    profile.commonProfilePanel = &common;
    // The sprites count from 0 but profile.avatars counts from 1, so the empty entry must go in
    // before the loop; avatar n is then at avatars[n], with its face at faces[n - 1].
    const auto faces = ProfileArt::Avatars(128);
    profile.avatars.emplace_back();  // avatar numbers start at 1
    for (int n = 1; n <= ProfileArt::AVATAR_COUNT; ++n) {
        // Four to a row, left to right and then down: avatar 6 has column 1 and row 1, so its
        // centre is at (-110, 250).
        const int column = (n - 1) % 4, row = (n - 1) / 4;
        auto& cell = Element(("Avatar" + std::to_string(n)).c_str(), common, {0.5f, 0.5f},
                             {-330.0f + 220.0f * static_cast<float>(column), 480.0f - 230.0f * static_cast<float>(row)},
                             {kAvatarSize, kAvatarSize});
        auto& image = cell.AddComponent<Image>();
        image.sprite = faces[static_cast<std::size_t>(n - 1)];
        auto& avatar = cell.AddComponent<ProfilePopupAvatar>();
        avatar.profilePopup = &profile;
        avatar.index = n;
        auto& button = cell.AddComponent<Button>();
        button.targetGraphic = &image;
        avatar.button = &button;
        // Anchored to the cell's lower right corner and moved 20 inwards, so its centre is 75
        // right of and 75 below the face's. It takes no raycasts, which leaves the whole face
        // clickable.
        auto& mark = Element("Check", cell, {1, 0}, {-20, 20}, {70, 70});
        mark.AddComponent<Image>().sprite = ProfileArt::CheckMark(64);
        mark.GetComponent<Image>()->raycastTarget = false;
        avatar.checkMark = &mark;
        profile.avatars.emplace_back(&avatar);
    }

    auto& fieldBack = Panel("NameField", common, {0, -60}, {760, 120}, kField, 24);
    fieldBack.raycastTarget = true;
    auto& field = fieldBack.gameObject().AddComponent<InputField>();
    field.targetGraphic = &fieldBack;
    field.characterLimit = 24;
    auto& fieldText = Label("Text", fieldBack.gameObject(), "", {0, 0}, {720, 110}, 52, UiWidgets::kDark);
    field.textComponent = &fieldText;
    Ref<ProfilePopup> ref = profile;
    field.onValueChanged.AddListener([ref](const std::string& value) {
        if (auto* p = ref.Get()) p->OnUserNameFieldValueChanged(value);
    });
    profile.commonUserNameInputField = &field;

    auto& login = UiWidgets::CaptionButton("FacebookLogin", common, "", {0, -260}, {760, 130}, kFacebook);
    // Relies on CaptionButton naming its label child "Caption"; a different name there would break
    // this lookup. The caption starts empty because the localised string supplies it.
    ProfileView::Parts::Localised(*login.gameObject().Find("Caption")->GetComponent<Text>(), "PROFILE_FACEBOOK_LOGIN");
    login.onClick.AddListener([ref] {
        if (auto* p = ref.Get()) p->OnFBLoginButtonPressed();
    });

    auto& facebook = Element("Facebook", root, {0.5f, 0.5f}, {0, 0}, ProfileView::CONTENT_SIZE);
    profile.facebookProfilePanel = &facebook;
    auto& picture = Element("Picture", facebook, {0.5f, 0.5f}, {0, 300}, {300, 300}).AddComponent<Image>();
    picture.preserveAspect = true;
    profile.facebookAvatar = &picture;
    profile.facebookUserNameText = &Label("Name", facebook, "", {0, 60}, {800, 110}, 64, UiWidgets::kDark);
    // It covers the same area as the common panel, so one of the two has to be hidden; the popup
    // starts with the common one.
    facebook.SetActive(false);

    // A child of the profile root and not of the common panel, so hiding either panel leaves it
    // alone.
    profile.preloader = &ProfileView::Parts::Preloader(root, {0, 0});
}

}  // namespace

namespace ProfileView {

namespace Parts {

// Moves the whole list object up by the scroll position. In a viewport 1000 high the top is at
// 500; scrolled by 170, the list stands at 670, so a first row 170 high lies just above the
// visible part. It runs late in the frame to use the position that frame's updates left. A list
// that is gone is skipped.
void ListScroll::LateUpdate() {
    if (auto* l = list.Get()) l->gameObject().transform().localPosition.y = viewportTop + l->ScrollPosition();
}

// The mask sits on the viewport and the list is its child, so the list can move while the clipping
// area stays still.
RecyclingListView& ClippedList(GameObject& parent, Vector2 position, Vector2 size) {
    auto& viewport = Element("Viewport", parent, {0.5f, 0.5f}, position, size);
    viewport.AddComponent<RectMask>();
    auto& listObject = GameObject::Create("List", &viewport);
    auto& rect = listObject.AddComponent<RectTransform>();
    // With no height of its own the list's origin is a line, placed on the viewport's top edge;
    // rows hang down from it.
    rect.size = {size.x, 0};
    listObject.transform().localPosition = {0, size.y / 2, 0};
    auto& list = listObject.AddComponent<RecyclingListView>();
    // The list's own rect is 0 high, so it has to be told the visible height separately.
    list.viewSize = size.y;
    auto& scroll = viewport.AddComponent<ListScroll>();
    scroll.list = &list;
    scroll.viewportTop = size.y / 2;
    return list;
}

// The cell must already have a RectTransform. Each row takes 170 but its panel is 150 high, which
// leaves a gap of 20 between neighbours. The highlight is made after the plain background so that
// it lies over it, and starts hidden; the caller shows it for the player's own row.
GameObject& RowBase(GameObject& cell) {
    auto* rect = cell.GetComponent<RectTransform>();
    rect->pivot = {0.5f, 1};
    rect->size = {ROW_WIDTH, 170};
    Panel("Background", cell, {0, 0}, {ROW_WIDTH, 150}, kRow, 24);
    auto& own = Panel("Own", cell, {0, 0}, {ROW_WIDTH, 150}, kOwnRow, 24);
    own.gameObject().SetActive(false);
    return own.gameObject();
}

Text& LeftLabel(const char* name, GameObject& parent, Vector2 position, Vector2 size, float fontSize, Color color) {
    auto& text = Label(name, parent, "", position, size, fontSize, color);
    text.alignment = TextAnchor::MiddleLeft;
    return text;
}

// Keeps a pointer to the page, so the page must outlive the switch.
ScrollPageButton& PageSwitch(GameObject& container, IScrollingPage& page) {
    auto& switcher = UiWidgets::CaptionButton("Switch", container, "", {0, -620}, {420, 120}, UiWidgets::kBlue);
    auto& scroll = switcher.gameObject().AddComponent<ScrollPageButton>();
    scroll.leadersButton = &switcher;
    scroll.leadersButtonText = switcher.gameObject().Find("Caption")->GetComponent<Text>();
    // Shifted right to make room for the arrow on the left.
    scroll.leadersButtonText->gameObject().transform().localPosition.x = 30;
    auto& arrow = Element("Arrow", switcher.gameObject(), {0.5f, 0.5f}, {-150, 0}, {60, 60});
    arrow.AddComponent<Image>().sprite = ProfileArt::ArrowUp(64);
    arrow.GetComponent<Image>()->raycastTarget = false;
    scroll.leadersButtonArrow = &arrow;
    scroll.scrollingPage = &page;
    return scroll;
}

// Returns the text it was given, so a label can be created and localised in one expression.
Text& Localised(Text& text, const char* key) {
    auto& localised = text.gameObject().AddComponent<LocalizableText>();
    localised.textfield = &text;
    localised.value = key;
    return text;
}

// Takes no raycasts, so controls beneath the ring can still be clicked.
GameObject& Preloader(GameObject& parent, Vector2 position) {
    auto& ring = Element("Preloader", parent, {0.5f, 0.5f}, position, {160, 160});
    auto& image = ring.AddComponent<Image>();
    image.sprite = UiArt::Ring(128, 14.0f);
    image.color = UiWidgets::kBlue;
    image.raycastTarget = false;
    return ring;
}

}  // namespace Parts

PopupTemplate Template() {
    return PopupTemplate(POPUP_NAME, [](Popup& popup) {
        // The popup goes away when hidden, so nothing may count on its widgets afterwards; that is
        // why the listeners below check their Ref at each call.
        popup.destroyOnHide = true;
        auto& root = popup.gameObject();
        // Covers the whole popup and takes raycasts, so clicks beside the panel do not reach the
        // screen behind it.
        Fill("Dim", root, UiWidgets::kDim).raycastTarget = true;
        auto& panel = Panel("Panel", root, {0, -40}, PANEL_SIZE, UiWidgets::kPanel, 30).gameObject();
        auto& profile = root.AddComponent<ProfilePopup>();

        // Tabs 300 wide at steps of 320 leave gaps of 20 and span -470 to 470, inside the panel's
        // 1000.
        profile.profileToggle = &Tab(panel, "ProfileTab", "PROFILE_TAB_PROFILE", -320);
        profile.leaderboardToggle = &Tab(panel, "LeaderboardTab", "PROFILE_TAB_LEADERBOARD", 0);
        profile.championshipToggle = &Tab(panel, "ChampionshipTab", "PROFILE_TAB_CHAMPIONSHIP", 320);
        Ref<ProfilePopup> ref = profile;
        profile.profileToggle->onValueChanged.AddListener([ref](bool on) {
            if (auto* p = ref.Get()) p->OnProfileToggle(on);
        });
        profile.leaderboardToggle->onValueChanged.AddListener([ref](bool on) {
            if (auto* p = ref.Get()) p->OnLeaderboardToggle(on);
        });
        profile.championshipToggle->onValueChanged.AddListener([ref](bool on) {
            if (auto* p = ref.Get()) p->OnChampionshipToggle(on);
        });

        // Centred 20 in from the panel's top right corner; being 100 wide, it sticks out 30 past
        // both edges.
        auto& close = UiWidgets::CaptionButton("Close", panel, "X", {PANEL_SIZE.x / 2 - 20, PANEL_SIZE.y / 2 - 20},
                                               {100, 100}, UiWidgets::kGrey);
        Ref<Popup> self = popup;
        close.onClick.AddListener([self] {
            if (auto* p = self.Get()) p->Hide();
        });

        // The three contents share this one area, and the popup gets a pointer to each so that its
        // tab handlers can switch between them.
        auto& content = Element("Content", panel, {0.5f, 0.5f}, CONTENT_CENTRE, CONTENT_SIZE);
        BuildProfileContent(profile, content);
        profile.leaderboardController = &LeaderboardView::Page(content);
        profile.championshipPageController = &ChampionshipView::Page(content);
    });
}

}  // namespace ProfileView
