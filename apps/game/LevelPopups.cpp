/*
 * Describes popups as templates, each a name and a function that builds the content into the Popup
 * it is given. The small helpers make centred elements, full-size fills, labels, panels and
 * buttons, and Dialog combines them for the two popups that differ only in wording and first
 * colour. The order in which children and buttons are added matters, since they are looked up by
 * index.
 */
#include "apps/game/LevelPopups.h"

#include "apps/game/UiArt.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Popup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <string>

using namespace Corvel;

namespace {

// Channels run from 0 to 1. The pixel tests hold the same colours in 8 bits, here 0.09, 0.12 and
// 0.19 times 255, rounded to 23, 31 and 48, so a change here must be made there too.
constexpr Color kShutter{0.09f, 0.12f, 0.19f, 1};
constexpr Color kIndicator{0.98f, 0.76f, 0.22f, 1};
constexpr Color kDim{0, 0, 0, 0.6f};
constexpr Color kPanel{0.93f, 0.89f, 0.78f, 1};
constexpr Color kDark{0.16f, 0.18f, 0.24f, 1};
constexpr Color kRetry{0.2f, 0.7f, 0.35f, 1};
constexpr Color kClose{0.55f, 0.57f, 0.62f, 1};
constexpr Color kFacebook{0.23f, 0.35f, 0.6f, 1};
constexpr Color kLight{0.98f, 0.98f, 0.98f, 1};

// The position is the offset from the parent's centre with y upwards, so a negative y lies below
// the middle.
GameObject& Element(const char* name, GameObject& parent, Vector2 position, Vector2 size) {
    auto& o = GameObject::Create(name, &parent);
    o.AddComponent<RectTransform>().AnchorAt({0.5f, 0.5f}, position, size);
    return o;
}

Image& Fill(const char* name, GameObject& parent, Color color) {
    auto& o = GameObject::Create(name, &parent);
    o.AddComponent<RectTransform>().StretchToParent();
    auto& image = o.AddComponent<Image>();
    image.color = color;
    return image;
}

Text& Label(const char* name, GameObject& parent, std::string text, Vector2 position, Color color, float size) {
    auto& t = Element(name, parent, position, {760, 140}).AddComponent<Text>(std::move(text));
    t.fontSize = size;
    t.alignment = TextAnchor::MiddleCenter;
    t.color = color;
    return t;
}

Image& Panel(GameObject& parent, Vector2 size) {
    auto& image = Element("Panel", parent, {0, 0}, size).AddComponent<Image>();
    image.sprite = UiArt::RoundedPanel(64, 24);
    // Slicing keeps the corners of the small sprite in shape when it is drawn at sizes such as 860
    // x 760.
    image.type = ImageType::Sliced;
    image.color = kPanel;
    return image;
}

void AddButton(const char* name, GameObject& parent, std::string caption, Vector2 position, Color color) {
    auto& o = Element(name, parent, position, {560, 130});
    auto& image = o.AddComponent<Image>();
    image.sprite = UiArt::RoundedPanel(64, 24);
    image.type = ImageType::Sliced;
    image.color = color;
    o.AddComponent<Button>();
    // A label's box is 760 wide and the button 560, so the caption reaches 100 units past each
    // side; it must not take touches, or it would catch those meant for the button and some beside
    // it.
    Label("Caption", o, std::move(caption), {0, 0}, kLight, 54).raycastTarget = false;
}

// A dimmed screen with a panel, a message and two buttons, the first above the second.
void Dialog(Popup& p, const char* message, const char* first, Color firstColor, const char* second) {
    // The dim layer goes in before the panel so that the panel is drawn over it.
    Fill("Dim", p.gameObject(), kDim);
    auto& panel = Panel(p.gameObject(), {860, 760}).gameObject();
    Label("Message", panel, message, {0, 220}, kDark, 56);
    // The first button must be added before the second, because Buttons()[0] is expected to be
    // "First". Both are 130 high, so with centres at 10 and -180 a gap of 60 units stays between
    // them.
    AddButton("First", panel, first, {0, 10}, firstColor);
    AddButton("Second", panel, second, {0, -180}, kClose);
}

}  // namespace

namespace LevelPopups {

PopupTemplate Shutter() {
    return PopupTemplate("ShutterPopup", [](Popup& p) {
        p.showEndEvent = "ShutterShowAnimEnd";
        p.hideEndEvent = "ShutterHideAnimEnd";
        // The curtain has to be child 0, which leaves index 1 to the indicator.
        Fill("Curtain", p.gameObject(), kShutter);
        // Child 1: the web-loading indicator, off until the level comes from the content server.
        auto& loading = Element("Loading", p.gameObject(), {0, 0}, {600, 400});
        auto& ring = Element("Ring", loading, {0, 60}, {180, 180}).AddComponent<Image>();
        ring.sprite = UiArt::RoundedPanel(64, 32, 10);
        ring.type = ImageType::Simple;
        ring.color = kIndicator;
        Label("Caption", loading, "Loading...", {0, -120}, kLight, 56);
        // Switching off the parent hides ring and caption together, so one SetActive on child 1
        // shows both.
        loading.SetActive(false);
    });
}

PopupTemplate Disconnect() {
    return PopupTemplate("DisconnectPopup", [](Popup& p) {
        // The button objects are named by position, not by caption: code that presses Close by
        // name asks for "Second".
        Dialog(p, "No connection", "Retry", kRetry, "Close");
    });
}

PopupTemplate Facebook() {
    return PopupTemplate("FacebookPopup", [](Popup& p) {
        Dialog(p, "Play with friends", "Log in", kFacebook, "Close");
    });
}

}  // namespace LevelPopups
