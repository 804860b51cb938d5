/*
 * Collects the objects under a screen point and sorts them front first. RaycastAll starts a walk
 * at each root object; Visit numbers the objects in the order it meets them and keeps those that
 * pass the hit, canvas, group and mask checks. The sort then reads that number to settle equal
 * sorting orders.
 */
#include "platform/ui/UiRaycaster.h"

#include "platform/engine/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace Corvel {

namespace {

struct Candidate {
    RaycastHit hit;
    std::size_t drawIndex;
};

// The nearest canvas above the object decides whether it is drawn and in which order.
bool CanvasOrder(const GameObject& object, int& order) {
    for (const GameObject* o = &object; o; o = o->Parent()) {
        if (auto* c = o->GetComponent<Canvas>()) {
            // A disabled nearest canvas rejects the object without a look at canvases higher up.
            if (!c->Enabled()) return false;
            order = c->sortingOrder;
            return true;
        }
    }
    order = 0;
    return true;
}

void Visit(GameObject& object, Vector2 point, std::size_t& drawIndex, std::vector<Candidate>& out) {
    // Returning here drops the whole subtree, so a child needs no check of its parents' active
    // state.
    if (!object.IsAlive() || !object.ActiveSelf()) return;
    // Taken before the children are visited, so a child has a higher number than its parent and
    // comes out in front of it.
    const std::size_t index = drawIndex++;
    bool hit = false;
    for (auto* g : object.GetComponents<Graphic>()) {
        if (!g->Enabled() || !g->raycastTarget) continue;
        // Several graphics on one object still give one hit.
        if (auto* rect = g->Rect(); rect && rect->GetScreenRect().Contains(point)) hit = true;
    }
    int order = 0;
    if (hit && CanvasOrder(object, order) && CanvasGroup::AllowsRaycasts(object) && RectMask::Shows(object, point))
        out.push_back({{&object, object.Name(), order}, index});
    // Children are visited even if the parent was missed, as they may reach beyond its rectangle.
    for (auto* child : std::vector<GameObject*>(object.Children())) Visit(*child, point, drawIndex, out);
}

}  // namespace

std::vector<RaycastHit> UiRaycaster::RaycastAll(Engine& engine, Vector2 screenPosition) {
    std::vector<Candidate> found;
    std::size_t drawIndex = 0;
    for (auto* o : engine.Objects())
        if (o->IsAlive() && !o->Parent()) Visit(*o, screenPosition, drawIndex, found);
    std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        if (a.hit.sortingOrder != b.hit.sortingOrder) return a.hit.sortingOrder > b.hit.sortingOrder;
        return a.drawIndex > b.drawIndex;
    });
    std::vector<RaycastHit> out;
    out.reserve(found.size());
    for (auto& c : found) out.push_back(std::move(c.hit));
    return out;
}

}  // namespace Corvel
