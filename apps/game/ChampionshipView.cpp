/*
 * Builds the championship's interface in code and wires it to the game's controllers: the ranking
 * page, the popups for a tournament's start and finish, and the indicator for a change of place.
 * The views hold no rules of their own; they create objects, put pointers to them into the
 * controllers' fields and leave texts empty for later. Build sets up the controllers and hands
 * them their popup templates, while Page is called separately with the parent it is to live in.
 * Controllers are wired while their objects are inactive, so they do not start with empty fields.
 */
#include "apps/game/ChampionshipView.h"

#include "apps/game/ProfileArt.h"
#include "apps/game/ProfileView.h"
#include "apps/game/TimedShow.h"
#include "apps/game/UiArt.h"
#include "apps/game/UiWidgets.h"
#include "apps/game/ViewParts.h"
#include "game/app/IndicationShowPopup.h"
#include "game/meta/AvatarSprites.h"
#include "game/meta/ChampionshipController.h"
#include "game/meta/ChampionshipPageController.h"
#include "game/meta/ChampionshipUserItem.h"
#include "game/meta/LeaderboardController.h"
#include "game/meta/ScrollPageButton.h"
#include "game/meta/TournamentFinishPopup.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupManager.h"
#include "platform/ui/RectTransform.h"

using namespace Corvel;
using namespace ViewParts;
using namespace ProfileView::Parts;

namespace {

constexpr Vector2 kListSize{ProfileView::CONTENT_SIZE.x, 1080};
constexpr Color kUp{0.2f, 0.7f, 0.35f, 1};
constexpr Color kDown{0.85f, 0.27f, 0.24f, 1};
constexpr Color kPill{0.16f, 0.18f, 0.24f, 0.92f};

// Icons are decoration and take no taps, so one placed over a button or a row does not block it.
// The sprite may be null when the picture is chosen later, as for the avatar in a row.
Image& Icon(const char* name, GameObject& parent, Vector2 position, float size, SpritePtr sprite) {
    auto& image = Element(name, parent, {0.5f, 0.5f}, position, {size, size}).AddComponent<Image>();
    image.sprite = std::move(sprite);
    image.raycastTarget = false;
    return image;
}

// Builds one row of the list into an empty cell. The place, name, points and prize start blank and
// the avatar has no sprite: the row's ChampionshipUserItem gets pointers to them, so one layout
// serves whichever player the cell is given. The coin is the same in all rows and is therefore not
// handed over.
void BuildRow(GameObject& cell) {
    auto& own = RowBase(cell);
    auto& item = cell.AddComponent<ChampionshipUserItem>();
    item.userBackground = &own;
    item.placeText = &Label("Place", cell, "", {-400, 0}, {100, 100}, 54, UiWidgets::kDark);
    item.placeText->fontStyle = FontStyle::Bold;
    item.avatarImage = &Icon("Avatar", cell, {-290, 0}, 120, nullptr);
    item.nameText = &LeftLabel("Name", cell, {-10, 0}, {360, 100}, 46, UiWidgets::kDark);
    item.scoreText = &Label("Points", cell, "", {220, 0}, {140, 100}, 50, UiWidgets::kBlue);
    Icon("Coin", cell, {320, 0}, 64, UiArt::Coin(64));
    item.coinText = &LeftLabel("Prize", cell, {425, 0}, {120, 100}, 46, UiWidgets::kDark);
}

}  // namespace

namespace ChampionshipView {

ChampionshipPageController& Page(GameObject& parent) {
    auto& pageObject = Element("ChampionshipPage", parent, {0.5f, 0.5f}, {0, 0}, ProfileView::CONTENT_SIZE);
    // The object is switched off while the component is added and its fields are filled, so that
    // it does not start up against missing parts. The earlier state is kept and put back at the
    // end instead of simply switching it on.
    const bool wasActive = pageObject.ActiveSelf();
    pageObject.SetActive(false);
    auto& page = pageObject.AddComponent<ChampionshipPageController>();
    auto& container = Element("Container", pageObject, {0.5f, 0.5f}, {0, 0}, ProfileView::CONTENT_SIZE);
    // The contents hang under a container of their own, apart from the object with the controller:
    // the container can be hidden while the controller's object stays active.
    page.container = &container;
    Icon("Cup", container, {-380, 640}, 90, ProfileArt::Cup(96));
    page.ChampOnTitle = &Label("Title", container, "", {40, 640}, {760, 100}, 50, UiWidgets::kDark);
    page.championshipScroller = &ClippedList(container, {0, 20}, kListSize);
    // Carries the function that builds a row, not a finished row, so BuildRow has to work from the
    // cell alone.
    page.itemTemplate = CellTemplate{"ChampionshipRow", &BuildRow};

    // The end panel, the list and the preloader share the centre {0, 20}, so they lie over one
    // another; the panel starts hidden to leave the list in view.
    auto& end = Panel("End", container, {0, 20}, {860, 420}, UiWidgets::kLight, 32).gameObject();
    Icon("Cup", end, {0, 60}, 200, ProfileArt::Cup(192));
    Localised(Label("Text", end, "", {0, -140}, {800, 100}, 52, UiWidgets::kDark), "CHAMP_TOURNAMENT_FINISH");
    end.SetActive(false);
    page.championshipEnd = &end;
    page.preloader = &Preloader(container, {0, 20});

    auto& switcher = ProfileView::Parts::PageSwitch(container, page).leadersButton->gameObject();
    page.leadersButton = &switcher;

    // Starts hidden, and is switched off after all its children are in place.
    container.SetActive(false);
    pageObject.SetActive(wasActive);
    return page;
}

// Describes the popup that shows the player's final place and prize. The function given to the
// template builds the contents into the popup it receives, so nothing is created here yet.
PopupTemplate FinishPopup() {
    return PopupTemplate("TournamentFinishPopup", [](Popup& popup) {
        // A hidden popup is destroyed, so no place or prize from an earlier tournament can linger
        // in it.
        popup.destroyOnHide = true;
        auto& root = popup.gameObject();
        // Created before the panel so that it lies beneath it; as a ray-cast target it keeps taps
        // beside the panel from reaching the screen below.
        Fill("Dim", root, UiWidgets::kDim).raycastTarget = true;
        auto& panel = Panel("Panel", root, {0, 0}, {860, 1000}, UiWidgets::kPanel, 30).gameObject();
        Localised(Label("Title", panel, "", {0, 400}, {800, 110}, 58, UiWidgets::kDark), "CHAMP_TOURNAMENT_FINISH");
        Icon("Cup", panel, {0, 220}, 200, ProfileArt::Cup(192));
        Localised(Label("PlaceCaption", panel, "", {0, 60}, {700, 80}, 46, UiWidgets::kDark), "CHAMP_FINISH_PLACE");
        auto& finish = root.AddComponent<TournamentFinishPopup>();
        finish.userPlaceText = &Label("Place", panel, "", {0, -30}, {300, 110}, 90, UiWidgets::kBlue);
        finish.userPlaceText->fontStyle = FontStyle::Bold;
        Icon("PrizeCoin", panel, {-80, -150}, 90, UiArt::Coin(96));
        finish.userRewardText = &LeftLabel("Prize", panel, {90, -150}, {260, 100}, 70, UiWidgets::kDark);
        auto& wallet = Panel("Wallet", panel, {0, -270}, {420, 100}, kPill, 30).gameObject();
        Icon("WalletCoin", wallet, {-150, 0}, 70, UiArt::Coin(64));
        finish.userCoinsText = &Label("Coins", wallet, "", {30, 0}, {300, 90}, 56, UiWidgets::kLight);
        auto& collect = UiWidgets::CaptionButton("Collect", panel, "", {0, -410}, {560, 130}, UiWidgets::kGreen);
        // Relies on CaptionButton making a child called "Caption" with a Text on it; the result is
        // used without a check, so renaming that child there breaks this line.
        Localised(*collect.gameObject().Find("Caption")->GetComponent<Text>(), "CHAMP_FINISH_COLLECT");
        finish.collectButton = &collect;
        // The listener holds a Ref and not a plain pointer, so a call after the component has been
        // destroyed finds null and does nothing.
        Ref<TournamentFinishPopup> ref = finish;
        collect.onClick.AddListener([ref] {
            if (auto* f = ref.Get()) f->OnButtonClick();
        });
    });
}

// Uses the controller's START_POPUP as its name, the same one Build registers it under; the two
// have to agree for the popup to be found. Its button does no more than hide it.
PopupTemplate StartPopup() {
    return PopupTemplate(ChampionshipController::START_POPUP, [](Popup& popup) {
        popup.destroyOnHide = true;
        auto& root = popup.gameObject();
        Fill("Dim", root, UiWidgets::kDim).raycastTarget = true;
        auto& panel = Panel("Panel", root, {0, 0}, {860, 760}, UiWidgets::kPanel, 30).gameObject();
        Icon("Cup", panel, {0, 180}, 240, ProfileArt::Cup(192));
        Localised(Label("Title", panel, "", {0, -40}, {800, 110}, 56, UiWidgets::kDark), "CHAMP_START_TITLE");
        auto& play = UiWidgets::CaptionButton("Play", panel, "", {0, -240}, {560, 130}, UiWidgets::kGreen);
        Localised(*play.gameObject().Find("Caption")->GetComponent<Text>(), "CHAMP_START_PLAY");
        Ref<Popup> self = popup;
        play.onClick.AddListener([self] {
            if (auto* p = self.Get()) p->Hide();
        });
    });
}

// Describes the pill that tells the player of a move up or down the table. The outer object
// carries the canvas, with its own sorting order, and the timer; the pill inside carries the popup
// and the indicator's logic.
ObjectTemplate MoveIndicator() {
    return ObjectTemplate("PlaceMove", [](GameObject& object) {
        object.AddComponent<RectTransform>();
        auto& canvas = object.AddComponent<Canvas>();
        canvas.sortingOrder = INDICATOR_SORTING_ORDER;
        // Anchored to the middle of the top edge and 420 units below it, so it keeps its distance
        // from the top on screens of other heights.
        auto& pill = Element("Pill", object, {0.5f, 1}, {0, -420}, {360, 130});
        Panel("Background", pill, {0, 0}, {360, 130}, kPill, 30);
        // Both arrows occupy the same spot and start hidden; the indicator gets each as an object
        // it can switch on, according to the direction of the move.
        auto& up = Icon("Up", pill, {-110, 0}, 90, ProfileArt::ArrowUp(96));
        up.color = kUp;
        auto& down = Icon("Down", pill, {-110, 0}, 90, ProfileArt::ArrowDown(96));
        down.color = kDown;
        up.gameObject().SetActive(false);
        down.gameObject().SetActive(false);
        auto& popup = pill.AddComponent<Popup>();
        auto& indicator = pill.AddComponent<IndicationShowPopup>();
        indicator.arrowUpObject = &up.gameObject();
        indicator.arrowDownObject = &down.gameObject();
        indicator.userPlaceText = &Label("Place", pill, "", {40, 0}, {200, 110}, 70, UiWidgets::kLight);
        (void)popup;
        auto& timer = object.AddComponent<TimedShow>();
        timer.seconds = INDICATOR_SECONDS;
    });
}

// Creates the objects that live beside the views, and returns pointers to the components, which
// their game objects own.
Parts Build(Engine& engine) {
    Parts parts;
    auto& avatarsObject = engine.CreateObject("AvatarSprites");
    parts.avatars = &avatarsObject.AddComponent<AvatarSprites>();
    parts.avatars->sprites = ProfileArt::Avatars(128);

    auto& championshipObject = engine.CreateObject("ChampionshipController");
    // Inactive until both templates are set, so the controller cannot start up and look for a
    // popup it has not been given.
    championshipObject.SetActive(false);
    parts.championship = &championshipObject.AddComponent<ChampionshipController>();
    parts.championship->finishPopup = FinishPopup();
    parts.championship->championshipMovePopup = MoveIndicator();
    championshipObject.SetActive(true);

    auto& boardObject = engine.CreateObject("LeaderboardController");
    boardObject.SetActive(false);
    parts.leaderboard = &boardObject.AddComponent<LeaderboardController>();
    // A template of its own, built by the same function as the championship's, so both tables
    // announce a move in the same look.
    parts.leaderboard->leaderBoardMovePopup = MoveIndicator();
    boardObject.SetActive(true);

    auto& popups = PopupManager::Of(engine);
    // The check makes a repeated Build on the same engine harmless here: a start popup that is
    // already registered stays as it is.
    if (!popups.IsRegistered(ChampionshipController::START_POPUP)) popups.Register(StartPopup());
    return parts;
}

}  // namespace ChampionshipView
