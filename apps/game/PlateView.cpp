/*
 * Lays out the player plate on its own canvas and connects it to a UserPanel. Build hands the
 * panel pointers to the images, labels and buttons it creates, so the panel can fill them in
 * later. Presses travel back through listeners that call the panel's handlers. The canvas stays
 * inactive until this wiring is done.
 */
#include "apps/game/PlateView.h"

#include "apps/game/ProfileArt.h"
#include "apps/game/ProfileView.h"
#include "apps/game/UiArt.h"
#include "apps/game/UiWidgets.h"
#include "apps/game/ViewParts.h"
#include "game/meta/UserPanel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

using namespace Corvel;
using namespace ViewParts;

namespace {

constexpr Color kPlate{0.2f, 0.27f, 0.42f, 0.92f};
constexpr Vector2 kPlateCentre{290, -240};  // from the canvas's top left
constexpr Vector2 kPlateSize{500, 170};

// The panel behind the icon is both the button's target graphic and what the pointer hits. The
// icon takes no raycasts, so a press on it still reaches the button.
Button& IconButton(const char* name, GameObject& parent, Vector2 position, SpritePtr icon, Color color) {
    auto& back = Panel(name, parent, position, {110, 110}, color, 28);
    back.raycastTarget = true;
    auto& button = back.gameObject().AddComponent<Button>();
    button.targetGraphic = &back;
    auto& image = Element("Icon", back.gameObject(), {0.5f, 0.5f}, {0, 0}, {80, 80}).AddComponent<Image>();
    image.sprite = std::move(icon);
    image.raycastTarget = false;
    return button;
}

}  // namespace

namespace PlateView {

UserPanel& Build(Engine& engine) {
    auto& root = ViewParts::OverlayCanvas(engine, "PlayerPlate", SORTING_ORDER);
    // Inactive until the fields and listeners below are set, so that the panel does not come alive
    // with null pointers.
    root.SetActive(false);
    auto& plateObject = Element("Plate", root, {0, 1}, kPlateCentre, kPlateSize);
    auto& background = Panel("Background", plateObject, {0, 0}, kPlateSize, kPlate, 28);
    background.raycastTarget = true;

    auto& panel = root.AddComponent<UserPanel>();
    panel.playerPlateButton = &background.gameObject().AddComponent<Button>();
    panel.playerPlateButton->targetGraphic = &background;
    auto& avatar = Element("Avatar", plateObject, {0.5f, 0.5f}, {-175, 0}, {130, 130}).AddComponent<Image>();
    avatar.raycastTarget = false;
    panel.userAvatarImage = &avatar;
    panel.userNameText = &ProfileView::Parts::LeftLabel("Name", plateObject, {60, 35}, {320, 70}, 46, UiWidgets::kLight);
    auto& cup = Element("Cup", plateObject, {0.5f, 0.5f}, {-70, -38}, {56, 56}).AddComponent<Image>();
    cup.sprite = ProfileArt::Cup(64);
    cup.raycastTarget = false;
    panel.userScoreText = &ProfileView::Parts::LeftLabel("Place", plateObject, {20, -38}, {120, 64}, 42, UiWidgets::kGold);
    auto& medal = Element("Medal", plateObject, {0.5f, 0.5f}, {100, -38}, {50, 50}).AddComponent<Image>();
    medal.sprite = UiArt::Coin(64);
    medal.raycastTarget = false;
    panel.userChampPlaceText =
        &ProfileView::Parts::LeftLabel("ChampPlace", plateObject, {175, -38}, {110, 64}, 42, UiWidgets::kGold);

    // Positions count from the plate's centre, and the plate reaches 250 to the right. A button
    // 110 wide at 320 starts at 265, just outside the plate; the next starts at 385, 10 past the
    // first one's end.
    panel.leaderboardButton = &IconButton("LeaderboardButton", plateObject, {320, 30}, ProfileArt::Cup(96), UiWidgets::kBlue);
    panel.championshipButton = &IconButton("ChampionshipButton", plateObject, {440, 30}, UiArt::Coin(96), UiWidgets::kGreen);
    panel.profilePopupTemplate = ProfileView::Template();

    // The listeners hold a Ref and check it at each press, so a press does nothing once the panel
    // is gone.
    Ref<UserPanel> ref = panel;
    panel.playerPlateButton->onClick.AddListener([ref] {
        if (auto* p = ref.Get()) p->OnPlayerPlatePressed();
    });
    panel.leaderboardButton->onClick.AddListener([ref] {
        if (auto* p = ref.Get()) p->OnLeaderboardButtonPressed();
    });
    panel.championshipButton->onClick.AddListener([ref] {
        if (auto* p = ref.Get()) p->OnChampionshipButtonPressed();
    });
    root.SetActive(true);
    return panel;
}

}  // namespace PlateView
