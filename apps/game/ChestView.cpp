/*
 * Builds the winner chest popup and the key bar out of plain UI objects, and hands the parts that
 * change to WinnerChestPopup and WinnerChestProgressController through their public pointers. The
 * popup is described by a builder function that runs when a popup is made, so registering it draws
 * nothing. Texts such as "0" and "0/0" are placeholders until those components fill them in. The
 * scene owns all the objects; the pointers and references passed around here merely refer to them.
 */
#include "apps/game/ChestView.h"

#include "apps/game/RewardArt.h"
#include "apps/game/UiArt.h"
#include "apps/game/UiWidgets.h"
#include "apps/game/ViewParts.h"
#include "game/meta/WinnerChestPopup.h"
#include "game/meta/WinnerChestProgressController.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/ParticleSystem.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupManager.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"

using namespace Corvel;
using namespace UiWidgets;

namespace ChestView {

namespace {

constexpr Vector2 kPanelSize{900, 1100};
constexpr Color kTrack{0.3f, 0.27f, 0.22f, 1};

// Adds a centred image that ignores the pointer, so a picture lying over a button does not take
// its clicks.
Image& Picture(const char* name, GameObject& parent, Vector2 at, Vector2 size, SpritePtr sprite) {
    auto& image = ViewParts::Element(name, parent, {0.5f, 0.5f}, at, size).AddComponent<Image>();
    image.sprite = std::move(sprite);
    image.raycastTarget = false;
    return image;
}

}  // namespace

PopupTemplate Template() {
    return PopupTemplate(WinnerChestProgressController::POPUP_NAME, [](Popup& p) {
        // A hidden popup is destroyed, so the next opening runs this builder again and starts from
        // fresh objects instead of the last chest's state.
        p.destroyOnHide = true;
        ViewParts::Fill("Dim", p.gameObject(), kDim);
        auto& panel = ViewParts::Panel("Panel", p.gameObject(), {0, 0}, kPanelSize, kPanel).gameObject();
        ViewParts::Label("Title", panel, "Winner chest", {0, 460}, {800, 100}, 64, kDark);
        auto& chest = p.gameObject().AddComponent<WinnerChestPopup>();

        // Each panel carries its own buttons: a locked chest only closes.
        auto& locked = ViewParts::Element("Locked", panel, {0.5f, 0.5f}, {0, 100}, {800, 600});
        Picture("Chest", locked, {0, 40}, {400, 400}, RewardArt::Chest(256, false));
        ViewParts::Label("Hint", locked, "Win more levels to open it", {0, -230}, {800, 80}, 44, kDark);
        auto& close = CaptionButton("Close", locked, "Close", {0, -500}, {340, 130}, kGrey);
        chest.panelLocked = &locked;

        // Takes the same place as the locked panel. Neither is switched off here; the choice
        // between them is left to WinnerChestPopup, which gets both pointers.
        auto& ready = ViewParts::Element("Ready", panel, {0.5f, 0.5f}, {0, 100}, {800, 600});
        Picture("Chest", ready, {0, 40}, {400, 400}, RewardArt::Chest(256, true));
        Picture("RewardCoin", ready, {-70, -230}, {90, 90}, UiArt::Coin(64));
        chest.rewardCoinsText = &ViewParts::Label("Reward", ready, "0", {50, -230}, {200, 90}, 64, kDark);
        auto& twice = CaptionButton("Double", ready, "x2", {-200, -500}, {340, 130}, kBlue);
        Badge(twice.gameObject(), "AD", {150, 45}, kGold);
        // Handed over without a click listener, unlike the close and collect buttons below.
        chest.buttonDouble = &twice;
        auto& collect = CaptionButton("Collect", ready, "Collect", {200, -500}, {340, 130}, kGreen);
        chest.panelReady = &ready;

        // A child of the panel, not of the ready part, so switching either chest panel leaves the
        // wallet alone.
        auto& coins = ViewParts::Element("UserCoins", panel, {0.5f, 0.5f}, {0, 380}, {400, 80});
        Picture("Coin", coins, {-70, 0}, {70, 70}, UiArt::Coin(64));
        chest.userCoinsText = &ViewParts::Label("Wallet", coins, "0", {40, 0}, {200, 80}, 52, kDark);
        chest.panelUserCoins = &coins;

        auto& particles = ViewParts::Element("Particles", panel, {0.5f, 0.5f}, {0, 160}, {10, 10});
        auto& burst = particles.AddComponent<ParticleSystem>();
        burst.startColor = kGold;
        // The same gold with zero alpha, so the coins fade out without changing hue.
        burst.endColor = {kGold.r, kGold.g, kGold.b, 0};
        burst.startSize = 26;
        burst.endSize = 8;
        burst.startSpeed = 600;
        burst.startLifetime = 0.8f;
        chest.rewardCoinsParticles = &particles;

        // The listeners keep a Ref and check it on each click, because the component goes away
        // with its popup.
        Ref<WinnerChestPopup> self(chest);
        // Both buttons run the same handler. What is paid depends on the chest: a full one of 5
        // keys adds 2 coins on closing, a locked one adds none.
        for (auto* button : {&close, &collect})
            button->onClick.AddListener([self] {
                if (auto* c = self.Get()) c->OnButtonCloseClick();
            });
    });
}

void Register(PopupManager& popups) { popups.Register(Template()); }

WinnerChestProgressController& AddProgressWidget(GameObject& parent, Vector2 position, bool showPopupOnFull) {
    auto& root = ViewParts::Element("WinnerChest", parent, {0.5f, 0.5f}, position, {600, 110});
    auto& widget = root.AddComponent<WinnerChestProgressController>();
    // The container is the very object that carries the controller, so the key, track and text all
    // sit under it.
    widget.winnerChestContainer = &root;
    widget.showPopupOnFull = showPopupOnFull;
    Picture("Key", root, {-250, 0}, {100, 100}, RewardArt::Key(64));
    auto& track = ViewParts::Panel("Track", root, {40, 0}, {460, 56}, kTrack, 20);
    auto& slider = track.gameObject().AddComponent<Slider>();
    // The slider serves as a display; the player cannot drag it.
    slider.interactable = false;
    auto& fill = GameObject::Create("Fill", &track.gameObject());
    auto& fillRect = fill.AddComponent<RectTransform>();
    fillRect.StretchToParent();
    auto& fillImage = fill.AddComponent<Image>();
    fillImage.sprite = UiArt::RoundedPanel(64, 20);
    // Slicing keeps the rounded ends in shape while the bar's width changes.
    fillImage.type = ImageType::Sliced;
    fillImage.color = kGold;
    fillImage.raycastTarget = false;
    // The slider sizes this rect by its value: at 3 of 5 keys it covers 276 of the track's 460
    // units, from x = -190 to 86 in the widget.
    slider.fillRect = &fillRect;
    widget.winnerChestProgressBar = &slider;
    widget.winnerChestProgressText = &ViewParts::Label("Keys", track.gameObject(), "0/0", {0, 0}, {460, 56}, 40, kDark);
    return widget;
}

}  // namespace ChestView
