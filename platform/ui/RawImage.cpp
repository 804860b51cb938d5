#include "platform/ui/RawImage.h"

#include "platform/ui/RectTransform.h"

namespace Corvel {

bool RawImage::ScreenPointToUV(Vector2 screen, Vector2& uv) const {
    auto* rect = Rect();
    if (!rect) return false;
    const ScreenRect r = rect->GetScreenRect();
    if (!(r.Width() > 0) || !(r.Height() > 0)) return false;
    uv = {uvRect.x + (screen.x - r.xMin) / r.Width() * uvRect.width,
          uvRect.y + (screen.y - r.yMin) / r.Height() * uvRect.height};
    return true;
}

}  // namespace Corvel
