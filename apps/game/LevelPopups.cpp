#include "apps/game/LevelPopups.h"

#include "apps/game/UiArt.h"
#include "apps/game/ViewParts.h"
#include "game/app/LocalizableText.h"
#include "game/app/PlayerPrefsHelper.h"
#include "game/level/LevelLoader.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Text.h"

#include <string>

using namespace Corvel;

namespace {

constexpr Color kShutter{0.09f, 0.12f, 0.19f, 1};
constexpr Color kIndicator{0.98f, 0.76f, 0.22f, 1};
constexpr Color kDim{0, 0, 0, 0.6f};
constexpr Color kPanel{0.93f, 0.89f, 0.78f, 1};
constexpr Color kDark{0.16f, 0.18f, 0.24f, 1};
constexpr Color kRetry{0.2f, 0.7f, 0.35f, 1};
constexpr Color kClose{0.55f, 0.57f, 0.62f, 1};
constexpr Color kFacebook{0.23f, 0.35f, 0.6f, 1};
constexpr Color kLight{0.98f, 0.98f, 0.98f, 1};

constexpr Vector2 kCentre{0.5f, 0.5f};
constexpr Vector2 kLine{760, 140};

// A label that shows the localised string of `key` (filled when it starts).
Text& Localised(Text& text, const char* key) {
    text.gameObject().AddComponent<LocalizableText>().value = key;
    return text;
}

Text& AddButton(const char* name, GameObject& parent, std::string caption, Vector2 position, Color color) {
    auto& o = ViewParts::Element(name, parent, kCentre, position, {560, 130});
    auto& image = o.AddComponent<Image>();
    image.sprite = UiArt::RoundedPanel(64, 24);
    image.type = ImageType::Sliced;
    image.color = color;
    o.AddComponent<Button>();
    return ViewParts::Label("Caption", o, std::move(caption), {0, 0}, kLine, 54, kLight);
}

// The screen dimmed behind a panel around its centre; returns the panel.
GameObject& DimmedPanel(Popup& p) {
    ViewParts::Fill("Dim", p.gameObject(), kDim);
    return ViewParts::Panel("Panel", p.gameObject(), {0, 0}, {860, 760}, kPanel).gameObject();
}

// A dimmed screen with a panel, a message and two buttons, the first above the second.
void Dialog(Popup& p, const char* message, const char* first, Color firstColor, const char* second) {
    auto& panel = DimmedPanel(p);
    ViewParts::Label("Message", panel, message, {0, 220}, kLine, 56, kDark);
    AddButton("First", panel, first, {0, 10}, firstColor);
    AddButton("Second", panel, second, {0, -180}, kClose);
}

// A dimmed screen with a panel: a picture, a message below it and one button at the bottom.
struct NoticeParts {
    Image& picture;
    Text& message;
    Text& caption;
};
NoticeParts Notice(Popup& p, SpritePtr picture, const char* message, const char* button, Color color) {
    auto& panel = DimmedPanel(p);
    auto& icon = ViewParts::Element("Picture", panel, kCentre, {0, 200}, {240, 240}).AddComponent<Image>();
    icon.sprite = std::move(picture);
    auto& text = ViewParts::Label("Message", panel, message, {0, -10}, {760, 200}, 44, kDark);
    text.wrap = true;
    return {icon, text, AddButton("First", panel, button, {0, -240}, color)};
}

}  // namespace

namespace LevelPopups {

PopupTemplate Shutter() {
    return PopupTemplate("ShutterPopup", [](Popup& p) {
        p.showEndEvent = "ShutterShowAnimEnd";
        p.hideEndEvent = "ShutterHideAnimEnd";
        ViewParts::Fill("Curtain", p.gameObject(), kShutter);
        // Child 1: the web-loading indicator, off until the level comes from the content server.
        auto& loading = ViewParts::Element("Loading", p.gameObject(), kCentre, {0, 0}, {600, 400});
        auto& ring = ViewParts::Element("Ring", loading, kCentre, {0, 60}, {180, 180}).AddComponent<Image>();
        ring.sprite = UiArt::RoundedPanel(64, 32, 10);
        ring.type = ImageType::Simple;
        ring.color = kIndicator;
        ViewParts::Label("Caption", loading, "Loading...", {0, -120}, kLine, 56, kLight);
        loading.SetActive(false);
    });
}

PopupTemplate Disconnect() {
    return PopupTemplate("DisconnectPopup", [](Popup& p) {
        Dialog(p, "No connection", "Retry", kRetry, "Close");
    });
}

PopupTemplate Facebook() {
    return PopupTemplate("FacebookPopup", [](Popup& p) {
        Dialog(p, "Play with friends", "Log in", kFacebook, "Close");
    });
}

PopupTemplate ComingSoon() {
    return PopupTemplate("ComingSoonPopup", [](Popup& p) {
        Notice(p, UiArt::ClockIcon(128), "New levels are on their way!", "OK", kClose);
    });
}

PopupTemplate NoSpace() {
    return PopupTemplate("NoSpacePopup", [](Popup& p) {
        // Gone once hidden, so that a later failure shows the popup again.
        p.destroyOnHide = true;
        auto parts = Notice(p, UiArt::StorageFullIcon(128), "", "", kRetry);
        Localised(parts.message, PlayerPrefsHelper::NO_SPACE_MESSAGE_KEY);
        Localised(parts.caption, PlayerPrefsHelper::NO_SPACE_RETRY_KEY);
    });
}

void Apply(LevelLoader& loader) {
    loader.shutterPopupTemplate = Shutter();
    loader.disconnectPopupTemplate = Disconnect();
    loader.facebookPopupTemplate = Facebook();
    loader.comingSoonPopupTemplate = ComingSoon();
}

void Apply(PlayerPrefsHelper& writer) { writer.NoSpacePopupTemplate = NoSpace(); }

}  // namespace LevelPopups
