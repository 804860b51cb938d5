/*
 * Builds captioned buttons, tags and whole dialogs by nesting ViewParts panels and labels under a
 * given parent. Dialog lays the dimmer first and the panel after it, then passes each entry to
 * CaptionButton. Nothing is kept here: callers get references to objects that hang in the parent's
 * tree.
 */
#include "apps/game/UiWidgets.h"

#include "apps/game/UiArt.h"
#include "apps/game/ViewParts.h"
#include "platform/ui/RectTransform.h"

using namespace Corvel;

namespace UiWidgets {

namespace {
constexpr float kButtonHeight = 130, kButtonGap = 40, kTitleSpace = 200;
constexpr float kDialogWidth = 860;
}  // namespace

Button& CaptionButton(const std::string& name, GameObject& parent, std::string caption, Vector2 position, Vector2 size,
                      Color color) {
    auto& image = ViewParts::Panel(name.c_str(), parent, position, size, color);
    // Panel turns ray casts off, so without this line taps would miss the button.
    image.raycastTarget = true;
    auto& button = image.gameObject().AddComponent<Button>();
    button.targetGraphic = &image;
    ViewParts::Label("Caption", image.gameObject(), std::move(caption), {0, 0}, size, 52, kLight);
    return button;
}

GameObject& Badge(GameObject& parent, std::string text, Vector2 position, Color color) {
    auto& image = ViewParts::Panel("Badge", parent, position, {96, 96}, color, 32);
    // Radius 32 on the 64-pixel sprite leaves no straight edge, so it is drawn whole as a disc,
    // not sliced.
    image.type = ImageType::Simple;
    ViewParts::Label("Text", image.gameObject(), std::move(text), {0, 0}, {96, 96}, 40, kDark);
    return image.gameObject();
}

GameObject& Dialog(Popup& popup, const std::string& title, const std::vector<DialogButton>& buttons) {
    ViewParts::Fill("Dim", popup.gameObject(), kDim);
    const float n = static_cast<float>(buttons.size());
    // One gap above each button and one below the last: two buttons give 200 + 260 + 120 = 580,
    // with their centres at y = -15 and -185.
    const float height = kTitleSpace + n * kButtonHeight + (n + 1) * kButtonGap;
    auto& panel = ViewParts::Panel("Panel", popup.gameObject(), {0, 0}, {kDialogWidth, height}, kPanel).gameObject();
    ViewParts::Label("Title", panel, title, {0, height / 2 - kTitleSpace / 2}, {kDialogWidth - 60, kTitleSpace}, 60, kDark);
    float y = height / 2 - kTitleSpace - kButtonGap - kButtonHeight / 2;
    for (const auto& b : buttons) {
        CaptionButton(b.name, panel, b.caption, {0, y}, {600, kButtonHeight}, b.color);
        y -= kButtonHeight + kButtonGap;
    }
    return panel;
}

}  // namespace UiWidgets
