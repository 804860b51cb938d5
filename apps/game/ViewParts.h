#pragma once
// The small pieces the window's own views are put together from: an element placed at an anchor
// of its parent, a stretched fill, a rounded panel, a label. Each returns what it made.

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Vector2.h"

#include <string>

namespace ViewParts {

// A scene object with a canvas of its own drawn above the lower sorting orders, scaled to the
// screen's height: the root of an overlay view.
Corvel::GameObject& OverlayCanvas(Corvel::Engine& engine, const char* name, int sortingOrder);
// An element of `size` whose pivot (its centre) sits `position` away from `anchor` of its parent.
Corvel::GameObject& Element(const char* name, Corvel::GameObject& parent, Corvel::Vector2 anchor,
                            Corvel::Vector2 position, Corvel::Vector2 size);
// An image stretched over the whole parent.
Corvel::Image& Fill(const char* name, Corvel::GameObject& parent, Corvel::Color color);
// A sliced rounded panel (UiArt::RoundedPanel) of `size` around `position` from the parent's centre.
Corvel::Image& Panel(const char* name, Corvel::GameObject& parent, Corvel::Vector2 position, Corvel::Vector2 size,
                     Corvel::Color color, int radius = 24);
// A centred label over the element's rectangle; not a ray-cast target.
Corvel::Text& Label(const char* name, Corvel::GameObject& parent, std::string text, Corvel::Vector2 position,
                    Corvel::Vector2 size, float fontSize, Corvel::Color color);

}  // namespace ViewParts
