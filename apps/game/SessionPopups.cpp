/*
 * Supplies four popup templates, each pairing a name with a function that fills an empty Popup
 * with its widgets. Three of them are a question with a column of buttons and leave the layout to
 * Dialog. The win popup is laid out by hand, because its WinPopup component needs pointers to the
 * parts it changes. Apart from the next-level button, no button gets a listener here, so the rest
 * are wired up through the button order or the WinPopup fields.
 */
#include "apps/game/SessionPopups.h"

#include "apps/game/UiArt.h"
#include "apps/game/UiWidgets.h"
#include "apps/game/ViewParts.h"
#include "game/level/WinPopup.h"
#include "platform/ui/GameEvents.h"
#include "platform/ui/RectTransform.h"

using namespace Corvel;
using namespace UiWidgets;

namespace SessionPopups {

PopupTemplate TimeOut() {
    return PopupTemplate("TimeoutPopup", [](Popup& p) {
        Dialog(p, "Time is up!",
                             {{"ExtraTime", "+60 seconds", kGreen},
                              {"Skip", "Skip level", kBlue},
                              {"Retry", "Try again", kGrey},
                              {"RemoveAds", "Remove ads", kGold}});
        // The indices follow the list given to Dialog: 0 is ExtraTime, 1 is Skip and 3 is
        // RemoveAds. Reordering that list would move the badges and hide a different button.
        auto buttons = p.Buttons();
        Badge(buttons[0]->gameObject(), "AD", {250, 0}, kGold);
        Badge(buttons[1]->gameObject(), "2", {250, 0}, kGold);
        // Hidden but still in the popup, so it can be offered later by activating it.
        buttons[3]->gameObject().SetActive(false);
    });
}

PopupTemplate Win() {
    return PopupTemplate("WinPopup", [](Popup& p) {
        p.showEndEvent = "WinCanvasShowned";
        auto& win = p.gameObject().AddComponent<WinPopup>();
        // A sibling of Content, not its child, so moving or scaling the container leaves the
        // dimming in place.
        ViewParts::Fill("Dim", p.gameObject(), kDim);
        auto& content = GameObject::Create("Content", &p.gameObject());
        auto& rect = content.AddComponent<RectTransform>();
        rect.StretchToParent();
        win.container = &rect;
        auto& panel = ViewParts::Panel("Panel", content, {0, 60}, {900, 1100}, kPanel).gameObject();
        auto& medal = ViewParts::Panel("Medal", panel, {0, 370}, {200, 200}, {1, 1, 1, 1});
        medal.sprite = UiArt::Medal(200);
        // Panel is used here to place an Image; with the sprite replaced, the type is set to
        // Simple so that the medal is drawn whole, not cut into sliced borders.
        medal.type = ImageType::Simple;
        win.levelText = &ViewParts::Label("LevelText", panel, "", {0, 180}, {840, 120}, 64, kDark);
        win.levelText->fontStyle = FontStyle::Bold;
        // Made before the other two buttons, which keeps it first in the popup's button order.
        auto& next = CaptionButton("Next", panel, "Next level", {0, -100}, {640, 140}, kGreen);
        // Goes through a global event and captures nothing, so this template needs no knowledge of
        // who loads the next level.
        next.onClick.AddListener([] { GameEvents::SendEvent("OnNextLevelClick"); });
        win.nextLevelButton = &next;
        auto& coin = CaptionButton("CoinForAd", panel, "+1 coin", {0, -270}, {640, 130}, kBlue);
        Badge(coin.gameObject(), "AD", {250, 0}, kGold);
        win.buyHintButton = &coin;
        win.exitButton = &CaptionButton("Exit", panel, "Menu", {0, -430}, {640, 130}, kGrey);
        auto& coins = ViewParts::Panel("Coins", panel, {0, 40}, {300, 100}, kDark).gameObject();
        win.userCoinsText = &ViewParts::Label("Count", coins, "0", {0, 0}, {300, 100}, 56, kGold);
        win.tipsCounter = &ViewParts::Label("Plus", panel, "+1", {220, 40}, {120, 100}, 56, kGreen).gameObject();
        win.tipsCounter->SetActive(false);
        // Slightly larger than the coin box and centred on it, with an alpha of 0.35 so that the
        // count can be read through it.
        win.rewardCoinsParticles = &ViewParts::Panel("Shine", coins, {0, 0}, {320, 120}, {1, 0.9f, 0.4f, 0.35f}).gameObject();
    });
}

PopupTemplate Terms() {
    return PopupTemplate("PolicyPopup", [](Popup& p) {
        Dialog(p, "Please accept our terms", {{"Read", "Read the terms", kBlue}, {"Accept", "Accept", kGreen}});
    });
}

PopupTemplate RemoveAds() {
    return PopupTemplate("PurchasePopup", [](Popup& p) {
        Dialog(p, "Play without ads?", {{"Buy", "Remove ads", kGold}, {"Decline", "No, thanks", kGrey}});
    });
}

}  // namespace SessionPopups
