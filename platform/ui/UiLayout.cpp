/*
 * Sizes each root canvas to the screen, then walks down its objects and lets every anchored
 * rectangle place itself within its parent. Apply finishes the root's rectangle before
 * PlaceChildren starts, because each child is placed from its parent's current size.
 */
#include "platform/ui/UiLayout.h"

#include "platform/engine/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiScreen.h"

namespace Corvel {

namespace {

void PlaceChildren(GameObject& object) {
    auto* parentRect = object.GetComponent<RectTransform>();
    for (auto* child : object.Children()) {
        if (!child->IsAlive()) continue;
        // A missing rectangle on either side skips this placement only; the walk still goes
        // deeper.
        if (auto* rect = child->GetComponent<RectTransform>(); rect && parentRect) rect->ApplyAnchors(*parentRect);
        PlaceChildren(*child);
    }
}

bool HasCanvasAbove(const GameObject& object) {
    for (const GameObject* o = object.Parent(); o; o = o->Parent())
        if (o->GetComponent<Canvas>()) return true;
    return false;
}

}  // namespace

void UiLayout::Apply(Engine& engine) {
    const Vector2 screen = UiScreen::Of(engine).Size();
    for (auto* canvas : engine.FindAllOfType<Canvas>(true)) {
        GameObject& object = canvas->gameObject();
        // A nested canvas is reached by the walk from its root instead.
        if (HasCanvasAbove(object)) continue;
        const float scale = canvas->ScaleFor(screen);
        auto& t = object.transform();
        // A canvas nested under a plain object is placed relative to it; the screen is the root.
        t.localPosition = {screen.x / 2, screen.y / 2, 0};
        t.localScale = {scale, scale, 1};
        auto* rect = object.GetComponent<RectTransform>();
        if (!rect) rect = &object.AddComponent<RectTransform>();
        rect->pivot = {0.5f, 0.5f};
        // Size times scale must give the screen again: 800 pixels at scale 2 are 400 units.
        rect->size = {screen.x / scale, screen.y / scale};
        PlaceChildren(object);
    }
}

}  // namespace Corvel
