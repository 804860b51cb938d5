/*
 * Looks up the engine's screen size and raises each side to at least one pixel when it is set, so
 * {0, 600} becomes {1, 600}.
 */
#include "platform/ui/UiScreen.h"

#include "platform/engine/Engine.h"

#include <algorithm>

namespace Corvel {

UiScreen& UiScreen::Of(Engine& engine) { return engine.Extension<UiScreen>(); }

UiScreen& UiScreen::Current() { return Of(Engine::Current()); }

void UiScreen::SetSize(Vector2 size) { size_ = {std::max(size.x, 1.0f), std::max(size.y, 1.0f)}; }

}  // namespace Corvel
