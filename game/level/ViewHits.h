#pragma once
// The picture view's pan and pinch act once for every UI element under the first finger whose
// name contains the view's own element name.

#include "platform/engine/Engine.h"
#include "platform/ui/UiRaycaster.h"

#include <string_view>
#include <vector>

namespace ViewHits {

// The elements under `screen`, front first; empty when there are none.
inline std::vector<Corvel::RaycastHit> Under(Corvel::Engine& engine, Corvel::Vector2 screen) {
    return Corvel::UiRaycaster::RaycastAll(engine, screen);
}

// How many of `hits` name the view.
inline int Matching(const std::vector<Corvel::RaycastHit>& hits, std::string_view viewName) {
    int n = 0;
    for (const auto& h : hits)
        if (h.name.find(viewName) != std::string::npos) ++n;
    return n;
}

}  // namespace ViewHits
