/*
 * Creates ready-placed UI objects and hands back the part a caller is likely to adjust. Panel and
 * Label both go through Element with the parent's centre as anchor, while Fill stretches with its
 * parent instead. OverlayCanvas makes the root that such elements can hang under.
 */
#include "apps/game/ViewParts.h"

#include "apps/game/UiArt.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

using namespace Corvel;

namespace ViewParts {

GameObject& Element(const char* name, GameObject& parent, Vector2 anchor, Vector2 position, Vector2 size) {
    auto& o = GameObject::Create(name, &parent);
    o.AddComponent<RectTransform>().AnchorAt(anchor, position, size);
    return o;
}

GameObject& OverlayCanvas(Engine& engine, const char* name, int sortingOrder) {
    auto& root = engine.CreateObject(name);
    auto& canvas = root.AddComponent<Canvas>();
    canvas.sortingOrder = sortingOrder;
    canvas.matchWidthOrHeight = 1;
    return root;
}

// Unlike Panel and Label, this leaves raycastTarget as Image sets it.
Image& Fill(const char* name, GameObject& parent, Color color) {
    auto& o = GameObject::Create(name, &parent);
    o.AddComponent<RectTransform>().StretchToParent();
    auto& image = o.AddComponent<Image>();
    image.color = color;
    return image;
}

Image& Panel(const char* name, GameObject& parent, Vector2 position, Vector2 size, Color color, int radius) {
    auto& image = Element(name, parent, {0.5f, 0.5f}, position, size).AddComponent<Image>();
    // The sprite is 64 pixels whatever the panel's size; slicing stretches its middle and keeps
    // the corners from distorting.
    image.sprite = UiArt::RoundedPanel(64, radius);
    image.type = ImageType::Sliced;
    image.color = color;
    // Off by default so that a panel does not catch taps; a caller that needs them turns it on
    // afterwards.
    image.raycastTarget = false;
    return image;
}

Text& Label(const char* name, GameObject& parent, std::string text, Vector2 position, Vector2 size, float fontSize,
            Color color) {
    auto& t = Element(name, parent, {0.5f, 0.5f}, position, size).AddComponent<Text>(std::move(text));
    t.fontSize = fontSize;
    t.alignment = TextAnchor::MiddleCenter;
    t.color = color;
    t.raycastTarget = false;
    return t;
}

}  // namespace ViewParts
