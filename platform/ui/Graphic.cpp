/*
 * Looks up the rectangle on the graphic's own object afresh at each call, keeping no pointer.
 */
#include "platform/ui/Graphic.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace Corvel {

RectTransform* Graphic::Rect() const { return GetComponent<RectTransform>(); }

}  // namespace Corvel
