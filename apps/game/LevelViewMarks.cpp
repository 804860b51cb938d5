/*
 * Draws a ring around a zone on both picture images and keeps each ring together with its zone
 * number, so that a later find can recolour a hint's rings instead of adding new ones. The
 * controller's end, reload, exit and start events all empty that list. A per-frame pass hides the
 * rings while the camera is zoomed in.
 */
#include "apps/game/LevelViewMarks.h"

#include "apps/game/UiArt.h"
#include "game/level/PictureScailer.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

using namespace Corvel;

namespace {
constexpr Color kHintRing{0.98f, 0.76f, 0.22f, 1};
constexpr Color kFoundRing{0.3f, 0.95f, 0.4f, 1};
constexpr float kRingMargin = 16;
}  // namespace

void LevelViewMarks::Awake() {
    if (auto* lc = levelController.Get()) {
        lc->OnLevelEnded += Event<bool>::Bind<&LevelViewMarks::HandleOnLevelEnded>(this);
        lc->OnLevelReloaded += Event<>::Bind<&LevelViewMarks::HandleOnLevelChanged>(this);
        lc->OnLevelExit += Event<>::Bind<&LevelViewMarks::HandleOnLevelChanged>(this);
        lc->OnLevelStarted += Event<>::Bind<&LevelViewMarks::HandleOnLevelChanged>(this);
    }
}

void LevelViewMarks::OnDestroy() {
    if (auto* lc = levelController.Get()) lc->Unsubscribe(this);
}

void LevelViewMarks::ShowMark(int shapeIndex) {
    for (auto& e : rings_)
        if (e.zone == shapeIndex)
            if (auto* ring = e.ring.Get()) ring->GetComponent<Image>()->color = kFoundRing;
    // A zone hinted earlier already has entries, which the loop above has turned green; new rings
    // are needed only when no entry carries this number.
    if (std::none_of(rings_.begin(), rings_.end(), [&](const Entry& e) { return e.zone == shapeIndex; }))
        Ring(shapeIndex, kFoundRing);
    // One close for each of the zone's two marks.
    if (auto* lc = levelController.Get()) {
        lc->HintUsed(shapeIndex);
        lc->HintUsed(shapeIndex);
    }
}

void LevelViewMarks::ShowHint(int zoneIndex) { Ring(zoneIndex, kHintRing); }

void LevelViewMarks::Ring(int zone, Color color) {
    auto* lc = levelController.Get();
    // The range test comes before the cast to an unsigned index, where -1 would become a huge
    // number.
    if (!lc || !lc->levelData || zone < 0 || zone >= static_cast<int>(lc->levelData->shapes.size())) return;
    // A 60 x 40 box at file point (170, 130) has its centre at (170 + 30 - 400, 250 - 130 - 20) =
    // (-200, 100).
    const Shape& s = lc->levelData->shapes[static_cast<std::size_t>(zone)];
    // The box's centre in the picture rectangle's units: from its centre, y upwards.
    const Vector2 centre{static_cast<float>(s.x) + static_cast<float>(s.width) / 2 - 400,
                         250 - static_cast<float>(s.y) - static_cast<float>(s.height) / 2};
    for (auto& picture : pictures) {
        auto* raw = picture.Get();
        if (!raw) continue;
        auto& o = GameObject::Create("Mark", &raw->gameObject());
        o.AddComponent<RectTransform>().size = {static_cast<float>(s.width) + kRingMargin,
                                                static_cast<float>(s.height) + kRingMargin};
        o.transform().localPosition = {centre.x, centre.y, 0};
        auto& image = o.AddComponent<Image>();
        image.sprite = UiArt::Ring(64, 7);
        image.type = ImageType::Sliced;
        image.color = color;
        // The ring lies over the picture and must not take the pointer's hits from it.
        image.raycastTarget = false;
        rings_.push_back({zone, &o});
    }
}

void LevelViewMarks::LateUpdate() {
    // A smaller orthographic size films less of the world, so a size below the limit means zoomed
    // in; without a camera the rings stay visible.
    const bool unzoomed = !cam1 || cam1->orthographicSize >= PictureScailer::UNZOOMED_SIZE;
    for (auto& e : rings_)
        if (auto* ring = e.ring.Get()) ring->SetActive(unzoomed);
}

void LevelViewMarks::Clear() {
    for (auto& e : rings_)
        if (auto* ring = e.ring.Get()) GameObject::Destroy(ring);
    rings_.clear();
}
