#include "apps/game/UiWidgets.h"

#include "apps/game/UiArt.h"
#include "platform/ui/RectTransform.h"

using namespace Corvel;

namespace UiWidgets {

namespace {
constexpr float kButtonHeight = 130, kButtonGap = 40, kTitleSpace = 200;
constexpr float kDialogWidth = 860;
}  // namespace

GameObject& Element(const std::string& name, GameObject& parent, Vector2 position, Vector2 size) {
    auto& o = GameObject::Create(name, &parent);
    o.AddComponent<RectTransform>().AnchorAt({0.5f, 0.5f}, position, size);
    return o;
}

Image& Fill(const std::string& name, GameObject& parent, Color color) {
    auto& o = GameObject::Create(name, &parent);
    o.AddComponent<RectTransform>().StretchToParent();
    auto& image = o.AddComponent<Image>();
    image.color = color;
    return image;
}

Text& Label(const std::string& name, GameObject& parent, std::string text, Vector2 position, Vector2 size, Color color,
            float fontSize) {
    auto& t = Element(name, parent, position, size).AddComponent<Text>(std::move(text));
    t.fontSize = fontSize;
    t.alignment = TextAnchor::MiddleCenter;
    t.color = color;
    return t;
}

Image& Panel(const std::string& name, GameObject& parent, Vector2 position, Vector2 size, Color color) {
    auto& image = Element(name, parent, position, size).AddComponent<Image>();
    image.sprite = UiArt::RoundedPanel(64, 24);
    image.type = ImageType::Sliced;
    image.color = color;
    return image;
}

Button& CaptionButton(const std::string& name, GameObject& parent, std::string caption, Vector2 position, Vector2 size,
                      Color color) {
    auto& image = Panel(name, parent, position, size, color);
    auto& button = image.gameObject().AddComponent<Button>();
    button.targetGraphic = &image;
    Label("Caption", image.gameObject(), std::move(caption), {0, 0}, size, kLight, 52).raycastTarget = false;
    return button;
}

GameObject& Badge(GameObject& parent, std::string text, Vector2 position, Color color) {
    auto& image = Element("Badge", parent, position, {96, 96}).AddComponent<Image>();
    image.sprite = UiArt::RoundedPanel(64, 32);
    image.color = color;
    image.raycastTarget = false;
    Label("Text", image.gameObject(), std::move(text), {0, 0}, {96, 96}, kDark, 40).raycastTarget = false;
    return image.gameObject();
}

GameObject& Dialog(Popup& popup, const std::string& title, const std::vector<DialogButton>& buttons) {
    Fill("Dim", popup.gameObject(), kDim);
    const float n = static_cast<float>(buttons.size());
    const float height = kTitleSpace + n * kButtonHeight + (n + 1) * kButtonGap;
    auto& panel = Panel("Panel", popup.gameObject(), {0, 0}, {kDialogWidth, height}, kPanel).gameObject();
    Label("Title", panel, title, {0, height / 2 - kTitleSpace / 2}, {kDialogWidth - 60, kTitleSpace}, kDark, 60);
    float y = height / 2 - kTitleSpace - kButtonGap - kButtonHeight / 2;
    for (const auto& b : buttons) {
        CaptionButton(b.name, panel, b.caption, {0, y}, {600, kButtonHeight}, b.color);
        y -= kButtonHeight + kButtonGap;
    }
    return panel;
}

}  // namespace UiWidgets
