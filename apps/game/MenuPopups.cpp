/*
 * Describes each popup as a template: a name plus a function that fills a fresh Popup with a
 * panel, labels and buttons when it is made. Callers find the controls by their place in the
 * hierarchy, so the order of creation is part of the contract and the drawn positions are
 * independent of it. Values the builders need are captured by copy, because they run after the
 * functions here have returned.
 */
#include "apps/game/MenuPopups.h"

#include "apps/game/UiArt.h"
#include "apps/game/UiWidgets.h"
#include "apps/game/ViewParts.h"
#include "game/app/LocalizableText.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

using namespace Corvel;
using namespace UiWidgets;

namespace MenuPopups {

namespace {

constexpr float kWidth = 860;

// Puts the translation component on the label's own object and ties it to that label by key.
// Titles are made with an empty text, as their words come from the key.
LocalizableText& Localized(Text& label, const char* key) {
    auto& text = label.gameObject().AddComponent<LocalizableText>();
    text.textfield = &label;
    text.value = key;
    return text;
}

// A switch: a grey track whose green fill and knob (the check graphic) show while it is on.
Toggle& Switch(const char* name, GameObject& parent, Vector2 position) {
    auto& track = ViewParts::Panel(name, parent, position, {180, 90}, kGrey, 30);
    track.raycastTarget = true;
    auto& on = ViewParts::Panel("On", track.gameObject(), {0, 0}, {180, 90}, kGreen, 30);
    ViewParts::Panel("Knob", on.gameObject(), {45, 0}, {74, 74}, kLight, 30);
    auto& toggle = track.gameObject().AddComponent<Toggle>();
    toggle.targetGraphic = &track;
    toggle.graphic = &on;
    // Runs after both graphics are assigned, so the switch looks right for its state from the
    // start.
    toggle.RefreshLook();
    return toggle;
}

// Returns the panel, not the popup, so children are placed from the panel's centre: at height 1060
// the edges lie at 530 above and below, and the title at 430 with height 140 ends at 500.
GameObject& Panel(Popup& p, float height) {
    ViewParts::Fill("Dim", p.gameObject(), kDim);
    return ViewParts::Panel("Panel", p.gameObject(), {0, 0}, {kWidth, height}, kPanel).gameObject();
}

}  // namespace

PopupTemplate Settings(bool (*inLevel)()) {
    return PopupTemplate("SettingsPopup", [inLevel](Popup& p) {
        p.hideEndEvent = SETTINGS_HIDDEN_EVENT;
        p.destroyOnHide = true;
        auto& panel = Panel(p, 1060);
        auto& title = ViewParts::Label("Title", panel, "", {0, 430}, {kWidth - 60, 140}, 64, kDark);
        title.fontStyle = FontStyle::Bold;
        Localized(title, "OPTIONS_WINDOW_TITLE");
        // Sound switches the game does not have: inactive, only holding their places.
        for (const char* name : {"Sound", "Music"}) Switch(name, panel, {0, 0}).gameObject().SetActive(false);
        ViewParts::Label("VibrationLabel", panel, "Vibration", {-120, 300}, {420, 100}, 52, kDark);
        Switch("Vibration", panel, {230, 300});

        // Hierarchy order 0 terms, 1 shop, 2 play, 3 leave / close; drawn play, shop, leave, terms.
        auto& terms = ViewParts::Label("Terms", panel, "Terms of use", {0, -440}, {500, 80}, 40, kBlue);
        // The link is bare text without a panel behind it, so the label itself has to take the
        // pointer.
        terms.raycastTarget = true;
        terms.gameObject().AddComponent<Button>().targetGraphic = &terms;
        CaptionButton("Shop", panel, "Shop", {0, -20}, {600, 130}, kGold);
        auto& play = CaptionButton("Play", panel, "Play", {0, 130}, {600, 130}, kGreen);
        // Relies on CaptionButton having made a Text child. This is the second localised text,
        // after the title, which must stay first.
        Localized(*play.gameObject().GetComponentInChildren<Text>(), "OPTIONS_WINDOW_PLAY_BUTTON");
        // Asked each time the popup is built, so one template serves both the menu and the play
        // screen. A null `inLevel` counts as not in a level.
        const bool level = inLevel && inLevel();
        CaptionButton("Leave", panel, level ? "Leave level" : "Close", {0, -180}, {600, 130}, level ? kRed : kGrey);
    });
}

PopupTemplate Exit() {
    return PopupTemplate("ExitPopup", [](Popup& p) {
        p.hideEndEvent = EXIT_HIDDEN_EVENT;
        p.destroyOnHide = true;
        // The order of this list is the button order: staying is 0, leaving is 1.
        auto& panel = Dialog(p, "Leave the level?", {{"Stay", "Keep playing", kGreen}, {"Leave", "Leave", kRed}});
        (void)panel;
    });
}

// `deviceBehind` chooses the popup's name and whether the sentence with both levels is shown;
// everything else is the same.
PopupTemplate Merge(bool deviceBehind) {
    return PopupTemplate(deviceBehind ? "MergePopup1" : "MergePopup2", [deviceBehind](Popup& p) {
        p.destroyOnHide = true;
        auto& panel = Panel(p, 900);
        auto& title = ViewParts::Label("Title", panel, "", {0, 340}, {kWidth - 60, 120}, 60, kDark);
        title.fontStyle = FontStyle::Bold;
        Localized(title, "MERGE_TITLE");
        // The sentence names this device's level first: true only when the device is ahead. The
        // device-behind popup keeps the text (its numbers are filled in) but does not show it.
        auto& both = ViewParts::Label("Both", panel, "", {0, 180}, {kWidth - 80, 170}, 44, kDark);
        both.wrap = true;
        Localized(both, "MERGE_BOTH");
        // Hidden, not left out: without it the higher level's caption would move from third to
        // second among the localised texts.
        if (deviceBehind) both.gameObject().SetActive(false);
        // Must be made before Lower, since the first button is the one that keeps the higher
        // level.
        auto& higher = CaptionButton("Higher", panel, "", {0, -20}, {640, 140}, kGreen);
        Localized(*higher.gameObject().GetComponentInChildren<Text>(), "MERGE_HIGHER");
        auto& lower = CaptionButton("Lower", panel, "", {0, -210}, {640, 140}, kGrey);
        Localized(*lower.gameObject().GetComponentInChildren<Text>(), "MERGE_LOWER");
    });
}

}  // namespace MenuPopups
